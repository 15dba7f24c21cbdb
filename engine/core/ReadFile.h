#pragma once
/// Reading a whole file that comes from outside: only a regular file, never blocking on a FIFO or
/// device, and never more than a stated number of bytes.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

/// Why a file could not be read: its message says what the path is ("is a directory, not a
/// file", "is larger than ...", "cannot be opened (...)"), without the path itself.
class ReadFileError : public std::runtime_error {
  public:
    enum class Reason { Missing, NotRegular, TooLarge, Unreadable };
    ReadFileError(Reason reason, const std::string& message)
        : std::runtime_error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

  private:
    Reason reason_;
};

/// The contents of `path`, which must be a regular file (or a link to one) of at most `maxBytes`.
/// Throws ReadFileError.
std::string ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace engine
