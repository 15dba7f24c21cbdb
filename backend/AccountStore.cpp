/*
 * Keeps players, their linked ids, credentials and sign-in sessions in one SQLite database.
 * Lookups take the mutex and run a cached prepared statement; changes are lambdas handed to Write,
 * and RunBatch runs pending writes under the same mutex in one transaction, each in its own
 * savepoint. Methods ending in Locked take no lock themselves and rely on a caller that holds it.
 * The constructor brings the schema up to date before anything else can use the connection.
 */
#include "backend/AccountStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "backend/EmailKey.h"
#include "engine/core/Log.h"

namespace backend {

namespace {

/// 2: e-mail addresses are unique by their Unicode case fold (email_key), not by ASCII case alone.
constexpr int kSchemaVersion = 2;

// Runs on every open, hence IF NOT EXISTS. The email_key column is absent on purpose: AddEmailKeys
// adds it for a version below 2, and a new file, at version 0, goes the same way. NOCASE folds
// ASCII letters only, and UNIQUE lets many rows hold NULL, so players without a name or an address
// can coexist.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    player_id TEXT PRIMARY KEY,
    created INTEGER NOT NULL,
    first_login INTEGER,
    last_login INTEGER,
    username TEXT UNIQUE COLLATE NOCASE,
    email TEXT UNIQUE COLLATE NOCASE,
    password_hash TEXT,
    last_android_device TEXT
);
CREATE TABLE IF NOT EXISTS android_devices (
    device_id TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players(player_id) ON DELETE CASCADE,
    linked INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS android_devices_player ON android_devices(player_id);
CREATE TABLE IF NOT EXISTS custom_ids (
    custom_id TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players(player_id) ON DELETE CASCADE,
    linked INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS custom_ids_player ON custom_ids(player_id, linked);
CREATE TABLE IF NOT EXISTS sessions (
    ticket_hash TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players(player_id) ON DELETE CASCADE,
    expires INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires);
)sql";

/// 8 random bytes as 16 upper-case hex digits: a PlayFab id.
std::string NewPlayFabId() {
    // Eight bytes need 16 digits and a terminating zero, so hex has 17 places. Nothing here rules
    // out a duplicate; CreatePlayerLocked handles that.
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    std::string id = sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return id;
}

}  // namespace

/// A prepared statement, finalised when it goes out of scope.
class AccountStore::Statement {
  public:
    /// `sql` is a string literal: its address is the key of the prepared statement kept for it.
    Statement(AccountStore& store, const char* sql) : store_(store) {
        // A reference to the map's slot, so a successful prepare fills the cache directly and
        // later uses of the same literal skip it. A failed one leaves null behind, and the next
        // use tries again.
        sqlite3_stmt*& cached = store_.statements_[sql];
        if (!cached && sqlite3_prepare_v3(store_.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached,
                                          nullptr) != SQLITE_OK) {
            cached = nullptr;
            store_.Fail("prepare a statement");
        }
        stmt_ = cached;
    }
    // Only resets the statement and drops its values; it stays in the cache until the store
    // closes. Two live Statements on one literal would share a cursor and bindings, so one must
    // end before the next begins, as in the loop of CreatePlayerLocked.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    // SQLITE_TRANSIENT makes SQLite copy the text. FindByEmail needs this: it binds a temporary
    // that is gone by the time Step runs. Parameters count from 1, result columns from 0.
    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, const std::optional<std::string>& text) {
        if (text) return Bind(index, *text);
        sqlite3_bind_null(stmt_, index);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }

    /// Steps once: true for a row, false when done. A constraint violation returns false and
    /// sets `violated` when asked for; any other error throws.
    bool Step(bool* violated = nullptr) {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The low byte is the primary code, so extended codes match too: a unique violation, 2067,
        // masks to 19, SQLITE_CONSTRAINT. The flag is only ever set here, so the caller must start
        // it at false.
        if (violated && (rc & 0xff) == SQLITE_CONSTRAINT) {
            *violated = true;
            return false;
        }
        store_.Fail("run a statement");
    }

