#pragma once
/// Sound files for the window: a WAV file's samples converted to what the sound device plays
/// (interleaved float stereo at 48 kHz). What a file declares (its rate, channels and length) is
/// checked before anything is converted, so a broken or hostile file is an error, never a crash
/// or a huge allocation.

#include <string>
#include <string_view>
#include <vector>

namespace client {

/// The rate and channels the window's sound device plays.
inline constexpr int kSoundRate = 48000;
inline constexpr int kSoundChannels = 2;

/// The longest clip the window converts, in seconds (ten minutes of stereo floats: 220 MiB).
inline constexpr double kMaxClipSeconds = 600.0;

/// The samples of the WAV file held in `bytes`, converted to kSoundRate and kSoundChannels.
/// Throws std::runtime_error naming `name` and what the file declares that cannot be played.
std::vector<float> ConvertWav(std::string_view bytes, std::string_view name);

}  // namespace client
