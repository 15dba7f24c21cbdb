/*
 * Keeps typed values in a map and mirrors them to a versioned JSON file. The constructor that
 * takes a file calls Load, which fills the map entry by entry or sets an unreadable file aside.
 * After that the getters answer from the map alone, while the setters and DeleteKey go through
 * Put, which changes the map and saves the whole file under one lock. Saving relies on
 * EnsureDataDir and WriteFileAtomically, which throw on failure; Put turns that into a logged
 * error.
 */
#include "engine/storage/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"

namespace engine {

namespace {

// The stored file keeps no key order of its own (the engine's ordered Json is for scenes and
// dumps).
using FileJson = nlohmann::json;

// SaveLocked writes this number and Load accepts no other, so raising it causes files saved before
// to be set aside and defaults used.
constexpr int kFormatVersion = 1;

std::string ErrnoText() {
    return std::strerror(errno);
}

/// A name beside `file` for keeping a file that could not be read: "<name>.corrupt-<time>".
std::filesystem::path AsideName(const std::filesystem::path& file) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // The stamp counts whole seconds, so two files set aside in the same second would share a
    // name; later tries add a number, as in ".corrupt-1700000000-1". A name is taken only when the
    // check itself succeeded. After 100 tries the result is empty, which callers treat as failure.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto target = file;
        target += fmt::format(".corrupt-{}{}", stamp, attempt ? fmt::format("-{}", attempt) : "");
        std::error_code ec;
        if (!std::filesystem::exists(target, ec) && !ec) return target;
    }
    return {};
}

/// Moves a file that could not be read out of the way, so that the next save cannot replace it.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
    auto target = AsideName(file);
    std::error_code ec;
    if (target.empty()) return {};
    // A rename replaces an existing target silently, which is why AsideName looks for a free name
    // first.
    std::filesystem::rename(file, target, ec);
    return ec ? std::filesystem::path{} : target;
}

/// Keeps a copy of a file read only in part, so that the entries left out are not lost.
std::filesystem::path CopyAside(const std::filesystem::path& file, const std::string& contents) {
    // Writes the text already in memory instead of copying the file again, so the copy holds
    // exactly what was parsed. Failure gives an empty path and doesn't stop the load.
    auto target = AsideName(file);
    if (target.empty()) return {};
    try {
        WriteFileAtomically(target, contents);
    } catch (const std::exception&) {
        return {};
    }
    return target;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

namespace {

/// The value of one stored entry, or nothing when it cannot be read back as what it says it is.
std::optional<std::variant<int, float, std::string>> ReadEntry(const FileJson& entry) {
    // Both keys are checked before they are read. A "type" that isn't a string equals none of the
    // kinds below and ends as a bad entry.
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) return {};
    const FileJson& kind = entry["type"];
    const FileJson& value = entry["value"];
    // The parser holds non-negative integers as unsigned, so they are compared as such: 3000000000
    // is above 2147483647 and the entry is dropped. A fraction such as 1.5 isn't an integer and is
    // dropped too.
    if (kind == "int" && value.is_number_integer()) {
        // Out of range is a bad entry, never a wrapped number.
        bool inRange = value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                           : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                 value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (inRange) return static_cast<int>(value.get<std::int64_t>());
    } else if (kind == "float" && value.is_number()) {
        // Checked as a double before narrowing, since 1e300 is finite as a double but doesn't fit
        // a float. A whole number such as 2 is accepted here and becomes 2.0f.
        double number = value.get<double>();
        if (std::isfinite(number) && std::abs(number) <= std::numeric_limits<float>::max())
            return static_cast<float>(number);
    } else if (kind == "string" && value.is_string()) {
        return value.get<std::string>();
    }
    return {};
}

}  // namespace

