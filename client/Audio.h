#pragma once
/// Sound through SDL audio: each AudioSource that plays is heard from the clip's sound file (the
/// file a clip names, else `scenes/audio/<clip name>.wav`), started, cut off and restarted as the
/// runtime says (a source whose playback time jumps back has been restarted), and each of its
/// one-shots from its start to its end or until the source stops them. A clip without a file, or a
/// machine without a sound device, stays silent; the runtime keeps the clips' timing either way.
/// Every frame each sound takes the left and right gains of the source's place as the listener
/// hears it (engine/media/SpatialSound.h).
///
/// Missing: streaming of long files (each file is read whole on first use), formats other than
/// WAV, a limit on the number of sounds mixed at once, the pitch shift of moving sources (a
/// source's own `pitch` is heard: its samples are read that much faster, nearest sample).

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Runtime;
class AudioSource;
struct EarGains;
}  // namespace engine

namespace client {

class Audio {
  public:
    /// Opens the default sound device; without one the player stays silent.
    explicit Audio(std::filesystem::path scenesDir);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// Once a frame, after the runtime's frame: follows every source's playback.
    void Update(engine::Runtime& runtime);

    bool open() const { return device_ != 0; }

  private:
    /// A clip's samples in the device's format: interleaved float stereo.
    using Samples = std::vector<float>;
    struct Voice {
        std::shared_ptr<const Samples> samples;
        size_t position = 0;  // in floats
        float left = 1.0f;    // gains of the two channels
        float right = 1.0f;
        bool loop = false;
        double frame = 0.0;  // where a pitched voice reads, in frames (sample pairs)
        float pitch = 1.0f;
    };
    struct Followed {
        engine::Ref<engine::AudioSource> source;
        std::string clip;  // the sound file of the clip last seen playing
        float lastTime = 0.0f;
        int voice = -1;                    // the key in voices_, -1 when silent
        uint64_t lastOneShot = 0;          // the serial of the newest one-shot started
        std::map<uint64_t, int> oneShots;  // serial -> the key in voices_
    };

    /// The samples of a sound file relative to the scenes directory (nullptr: none or unreadable).
    std::shared_ptr<const Samples> Load(const std::string& soundFile);
    /// Starts a voice `seconds` into the file's samples at the given gains; returns its key, or
    /// -1 without a file.
    int Start(const std::string& soundFile, double seconds, bool loop,
              const engine::EarGains& gains);
    void SetGains(int voice, float left, float right, float pitch = 1.0f);
    void StopVoice(int& voice);
    static void Mix(void* self, Uint8* stream, int bytes);

    std::filesystem::path scenesDir_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::map<std::string, std::shared_ptr<const Samples>> clips_;  // nullptr: no file
    std::vector<Followed> followed_;
    std::mutex mutex_;  // guards voices_: the device mixes on its own thread
    std::map<int, Voice> voices_;
    int nextVoice_ = 0;
};

}  // namespace client
