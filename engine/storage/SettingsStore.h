#pragma once
/// Stored settings: small named values (integers, floats, texts) that outlive a run, kept in one
/// file in the data directory.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

/// A key-value store of integers, floats and texts, kept in a JSON file. Every write is saved at
/// once: to a temporary file beside the real one, flushed to disk, then renamed over it, so that
/// a crash leaves either the old file or the new one. The file is readable by its owner only.
///
/// Only a regular file of at most 1 MiB is read (never a FIFO or device). A file that cannot be
/// read or parsed is logged as a warning, moved aside (to "<name>.corrupt-<time>") so that it is
/// never overwritten, and the store starts empty. An entry that cannot be read back (a wrong
/// kind, an integer beyond int, a float that is not finite) is dropped alone, with a warning, and
/// the file as it was is copied aside; the other entries are kept. A float that is not finite is
/// never stored: SetFloat warns and keeps the old value. A failed save is logged as an error; the
/// value stays in memory for the run.
///
/// Thread-safe. A key holds one value of one kind; reading it as another kind gives the default.
class SettingsStore {
  public:
    /// A store kept in `file` (created with its directory on the first write).
    explicit SettingsStore(std::filesystem::path file);
    /// A store that keeps its values in memory only (tools and tests).
    SettingsStore();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    bool HasKey(const std::string& key) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string value);
    void DeleteKey(const std::string& key);

    /// The file the store is kept in; empty for a store in memory.
    const std::filesystem::path& File() const { return file_; }
    /// Where a corrupt file found at start was moved (or, read in part, copied) to; empty when
    /// none was.
    const std::filesystem::path& SetAside() const { return setAside_; }

    /// The store's file name inside a data directory.
    static constexpr const char* kFileName = "settings.json";

  private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Put(const std::string& key, std::optional<Value> value);
    void SaveLocked() const;

    std::filesystem::path file_;
    std::filesystem::path setAside_;
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
};

/// The user's data directory for Tarvex: $XDG_DATA_HOME/tarvex, else ~/.local/share/tarvex, else
/// ./tarvex-data.
std::filesystem::path DefaultDataDir();

/// Creates `dir` (and its parents) when missing, owner-only. Throws std::runtime_error naming the
/// directory when it cannot be created.
void EnsureDataDir(const std::filesystem::path& dir);

/// Writes `contents` to `file` atomically: a temporary file in the same directory, flushed, made
/// owner-only, renamed over `file`, and the directory flushed. Throws std::runtime_error naming the
/// file on failure; the old file is then left as it was.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& contents);

}  // namespace engine