    std::optional<std::string> Text(int column) const {
        // NULL becomes nullopt and so stays distinct from an empty string. The result is a copy,
        // which outlives the next step or reset of the statement.
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::optional<int64_t> Int(int column) const {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int64(stmt_, column);
    }

  private:
    AccountStore& store_;
    sqlite3_stmt* stmt_ = nullptr;
};

AccountStore::AccountStore(const std::filesystem::path& file) : file_(file.string()) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    // ":memory:" is SQLite's name for a database without a file, so there is nothing to create.
    if (file_ != ":memory:") {
        // Create the file owner-only; SQLite gives its journal files the same permissions.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw std::runtime_error(fmt::format("cannot open the database {}", file_));
        }
        ::close(fd);
    }
    if (sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; it is null only when memory ran out.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(fmt::format("cannot open the database {}: {}", file_, message));
    }
    try {
        // Waits up to 5 s for another connection's lock. It is set first so that the statements
        // below have it too. The synchronous and foreign_keys settings belong to the connection,
        // not the file, and are needed on each open; without the latter the REFERENCES clauses
        // would not be enforced.
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode = WAL");
        Exec("PRAGMA synchronous = FULL");
        Exec("PRAGMA foreign_keys = ON");
        Statement version(*this, "PRAGMA user_version");
        int64_t found = version.Step() ? version.Int(0).value_or(0) : 0;
        // Tested before the tables are touched, so a newer schema is refused and not altered.
        if (found > kSchemaVersion) {
            throw std::runtime_error(
                fmt::format("the database {} has schema version {}, newer than this program's {}",
                            file_, found, kSchemaVersion));
        }
        Exec(kSchema);
        if (found < 2) AddEmailKeys();
        Exec(fmt::format("PRAGMA user_version = {}", kSchemaVersion).c_str());
    } catch (...) {
        // The destructor doesn't run when a constructor throws, so the clean-up is repeated here.
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // some.
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

void AccountStore::AddEmailKeys() {
    Exec("BEGIN IMMEDIATE");
    try {
        {
            // Another process may have done it while this one waited for the lock.
            Statement version(*this, "PRAGMA user_version");
            if (version.Step() && version.Int(0).value_or(0) >= 2) {
                Exec("COMMIT");
                return;
            }
        }
        Exec("ALTER TABLE players ADD COLUMN email_key TEXT");
        // Accounts made before keep their address; where two spellings of one address were
        // stored, the older account owns it and the newer one is found by its own spelling.
        std::set<std::string> taken;
        // The keys are collected first and written after the scan, so the table isn't changed
        // while it is being read. Rows come oldest first: if two addresses differ only in Ö and ö,
        // NOCASE let both in, the older takes the shared key, and the newer keeps a NULL one.
        std::vector<std::pair<std::string, std::string>> keys;
        Statement all(*this,
                      "SELECT player_id, email FROM players WHERE email IS NOT NULL "
                      "ORDER BY created, rowid");
        while (all.Step()) {
            std::string player = *all.Text(0);
            std::string email = *all.Text(1);
            auto key = EmailKey(email);
            // An address without a key keeps NULL in email_key and is still found through the
            // first query of FindByEmail.
            if (!key) continue;
            if (!taken.insert(*key).second) {
                engine::Log::Warning(fmt::format(
                    "backend: account {} shares its e-mail address with an older one but for "
                    "case; it signs in with its own spelling only",
                    player));
                continue;
            }
            keys.emplace_back(player, *key);
        }
        for (auto& [player, key] : keys) {
            Statement set(*this, "UPDATE players SET email_key = ?2 WHERE player_id = ?1");
            set.Bind(1, player).Bind(2, key).Step();
        }
        // Built once the keys are in place; it ignores NULLs, so the accounts passed over above
        // don't collide. The version is raised in the same transaction, so column, keys and
        // version appear together or not at all.
        Exec("CREATE UNIQUE INDEX players_email_key ON players(email_key)");
        Exec("PRAGMA user_version = 2");
        Exec("COMMIT");
    } catch (...) {
        Exec("ROLLBACK");
        throw;
    }
}

AccountStore::~AccountStore() {
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void AccountStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is SQLite's own allocation, so it is copied before being freed.
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error(fmt::format("database {}: {}", file_, message));
    }
}