// Runs in the constructor, before another thread can reach the store, so it fills values_ without
// taking mutex_.
void SettingsStore::Load() {
    std::string problem;
    std::string text;
    try {
        text = ReadRegularFile(file_, limits::kMaxSettingsFileBytes);
    } catch (const ReadFileError& e) {
        // No file is the normal state before the first save, so it gives an empty store without a
        // warning. Other read failures, such as a file over the size limit, go on to be set aside.
        if (e.reason() == ReadFileError::Reason::Missing) return;
        problem = e.what();
    }
    if (problem.empty()) {
        FileJson doc = FileJson::parse(text, nullptr, /*allow_exceptions=*/false);
        // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
        if (doc.is_discarded()) {
            problem = "is not valid JSON";
        } else if (!doc.is_object() || !doc.contains("version") ||
                   !doc["version"].is_number_integer() ||
                   doc["version"].get<std::int64_t>() != kFormatVersion ||
                   !doc.contains("values") || !doc["values"].is_object()) {
            problem = fmt::format("is not a version {} settings file", kFormatVersion);
        } else {
            // A bad entry costs that entry alone: the rest (the remembered login) is kept.
            std::string dropped;
            for (auto& [key, entry] : doc["values"].items()) {
                if (auto value = ReadEntry(entry)) {
                    values_[key] = std::move(*value);
                } else {
                    dropped += fmt::format("{}'{}'", dropped.empty() ? "" : ", ", key);
                }
            }
            if (!dropped.empty()) {
                // The next save writes only the entries in values_, so the dropped ones would
                // vanish from the file; the copy is taken before that can happen.
                setAside_ = CopyAside(file_, text);
                Log::Warning(fmt::format(
                    "Settings file {}: entries that cannot be read were dropped: {}; the others "
                    "are kept{}",
                    file_.string(), dropped,
                    setAside_.empty()
                        ? ""
                        : ", and the file as it was is kept as " + setAside_.string()));
            }
            return;
        }
    }

    // Reached when the file couldn't be read, isn't JSON or has another version or shape; values_
    // is still empty then. The file is moved, not copied, because nothing of it is in use.
    setAside_ = MoveAside(file_);
    if (setAside_.empty()) {
        Log::Warning(fmt::format(
            "Settings file {} {}; using defaults (it could not be moved aside and will be "
            "replaced on the next change)",
            file_.string(), problem));
    } else {
        Log::Warning(fmt::format("Settings file {} {}; using defaults, the file was kept as {}",
                                 file_.string(), problem, setAside_.string()));
    }
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Kinds aren't converted: a key set with SetFloat to 1.0f gives defaultValue here, not 1.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string SettingsStore::GetString(const std::string& key,
                                     const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Put(key, Value(value));
}
void SettingsStore::SetFloat(const std::string& key, float value) {
    // The file holds numbers only; a value that could not be read back is never written.
    if (!std::isfinite(value)) {
        Log::Warning(
            fmt::format("Settings: {} cannot be stored as '{}' (only finite numbers "
                        "can); the stored value is kept",
                        value, key));
        return;
    }
    Put(key, Value(value));
}
void SettingsStore::SetString(const std::string& key, std::string value) {
    Put(key, Value(std::move(value)));
}
void SettingsStore::DeleteKey(const std::string& key) {
    // An empty optional tells Put to erase the key.
    Put(key, std::nullopt);
}

// The lock is held through the save, so files are written in the order of the changes and a slower
// save can't put back an older state.
void SettingsStore::Put(const std::string& key, std::optional<Value> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        values_[key] = std::move(*value);
    } else if (values_.erase(key) == 0) {
        // The key wasn't there, so the file has nothing to change and isn't rewritten.
        return;
    }
    // A store in memory has no path and stops here, with the value already in the map.
    if (file_.empty()) return;
    try {
        SaveLocked();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Settings could not be saved: {}", e.what()));
    }
}

// The caller must hold mutex_. It isn't recursive, so locking it again here would be an error.
void SettingsStore::SaveLocked() const {
    FileJson values = FileJson::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) {
            values[key] = {{"type", "int"}, {"value", *i}};
        } else if (auto* f = std::get_if<float>(&value)) {
            // The float is widened to a double, which is exact: 0.1f is written as
            // 0.10000000149011612 and narrows back to the same float.
            values[key] = {{"type", "float"}, {"value", *f}};
        } else {
            values[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
    }
    FileJson doc = {{"version", kFormatVersion}, {"values", values}};
    // Needed before the write, because the temporary file is created in this same directory.
    if (file_.has_parent_path()) EnsureDataDir(file_.parent_path());
    WriteFileAtomically(file_, doc.dump(2) + "\n");
}

std::filesystem::path DefaultDataDir() {
    // A variable set to empty text counts as unset; otherwise the result would be a path relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "tarvex";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "tarvex";
    }
    return std::filesystem::path("tarvex-data");
}

void EnsureDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    // An existing directory keeps the permissions it has; they are set below only after creation.
    if (std::filesystem::is_directory(dir, ec)) return;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        throw std::runtime_error(
            fmt::format("cannot create data directory {}: {}", dir.string(), ec.message()));
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
}

void WriteFileAtomically(const std::filesystem::path& file, const std::string& contents) {
    // A bare file name has no parent path, and the directory must be named to be opened and
    // flushed at the end.
    auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // The temporary file shares the directory of the real one, since a rename can't cross file
    // systems. mkstemp replaces the six X characters in place, so `tmpl` then holds the real name.
    std::string tmpl = (dir / (file.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        throw std::runtime_error(fmt::format("cannot create a temporary file beside {}: {}",
                                             file.string(), ErrnoText()));
    }
    auto fail = [&](const char* what) {
        // The message is built first, because close and unlink may change errno. Since this
        // throws, code after a call to it doesn't run.
        std::string message = fmt::format("cannot {} {}: {}", what, tmpl, ErrnoText());
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw std::runtime_error(message);
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) fail("set the permissions of");
    size_t written = 0;
    while (written < contents.size()) {
        // A write may take fewer bytes than asked, so the loop continues from `written`. With
        // EINTR nothing was written and the same part is tried again.
        ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        written += static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the real name pointing at
    // contents that never reached the disk.
    if (::fsync(fd) != 0) fail("flush");
    // Handled apart from `fail`, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        std::string message = fmt::format("cannot close {}: {}", tmpl, ErrnoText());
        ::unlink(tmpl.c_str());
        throw std::runtime_error(message);
    }
    if (::rename(tmpl.c_str(), file.c_str()) != 0) {
        std::string message =
            fmt::format("cannot rename {} to {}: {}", tmpl, file.string(), ErrnoText());
        ::unlink(tmpl.c_str());
        throw std::runtime_error(message);
    }
    // The rename is only durable once the directory entry is on disk.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    // Failure here isn't reported: the new file is already in place, and an exception would tell
    // the caller that the old one remains.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace engine
