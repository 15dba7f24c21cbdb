/*
 * Finds how long a sound lasts by letting libsndfile open bytes that are already in memory.
 * AudioLength passes the library five callbacks, whose user pointer is a MemoryFile on its own
 * stack; Seek, Read and Tell share that object's position. The sound is closed before the function
 * returns, so the library does not hold the view beyond the call.
 */
#include "engine/media/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace engine {

namespace {

/// The file's bytes as libsndfile's virtual file: read-only, from memory.
struct MemoryFile {
    std::string_view bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) {
    return static_cast<MemoryFile*>(user)->bytes.size();
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto& f = *static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f.bytes.size());
    sf_count_t to = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? f.at + offset
                                         : size + offset;
    // Keeps the position within 0..size, which Read relies on: in 100 bytes, a seek to 120 lands
    // on 100.
    f.at = std::clamp<sf_count_t>(to, 0, size);
    return f.at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto& f = *static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f.bytes.size());
    // Near the end the read is short: at 90 of 100 bytes, a request for 20 copies 10, and the next
    // one 0.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - f.at);
    std::memcpy(out, f.bytes.data() + f.at, static_cast<size_t>(n));
    f.at += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}

}  // namespace

double AudioLength(std::string_view bytes, std::string_view name) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) {
        // With no handle to ask, a null argument fetches the error of the failed open.
        throw AudioFileError(fmt::format("the sound file '{}' cannot be read as audio: {}", name,
                                         sf_strerror(nullptr)));
    }
    sf_close(sound);
    // Also keeps the division below from a zero rate.
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        throw AudioFileError(fmt::format(
            "the sound file '{}' cannot be read as audio: {} channels at {} Hz, {} frames", name,
            info.channels, info.samplerate, static_cast<long long>(info.frames)));
    }
    // A frame holds one sample for each channel, so 88200 frames at 44100 Hz are 2 s in stereo as
    // in mono.
    return static_cast<double>(info.frames) / static_cast<double>(info.samplerate);
}

}  // namespace engine
