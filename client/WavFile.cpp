#include "client/WavFile.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace client {

namespace {

/// Sample rates a sound file may declare; real files use 8 to 96 kHz.
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 384000;
/// Channels a sound file may declare (7.1 at most).
constexpr int kMaxFileChannels = 8;

struct WavBuffer {
    Uint8* data = nullptr;
    ~WavBuffer() {
        if (data) SDL_FreeWAV(data);
    }
};

uint32_t ReadU32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

/// Why the RIFF chunks of `bytes` do not fit in it, or "" when they do. SDL sizes its buffers
/// from what the chunks declare, so each declared length is checked against what the file holds
/// before SDL reads it.
std::string ChunkProblem(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return "is not a WAV file (no RIFF WAVE header)";
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id(bytes.substr(at, 4));
        for (char& c : id)
            if (c < 0x20 || c > 0x7e) c = '?';
        const uint64_t length = ReadU32(bytes, at + 4);
        const size_t left = bytes.size() - at - 8;
        if (length > left) {
            return fmt::format("declares a '{}' chunk of {} bytes where {} remain", id, length,
                               left);
        }
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    return {};
}

}  // namespace

std::vector<float> ConvertWav(std::string_view bytes, std::string_view name) {
    auto fail = [&](const std::string& why) {
        return std::runtime_error(fmt::format("sound file '{}' {}", name, why));
    };
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw fail("is too large");
    if (std::string problem = ChunkProblem(bytes); !problem.empty()) throw fail(problem);
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) throw fail("is not a WAV file (it is empty)");
    SDL_AudioSpec format{};
    WavBuffer buffer;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(source, 1, &format, &buffer.data, &length))
        throw fail(fmt::format("is not a WAV file SDL can read ({})", SDL_GetError()));

    // What the file declares, checked before any conversion sizes a buffer from it.
    if (format.freq < kMinFileRate || format.freq > kMaxFileRate) {
        throw fail(fmt::format("declares {} samples a second (a sound file has {} to {})",
                               format.freq, kMinFileRate, kMaxFileRate));
    }
    if (format.channels < 1 || format.channels > kMaxFileChannels) {
        throw fail(fmt::format("declares {} channels (a sound file has 1 to {})", format.channels,
                               kMaxFileChannels));
    }
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(format.format) / 8) * format.channels;
    if (!buffer.data || length == 0 || frameBytes <= 0 || length < static_cast<Uint32>(frameBytes))
        throw fail("holds no samples");
    const double seconds = static_cast<double>(length / static_cast<Uint32>(frameBytes)) /
                           static_cast<double>(format.freq);
    if (seconds > kMaxClipSeconds) {
        throw fail(fmt::format("lasts {:.0f} s, longer than the {:.0f} s a clip may last", seconds,
                               kMaxClipSeconds));
    }

    // The converter works in place in a buffer len_mult times the file's samples; with the rate,
    // channels and length checked above that stays below a few hundred MiB.
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, AUDIO_F32SYS,
                          kSoundChannels, kSoundRate) < 0)
        throw fail(fmt::format("cannot be converted ({})", SDL_GetError()));
    const Uint32 whole = length - length % static_cast<Uint32>(frameBytes);
    const uint64_t workBytes =
        static_cast<uint64_t>(whole) * static_cast<uint64_t>(std::max(convert.len_mult, 1));
    if (workBytes > static_cast<uint64_t>(INT32_MAX)) throw fail("is too long to convert");
    std::vector<Uint8> work(static_cast<size_t>(workBytes));
    std::memcpy(work.data(), buffer.data, whole);
    convert.buf = work.data();
    convert.len = static_cast<int>(whole);
    if (SDL_ConvertAudio(&convert) != 0)
        throw fail(fmt::format("cannot be converted ({})", SDL_GetError()));
    if (convert.len_cvt < 0 || static_cast<uint64_t>(convert.len_cvt) > workBytes)
        throw fail("cannot be converted");
    std::vector<float> samples(static_cast<size_t>(convert.len_cvt) / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    samples.resize(samples.size() - samples.size() % kSoundChannels);
    if (samples.empty()) throw fail("holds no samples");
    return samples;
}

}  // namespace client
