#pragma once
/// The log: entries at information, warning and error level, kept for tests and written to sinks.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The level's name as it appears in log files: "info", "warning", "error".
std::string_view LevelName(LogLevel level);

/// One entry: the frame and game time it was written in, its level and its text.
struct LogEntry {
    int64_t frame = 0;
    double time = 0.0;
    LogLevel level = LogLevel::Info;
    std::string message;
};

/// A log that keeps every entry (for tests and tools) and hands each one to its sinks.
/// Thread-safe: background work (network requests, the back end's server) may write to it.
class Logger {
  public:
    using Sink = std::function<void(const LogEntry&)>;

    void Write(LogLevel level, std::string message);

    /// Adds a sink that sees every later entry; returns its id for RemoveSink.
    int AddSink(Sink sink);
    void RemoveSink(int id);

    /// Whether every entry is also kept in memory (on by default; long runs may turn it off).
    void SetKeepEntries(bool keep);

    /// A copy of the entries written so far.
    std::vector<LogEntry> Entries() const;
    /// Whether some entry at `level` contains `text`.
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

    /// The frame and game time stamped on entries written from now on.
    void SetClock(int64_t frame, double time);

  private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSinkId_ = 1;
    bool keepEntries_ = true;
    int64_t frame_ = 0;
    double time_ = 0.0;
};

/// A sink that writes "frame time level message" lines to a file (the `--log` contract).
/// Throws std::runtime_error when the file cannot be opened.
Logger::Sink FileSink(const std::string& path);

/// A sink that writes warnings and errors to standard error.
Logger::Sink StderrSink(LogLevel minimum = LogLevel::Warning);

/// The game's log calls. They write to the log of the runtime running on this thread, or, where
/// none runs (a server thread, a tool), to the process log.
namespace Log {
void Info(std::string message);
void Warning(std::string message);
void Error(std::string message);
void Write(LogLevel level, std::string message);
/// The logger that Log::Info and the others write to on this thread.
Logger& Current();
/// The process-wide log, used where no runtime runs.
Logger& Process();
}  // namespace Log

}  // namespace engine

namespace engine::detail {
/// Makes `logger` the target of Log::Info and the others on this thread (nullptr: the process
/// log). The runtime sets itself while it runs; returns the previous target.
Logger* SetThreadLogger(Logger* logger);
}  // namespace engine::detail
