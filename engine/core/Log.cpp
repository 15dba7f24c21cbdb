/*
 * Stamps each message with the logger's current frame and time, keeps it if asked to, and passes
 * it to the sinks. The free functions in Log pick the logger: the one set for the calling thread,
 * or else the process-wide one. One mutex guards a logger's state but is not held while sinks run,
 * so a sink that can be called from several threads needs its own locking.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {

std::string_view LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumeration.
    return "info";
}

void Logger::Write(LogLevel level, std::string message) {
    std::vector<Sink> sinks;
    LogEntry entry;
    {
        std::lock_guard lock(mutex_);
        entry = LogEntry{frame_, time_, level, std::move(message)};
        // The sinks are copied so that they can run after the lock is released: a sink may then
        // log or add and remove sinks without deadlocking on this mutex. In return, a sink removed
        // meanwhile may still receive this entry, and entries from two threads may reach it in
        // either order.
        for (auto& [id, sink] : sinks_)
            sinks.push_back(sink);
        if (keepEntries_) entries_.push_back(entry);
    }
    for (auto& sink : sinks)
        sink(entry);
}

int Logger::AddSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sinks_.emplace_back(nextSinkId_, std::move(sink));
    // The value returned is the one just stored with the sink; ids start at 1 and are not reused
    // after a removal.
    return nextSinkId_++;
}

void Logger::RemoveSink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Logger::SetKeepEntries(bool keep) {
    std::lock_guard lock(mutex_);
    // Turning this off stops further collection but leaves the entries already kept, which the
    // queries below still see.
    keepEntries_ = keep;
}

std::vector<LogEntry> Logger::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool Logger::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
}

size_t Logger::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const LogEntry& e) { return e.level == level; });
}

void Logger::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Logger::SetClock(int64_t frame, double time) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
    time_ = time;
}

Logger::Sink FileSink(const std::string& path) {
    // Shared pointers, because std::function needs a copyable callable and Logger::Write copies
    // its sinks for each entry: the copies must share one stream and one mutex.
    auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) throw std::runtime_error(fmt::format("cannot open log file '{}'", path));
    auto mutex = std::make_shared<std::mutex>();
    // Frame 12 at time 0.2 gives a line such as "12 0.2000 info text". The lock keeps lines from
    // different threads whole.
    return [file, mutex](const LogEntry& e) {
        std::lock_guard lock(*mutex);
        *file << fmt::format("{} {:.4f} {} {}\n", e.frame, e.time, LevelName(e.level), e.message);
        file->flush();
    };
}

Logger::Sink StderrSink(LogLevel minimum) {
    return [minimum](const LogEntry& e) {
        // Relies on the order of LogLevel, from Info up to Error.
        if (e.level < minimum) return;
        std::fprintf(stderr, "%s: %s\n", std::string(LevelName(e.level)).c_str(),
                     e.message.c_str());
    };
}

namespace {
thread_local Logger* tThreadLogger = nullptr;
}

namespace detail {
Logger* SetThreadLogger(Logger* logger) {
    // The previous target is returned so that a caller can put it back when it is done, which lets
    // such settings nest.
    Logger* previous = tThreadLogger;
    tThreadLogger = logger;
    return previous;
}
}  // namespace detail

namespace Log {
Logger& Process() {
    // Built on first use, which the language makes thread-safe.
    static Logger logger;
    return logger;
}
Logger& Current() {
    return tThreadLogger ? *tThreadLogger : Process();
}
void Write(LogLevel level, std::string message) {
    Current().Write(level, std::move(message));
}
void Info(std::string message) {
    Write(LogLevel::Info, std::move(message));
}
void Warning(std::string message) {
    Write(LogLevel::Warning, std::move(message));
}
void Error(std::string message) {
    Write(LogLevel::Error, std::move(message));
}
}  // namespace Log

}  // namespace engine