void AccountStore::RunBatch(std::vector<PendingWrite*>& batch) {
    // Held for the whole transaction, so lookups wait and don't see half a batch. One COMMIT
    // covers all the writes, which then share the cost of a single sync. Failures go into each
    // write's error field and are not thrown from here.
    std::lock_guard lock(mutex_);
    // Ignores the result, unlike Exec, because a throw inside the handlers below would leave the
    // batch half finished.
    auto rollback = [this](const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };
    try {
        Exec("BEGIN IMMEDIATE");
    } catch (...) {
        for (auto* write : batch)
            write->error = std::current_exception();
        return;
    }
    // Each write in a savepoint of its own: one that fails is undone alone.
    for (auto* write : batch) {
        // If the second of three writes throws, only its changes are undone, and the first and
        // third still commit. Later writes see what earlier ones in the batch did.
        try {
            Exec("SAVEPOINT write");
            write->run();
            Exec("RELEASE write");
        } catch (...) {
            write->error = std::current_exception();
            // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it
            // removes it.
            rollback("ROLLBACK TO write");
            rollback("RELEASE write");
        }
    }
    try {
        Exec("COMMIT");
    } catch (...) {
        rollback("ROLLBACK");
        for (auto* write : batch) {
            // Nothing was stored, so writes that had succeeded now fail with the commit's error;
            // those with an error of their own keep it.
            if (!write->error) write->error = std::current_exception();
        }
    }
}

void AccountStore::Fail(const std::string& what) {
    // sqlite3_errmsg describes the latest call on the connection, so Fail has to follow the
    // failing call directly.
    throw std::runtime_error(
        fmt::format("database {}: cannot {}: {}", file_, what, sqlite3_errmsg(db_)));
}

std::optional<PlayerRecord> AccountStore::FindPlayerLocked(const std::string& playFabId) {
    // Of several custom ids the one linked last is returned, with the higher rowid deciding a tie.
    // The column order must match the indexes read below.
    Statement find(*this,
                   "SELECT player_id, created, first_login, last_login, username, email, "
                   "password_hash, last_android_device, "
                   "(SELECT custom_id FROM custom_ids c WHERE c.player_id = p.player_id "
                   " ORDER BY linked DESC, rowid DESC LIMIT 1) "
                   "FROM players p WHERE player_id = ?1");
    find.Bind(1, playFabId);
    if (!find.Step()) return std::nullopt;
    PlayerRecord player;
    player.playFabId = *find.Text(0);
    player.created = find.Int(1).value_or(0);
    player.firstLogin = find.Int(2);
    player.lastLogin = find.Int(3);
    player.username = find.Text(4);
    player.email = find.Text(5);
    player.passwordHash = find.Text(6);
    player.androidDeviceId = find.Text(7);
    player.customId = find.Text(8);
    return player;
}

std::string AccountStore::CreatePlayerLocked(int64_t now) {
    for (;;) {
        std::string id = NewPlayFabId();
        Statement insert(*this, "INSERT INTO players (player_id, created) VALUES (?1, ?2)");
        insert.Bind(1, id).Bind(2, now);
        // Username and email are NULL in this insert, so a violation means the id is in use, and
        // the loop draws another.
        bool taken = false;
        insert.Step(&taken);
        if (!taken) return id;
    }
}

SignInRecord AccountStore::RecordSignInLocked(const std::string& playFabId, int64_t now,
                                              const NewSession& session) {
    SignInRecord record;
    {
        // Read before the update overwrites it. With a stored last login of 100 and now at 200,
        // previousLogin is 100 and the returned player shows 200; on a first sign-in previousLogin
        // is empty and both login times become 200.
        Statement previous(*this, "SELECT last_login FROM players WHERE player_id = ?1");
        previous.Bind(1, playFabId);
        if (previous.Step()) record.previousLogin = previous.Int(0);
    }
    Statement update(*this,
                     "UPDATE players SET last_login = ?2, first_login = COALESCE(first_login, ?2) "
                     "WHERE player_id = ?1");
    update.Bind(1, playFabId).Bind(2, now).Step();
    Statement insert(*this,
                     "INSERT INTO sessions (ticket_hash, player_id, expires) VALUES (?1, ?2, ?3)");
    insert.Bind(1, session.ticketHash).Bind(2, playFabId).Bind(3, session.expires).Step();
    // Expired sessions are swept now and then, in the same transaction.
    if (++signInsSinceSweep_ >= 1000) {
        signInsSinceSweep_ = 0;
        Statement sweep(*this, "DELETE FROM sessions WHERE expires <= ?1");
        sweep.Bind(1, now).Step();
    }
    // Read again to include the new login times. The dereference relies on the callers having
    // found or created the player in this same write.
    record.player = *FindPlayerLocked(playFabId);
    return record;
}

