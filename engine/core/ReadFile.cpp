#include "engine/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace engine {

namespace {

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string SizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

}  // namespace

std::string ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    using Reason = ReadFileError::Reason;
    // Non-blocking, so that opening a FIFO without a writer returns at once; the type is checked
    // on the open descriptor, so the path cannot change between the check and the read.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw ReadFileError(Reason::Missing, "does not exist");
        throw ReadFileError(Reason::Unreadable,
                            fmt::format("cannot be opened ({})", std::strerror(error)));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        throw ReadFileError(Reason::Unreadable,
                            fmt::format("cannot be examined ({})", std::strerror(errno)));
    }
    if (S_ISDIR(info.st_mode))
        throw ReadFileError(Reason::NotRegular, "is a directory, not a file");
    if (!S_ISREG(info.st_mode)) {
        throw ReadFileError(Reason::NotRegular,
                            "is not a regular file (a pipe, socket or device is never read)");
    }
    auto tooLarge = [&] {
        return ReadFileError(
            Reason::TooLarge,
            fmt::format("is larger than {}, the most such a file may hold", SizeText(maxBytes)));
    };
    if (static_cast<std::size_t>(info.st_size) > maxBytes) throw tooLarge();
    // The file is read to its end, not to the size seen above: it may be growing.
    std::string contents;
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ReadFileError(Reason::Unreadable,
                                fmt::format("cannot be read ({})", std::strerror(errno)));
        }
        if (n == 0) break;
        if (contents.size() + static_cast<std::size_t>(n) > maxBytes) throw tooLarge();
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

}  // namespace engine
