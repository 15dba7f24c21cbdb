/*
 * Plays the runtime's audio sources through an SDL device. Update runs on the caller's thread: it
 * compares each source with what was last seen of it, and starts, adjusts or stops entries in the
 * voice table. Mix runs on SDL's audio thread, adds those voices into the output buffer and
 * removes the ones that have ended. The voice table is what both sides change, so mutex_ is held
 * around each access; the clip cache and the followed list are used on the caller's side without a
 * lock.
 */
#include "client/Audio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AssetPath.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/media/SpatialSound.h"

namespace client {

namespace {
constexpr int kRate = kSoundRate;
constexpr int kChannels = kSoundChannels;
}  // namespace

Audio::Audio(std::filesystem::path scenesDir) : scenesDir_(std::move(scenesDir)) {
    // Without a sound card or a sound server there is nothing to open (and the sound libraries
    // would only complain on the terminal); a driver named in SDL_AUDIODRIVER is always tried.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const char* server = std::getenv("XDG_RUNTIME_DIR");
    // The error code selects the overload of exists that reports failure instead of throwing out
    // of the constructor.
    std::error_code ec;
    if (!(asked && *asked) && !(server && *server) && !std::filesystem::exists("/dev/snd", ec))
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    wanted.samples = 1024;
    wanted.callback = &Audio::Mix;
    wanted.userdata = this;
    // With 0 for the allowed changes, SDL converts to the hardware's format itself, so Mix can
    // count on the rate, float samples and two channels asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
    if (!device_) {
        // The destructor returns early when device_ is 0, so the subsystem has to be released
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; Mix is first called after this.
    SDL_PauseAudioDevice(device_, 0);
}

Audio::~Audio() {
    if (!device_) return;
    // Closing ends the callbacks, which must happen before the voices and the mutex that Mix uses
    // are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reads and converts a file once, then answers from the cache, which keeps its entries as long as
// this object lives. It runs before any lock is taken, so a slow read does not hold up the mixing
// thread.
std::shared_ptr<const Audio::Samples> Audio::Load(const std::string& soundFile) {
    auto found = clips_.find(soundFile);
    if (found != clips_.end()) return found->second;
    std::shared_ptr<const Samples> samples;
    const std::string& file = soundFile;
    try {
        samples = std::make_shared<Samples>(
            ConvertWav(engine::ReadAssetFile(scenesDir_, file, {".wav"}), file));
    } catch (const engine::AssetFileError& error) {
        // A clip without a sound file is silent, as on a machine without a sound device.
        if (!error.missing()) engine::Log::Warning(std::string("sound: ") + error.what());
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string(error.what()) + "; the clip stays silent");
    }
    // Failures are cached as nullptr too. Update retries a playing source without a voice every
    // frame, and this makes the retry a map lookup instead of another file read and warning.
    clips_[soundFile] = samples;
    return samples;
}

int Audio::Start(const std::string& soundFile, double seconds, bool loop,
                 const engine::EarGains& gains) {
    if (soundFile.empty()) return -1;
    auto samples = Load(soundFile);
    if (!samples) return -1;
    Voice voice{samples, 0, gains.left, gains.right, loop};
    // The cast cuts to a whole frame before the channels are multiplied in, so the position lands
    // on a left sample: frame 101 gives 202. Negative times start at 0. A time past the end is
    // held at the end, where Mix drops the voice, or wraps it if it loops.
    voice.position =
        std::min(samples->size(), static_cast<size_t>(std::max(seconds, 0.0) * kRate) * kChannels);
    std::lock_guard lock(mutex_);
    voices_[nextVoice_] = voice;
    // Keys are not reused, so a key kept after Mix has removed its voice finds nothing instead of
    // reaching a newer sound.
    return nextVoice_++;
}

void Audio::SetGains(int voice, float left, float right, float pitch) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    if (auto v = voices_.find(voice); v != voices_.end()) {
        v->second.left = left;
        v->second.right = right;
        // The lower bound keeps a voice moving forward even when the source's pitch is zero or
        // negative.
        v->second.pitch = std::clamp(pitch, 0.05f, 8.0f);
    }
}

// Resets the caller's key to -1, so stopping again does nothing. The voice may already have ended
// in Mix; erasing a missing key is harmless.
void Audio::StopVoice(int& voice) {
    if (voice < 0) return;
    std::lock_guard lock(mutex_);
    voices_.erase(voice);
    voice = -1;
}

void Audio::Update(engine::Runtime& runtime) {
    if (!device_) return;
    auto stopAll = [&](Followed& f) {
        StopVoice(f.voice);
        for (auto& [serial, voice] : f.oneShots)
            StopVoice(voice);
        f.oneShots.clear();
    };
    // Sources that are gone stop at once.
    std::erase_if(followed_, [&](Followed& f) {
        if (f.source) return false;
        stopAll(f);
        return true;
    });
    const double now = runtime.unscaledTime();
    const engine::AudioListener* listener = engine::AudioListener::main();
    for (engine::AudioSource* source : runtime.FindAll<engine::AudioSource>()) {
        auto it = std::find_if(followed_.begin(), followed_.end(),
                               [&](const Followed& f) { return f.source.Get() == source; });
        if (it == followed_.end()) {
            followed_.push_back(Followed{source, {}, 0.0f, -1, 0, {}});
            it = followed_.end() - 1;
        }
        Followed& f = *it;
        const bool playing = source->isPlaying();
        const float time = source->time();
        const std::string clip = source->playingClip().SoundFile();
        // A new clip, a start after silence, or a playback that went back to its start.
        const bool started =
            playing && (f.voice < 0 || clip != f.clip || time + 0.05f < f.lastTime);
        // The old voice must go before its key is overwritten, or it would play on with nothing
        // left to stop it. A fall in time of more than 0.05 s counts as a restart: 2.00 to 1.98
        // keeps the voice, 2.00 to 0.10 replaces it.
        if (!playing || started) StopVoice(f.voice);
        const engine::EarGains gains = engine::SpatialGains(*source, listener);
        if (started) f.voice = Start(clip, time, source->loop, gains);
        SetGains(f.voice, gains.left, gains.right, source->pitch);
        f.clip = clip;
        f.lastTime = time;

        // One-shots: the ones the source no longer plays (ended or stopped) go, new ones start.
        const auto& shots = source->oneShots();
        std::erase_if(f.oneShots, [&](auto& entry) {
            const bool live = std::any_of(shots.begin(), shots.end(), [&](const auto& shot) {
                return shot.serial == entry.first;
            });
            if (!live) {
                int voice = entry.second;
                StopVoice(voice);
            }
            return !live;
        });
        for (const engine::AudioSource::OneShot& shot : shots) {
            const engine::EarGains shotGains =
                engine::SpatialGains(*source, listener, shot.volumeScale);
            // Serials have to rise from 1 in list order: one at or below the newest started is
            // taken as already handled.
            if (shot.serial > f.lastOneShot) {
                // Noted before the start is tried, so a one-shot without a sound file is not tried
                // again next frame.
                f.lastOneShot = shot.serial;
                // Begins as far in as the one-shot's age, so one noticed late stays in step with
                // the runtime's timing.
                const int voice =
                    Start(shot.clip.SoundFile(), now - shot.startedAt, false, shotGains);
                if (voice >= 0) f.oneShots[shot.serial] = voice;
            } else if (auto voice = f.oneShots.find(shot.serial); voice != f.oneShots.end()) {
                SetGains(voice->second, shotGains.left, shotGains.right);
            }
        }
    }
    // Sources on objects that went inactive are no longer found: they stop too.
    for (Followed& f : followed_) {
        engine::AudioSource* source = f.source.Get();
        // With the voice back at -1, a source that is active and playing again counts as started
        // and resumes at its own time. Its earlier one-shots do not return, since lastOneShot is
        // kept.
        if (source && !source->gameObject().activeInHierarchy()) stopAll(f);
    }
}

// SDL's callback: fills the buffer with the sum of all voices. It holds the lock for the whole
// mix, so changes from Update wait until the buffer is done.
void Audio::Mix(void* self, Uint8* stream, int bytes) {
    auto& audio = *static_cast<Audio*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t count = static_cast<size_t>(bytes) / sizeof(float);
    // SDL does not clear the buffer, and the voices below only add to it.
    std::fill_n(out, count, 0.0f);
    std::lock_guard lock(audio.mutex_);
    for (auto it = audio.voices_.begin(); it != audio.voices_.end();) {
        Voice& v = it->second;
        const Samples& s = *v.samples;
        // The check for empty samples matters for a looping voice, which would otherwise wrap to 0
        // and read past the end.
        for (size_t i = 0; i < count && !s.empty(); ++i) {
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            // Samples are interleaved left, right: a voice's position is even at each frame.
            out[i] += s[v.position] * ((v.position % 2 == 0) ? v.left : v.right);
            if (v.pitch == 1.0f) {
                ++v.position;
                continue;
            }
            // Pitched: after a frame's two samples, on to the frame `pitch` further along.
            if (v.position % 2 == 0) {
                ++v.position;
            } else {
                // v.frame keeps the fraction that position cannot hold. At pitch 1.5 it goes 0,
                // 1.5, 3.0, 4.5, so frames 0, 1, 3 and 4 are read; at 0.5 each frame is read
                // twice.
                const double at = static_cast<double>(v.position / 2);
                if (v.frame < at || v.frame >= at + 1.0) v.frame = at;  // after a wrap or pitch 1
                v.frame += v.pitch;
                v.position = static_cast<size_t>(v.frame) * 2;
            }
        }
        // Ended voices are removed here, without telling Update; its stored key simply stops
        // matching.
        it = (!v.loop && v.position >= s.size()) ? audio.voices_.erase(it) : std::next(it);
    }
    // Voices add up without limit: 0.8 and 0.7 make 1.5, which goes out as 1.0.
    for (size_t i = 0; i < count; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace client