std::optional<SignInRecord> AccountStore::SignInWith(Identity kind, const std::string& id,
                                                     bool create, int64_t now,
                                                     const NewSession& session) {
    // Everything happens in one write, so if storing the session fails, a newly created player and
    // its link are undone too.
    return Write<std::optional<SignInRecord>>([&]() -> std::optional<SignInRecord> {
        const char* findSql = kind == Identity::AndroidDevice
                                  ? "SELECT player_id FROM android_devices WHERE device_id = ?1"
                                  : "SELECT player_id FROM custom_ids WHERE custom_id = ?1";
        Statement find(*this, findSql);
        find.Bind(1, id);
        std::string playFabId;
        bool created = false;
        if (find.Step()) {
            playFabId = *find.Text(0);
        } else if (!create) {
            return std::nullopt;
        } else {
            // The player must exist before the link row, whose foreign key refers to it.
            playFabId = CreatePlayerLocked(now);
            created = true;
            const char* linkSql =
                kind == Identity::AndroidDevice
                    ? "INSERT INTO android_devices (device_id, player_id, linked) VALUES (?1, ?2, "
                      "?3)"
                    : "INSERT INTO custom_ids (custom_id, player_id, linked) VALUES (?1, ?2, ?3)";
            Statement link(*this, linkSql);
            link.Bind(1, id).Bind(2, playFabId).Bind(3, now).Step();
        }
        // Remembered as the default for UnlinkAndroidDevice, and set before the record is read so
        // that the result shows it.
        if (kind == Identity::AndroidDevice) {
            Statement last(*this,
                           "UPDATE players SET last_android_device = ?2 WHERE player_id = ?1");
            last.Bind(1, playFabId).Bind(2, id).Step();
        }
        SignInRecord record = RecordSignInLocked(playFabId, now, session);
        record.newlyCreated = created;
        return record;
    });
}

std::optional<SignInRecord> AccountStore::SignInPlayer(const std::string& playFabId, int64_t now,
                                                       const NewSession& session) {
    return Write<std::optional<SignInRecord>>([&]() -> std::optional<SignInRecord> {
        if (!FindPlayerLocked(playFabId)) return std::nullopt;
        SignInRecord record = RecordSignInLocked(playFabId, now, session);
        return record;
    });
}

std::optional<PlayerRecord> AccountStore::FindPlayer(const std::string& playFabId) {
    std::lock_guard lock(mutex_);
    return FindPlayerLocked(playFabId);
}

std::optional<PlayerRecord> AccountStore::FindByEmail(const std::string& email) {
    std::lock_guard lock(mutex_);
    // First an account whose address an older one shares but for case: it keeps its own
    // spelling (as stored before addresses were folded beyond ASCII).
    Statement legacy(*this, "SELECT player_id FROM players WHERE email_key IS NULL AND email = ?1");
    legacy.Bind(1, email);
    if (legacy.Step()) return FindPlayerLocked(*legacy.Text(0));
    Statement find(*this, "SELECT player_id FROM players WHERE email_key = ?1");
    // The fallback to the plain text matches what AddUsernamePassword stores when an address has
    // no key.
    find.Bind(1, EmailKey(email).value_or(email));
    if (!find.Step()) return std::nullopt;
    return FindPlayerLocked(*find.Text(0));
}

std::optional<std::string> AccountStore::SessionPlayer(const std::string& ticketHash, int64_t now) {
    std::lock_guard lock(mutex_);
    // A session that expires at 500 is good at 499 and over at 500, the same boundary the sweep
    // uses.
    Statement find(*this, "SELECT player_id FROM sessions WHERE ticket_hash = ?1 AND expires > ?2");
    find.Bind(1, ticketHash).Bind(2, now);
    if (!find.Step()) return std::nullopt;
    return find.Text(0);
}

LinkOutcome AccountStore::LinkCustomId(const std::string& playFabId, const std::string& customId,
                                       bool forceLink, int64_t now) {
    return Write<LinkOutcome>([&]() -> LinkOutcome {
        Statement find(*this, "SELECT player_id FROM custom_ids WHERE custom_id = ?1");
        find.Bind(1, customId);
        // Another player's id is refused unless forceLink is set, in which case the upsert below
        // moves it. An id already held by this player gets a fresh linked time, which makes it the
        // one FindPlayerLocked reports.
        if (find.Step() && *find.Text(0) != playFabId && !forceLink) {
            return LinkOutcome::ClaimedByAnother;
        }
        Statement link(*this,
                       "INSERT INTO custom_ids (custom_id, player_id, linked) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(custom_id) DO UPDATE SET player_id = ?2, linked = ?3");
        link.Bind(1, customId).Bind(2, playFabId).Bind(3, now).Step();
        return LinkOutcome::Linked;
    });
}

