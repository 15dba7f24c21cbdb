#include "engine/media/AudioFile.h"

#include <sndfile.h>

#include <fmt/format.h>

namespace engine {

double AudioFileLength(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        throw AudioFileError(fmt::format("the sound file '{}' does not exist", file.string()));
    if (!std::filesystem::is_regular_file(status))
        throw AudioFileError(fmt::format("'{}' is not a sound file", file.string()));

    SF_INFO info{};
    SNDFILE* sound = sf_open(file.string().c_str(), SFM_READ, &info);
    if (!sound) {
        throw AudioFileError(fmt::format("the sound file '{}' cannot be read as audio: {}",
                                         file.string(), sf_strerror(nullptr)));
    }
    sf_close(sound);
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        throw AudioFileError(fmt::format(
            "the sound file '{}' cannot be read as audio: {} channels at {} Hz, {} frames",
            file.string(), info.channels, info.samplerate, static_cast<long long>(info.frames)));
    }
    return static_cast<double>(info.frames) / static_cast<double>(info.samplerate);
}

}  // namespace engine
