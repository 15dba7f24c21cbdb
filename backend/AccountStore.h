#pragma once
/// The local back end's accounts, kept in SQLite: players, the device and custom ids linked to
/// them, and their sessions. Every change is one transaction, on disk (WAL, synchronous FULL)
/// before the call returns, so an acknowledged change survives a crash.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

/// One player account.
struct PlayerRecord {
    std::string playFabId;
    int64_t created = 0;               // unix seconds
    std::optional<int64_t> lastLogin;  // the latest sign-in
    std::optional<int64_t> firstLogin;
    std::optional<std::string> username;
    std::optional<std::string> email;
    std::optional<std::string> passwordHash;
    std::optional<std::string> androidDeviceId;  // the device used last to sign in
    std::optional<std::string> customId;         // the custom id linked last
};

/// A sign-in as recorded: the player (as after the sign-in) and what it changed.
struct SignInRecord {
    PlayerRecord player;
    bool newlyCreated = false;
    std::optional<int64_t> previousLogin;
};

/// A new session to record with a sign-in: the ticket's hash and when it expires.
struct NewSession {
    std::string ticketHash;
    int64_t expires = 0;
};

enum class LinkOutcome { Linked, ClaimedByAnother };
enum class UnlinkOutcome { Unlinked, NotLinked };
enum class AddCredentialsOutcome { Added, AccountAlreadyLinked, EmailTaken, UsernameTaken };

/// Thread-safe; calls are serialised on one connection. Changes that arrive while another batch
/// is being written are written together in one transaction (one flush to disk for all of them);
/// each call returns once its change is on disk. Throws std::runtime_error naming the
/// database on failures of SQLite itself (disk full, corrupt file).
class AccountStore {
  public:
    /// Opens (or creates, owner-only) the database `file`; ":memory:" for a store in memory.
    explicit AccountStore(const std::filesystem::path& file);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    enum class Identity { AndroidDevice, CustomId };

    /// Signs in the player linked to `id`, creating one (with a fresh PlayFab id) when none is
    /// linked and `create` is set. None when no player is linked and none is created.
    std::optional<SignInRecord> SignInWith(Identity kind, const std::string& id, bool create,
                                           int64_t now, const NewSession& session);
    /// Signs in the player `playFabId` (its password checked by the caller).
    std::optional<SignInRecord> SignInPlayer(const std::string& playFabId, int64_t now,
                                             const NewSession& session);

    std::optional<PlayerRecord> FindPlayer(const std::string& playFabId);
    /// The player with this e-mail address (compared without regard to case).
    std::optional<PlayerRecord> FindByEmail(const std::string& email);
    /// The player a live session belongs to.
    std::optional<std::string> SessionPlayer(const std::string& ticketHash, int64_t now);

    LinkOutcome LinkCustomId(const std::string& playFabId, const std::string& customId,
                             bool forceLink, int64_t now);
    /// Unlinks `deviceId` from the player, or, when none is given, the device it used last.
    UnlinkOutcome UnlinkAndroidDevice(const std::string& playFabId,
                                      const std::optional<std::string>& deviceId);
    /// Gives the player a user name, e-mail and password hash, once.
    AddCredentialsOutcome AddUsernamePassword(const std::string& playFabId,
                                              const std::string& username, const std::string& email,
                                              const std::string& passwordHash);
    /// Which of the name and e-mail are already someone's (checked again by AddUsernamePassword).
    std::optional<AddCredentialsOutcome> CheckCredentialsFree(const std::string& playFabId,
                                                              const std::string& username,
                                                              const std::string& email);

    int64_t PlayerCount();

  private:
    class Statement;

    /// Gives every stored e-mail address its Unicode-folded key (the step to schema 2).
    void AddEmailKeys();

    /// A change waiting for the next batch.
    struct PendingWrite {
        std::function<void()> run;
        std::exception_ptr error;
        bool done = false;
    };

    /// Runs `change` inside the next batch's transaction and returns its result once the batch is
    /// on disk. Throws what `change` threw, or the failure of the batch's commit.
    template <class Result>
    Result Write(const std::function<Result()>& change);
    void RunBatch(std::vector<PendingWrite*>& batch);

    std::optional<PlayerRecord> FindPlayerLocked(const std::string& playFabId);
    std::optional<AddCredentialsOutcome> CheckCredentialsLocked(const std::string& playFabId,
                                                                const std::string& username,
                                                                const std::string& email);
    std::string CreatePlayerLocked(int64_t now);
    SignInRecord RecordSignInLocked(const std::string& playFabId, int64_t now,
                                    const NewSession& session);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    std::string file_;
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    std::mutex mutex_;  // the connection
    int64_t signInsSinceSweep_ = 0;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::vector<PendingWrite*> queue_;
    bool writing_ = false;
};

template <class Result>
Result AccountStore::Write(const std::function<Result()>& change) {
    std::optional<Result> result;
    PendingWrite write;
    write.run = [&] { result.emplace(change()); };
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&write);
    while (!write.done) {
        if (writing_) {
            queueChanged_.wait(lock);
            continue;
        }
        // No batch is being written: this call writes everything that is waiting.
        writing_ = true;
        std::vector<PendingWrite*> batch;
        batch.swap(queue_);
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        for (auto* done : batch)
            done->done = true;
        writing_ = false;
        queueChanged_.notify_all();
    }
    if (write.error) std::rethrow_exception(write.error);
    return std::move(*result);
}

}  // namespace backend