UnlinkOutcome AccountStore::UnlinkAndroidDevice(const std::string& playFabId,
                                                const std::optional<std::string>& deviceId) {
    return Write<UnlinkOutcome>([&]() -> UnlinkOutcome {
        std::optional<std::string> device = deviceId;
        // Without a device id, the one last used to sign in is taken; if that is unknown too,
        // nothing is linked.
        if (!device) {
            Statement last(*this, "SELECT last_android_device FROM players WHERE player_id = ?1");
            last.Bind(1, playFabId);
            if (last.Step()) device = last.Text(0);
            if (!device) return UnlinkOutcome::NotLinked;
        }
        Statement unlink(*this,
                         "DELETE FROM android_devices WHERE device_id = ?1 AND player_id = ?2");
        unlink.Bind(1, *device).Bind(2, playFabId).Step();
        // Counts the rows of the DELETE, so it must be read before the next UPDATE. Zero means the
        // device is unknown or belongs to another player.
        if (sqlite3_changes(db_) == 0) return UnlinkOutcome::NotLinked;
        // Forgets the default only if it was this device: with A and B linked and B used last,
        // unlinking A leaves B as the default.
        Statement forget(*this,
                         "UPDATE players SET last_android_device = NULL "
                         "WHERE player_id = ?1 AND last_android_device = ?2");
        forget.Bind(1, playFabId).Bind(2, *device).Step();
        return UnlinkOutcome::Unlinked;
    });
}

std::optional<AddCredentialsOutcome> AccountStore::CheckCredentialsFree(
    const std::string& playFabId, const std::string& username, const std::string& email) {
    // The answer holds only until the lock is released, and nullopt means that both are free.
    std::lock_guard lock(mutex_);
    return CheckCredentialsLocked(playFabId, username, email);
}

std::optional<AddCredentialsOutcome> AccountStore::CheckCredentialsLocked(
    const std::string& playFabId, const std::string& username, const std::string& email) {
    auto player = FindPlayerLocked(playFabId);
    if (!player || player->username || player->email) {
        return AddCredentialsOutcome::AccountAlreadyLinked;
    }
    // The key finds addresses equal after folding; the plain comparison finds accounts whose key
    // is NULL. E-mail is tested before the name, so when both are taken the caller hears of the
    // e-mail.
    Statement byEmail(*this, "SELECT 1 FROM players WHERE email_key = ?1 OR email = ?2");
    if (byEmail.Bind(1, EmailKey(email).value_or(email)).Bind(2, email).Step())
        return AddCredentialsOutcome::EmailTaken;
    Statement byName(*this, "SELECT 1 FROM players WHERE username = ?1");
    if (byName.Bind(1, username).Step()) return AddCredentialsOutcome::UsernameTaken;
    return std::nullopt;
}

AddCredentialsOutcome AccountStore::AddUsernamePassword(const std::string& playFabId,
                                                        const std::string& username,
                                                        const std::string& email,
                                                        const std::string& passwordHash) {
    return Write<AddCredentialsOutcome>([&]() -> AddCredentialsOutcome {
        // Checked again inside the transaction: another request may have taken the name meanwhile.
        if (auto taken = CheckCredentialsLocked(playFabId, username, email)) return *taken;
        // The address is stored as typed and its key beside it, in a single update, so lookups
        // don't meet one without the other.
        Statement update(*this,
                         "UPDATE players SET username = ?2, email = ?3, password_hash = ?4, "
                         "email_key = ?5 WHERE player_id = ?1");
        update.Bind(1, playFabId)
            .Bind(2, username)
            .Bind(3, email)
            .Bind(4, passwordHash)
            .Bind(5, EmailKey(email).value_or(email))
            .Step();
        return AddCredentialsOutcome::Added;
    });
}

int64_t AccountStore::PlayerCount() {
    std::lock_guard lock(mutex_);
    Statement count(*this, "SELECT COUNT(*) FROM players");
    // COUNT gives one row even for an empty table, so the result of Step isn't needed.
    count.Step();
    return count.Int(0).value_or(0);
}

}  // namespace backend
