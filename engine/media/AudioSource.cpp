/*
 * Keeps track of what a source is playing by comparing clip lengths with start times on the
 * runtime's unscaled clock; no samples are handled here. Play tracks one main playback, and
 * PlayOneShot adds overlapping shots in reusable slots. Nothing fires when a sound ends: isPlaying
 * and oneShots work it out when asked, and although const they also update the stored state.
 * Update asks once per call so that a changed clip is noticed, and disabling the source stops
 * everything.
 */
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        runtime().log().Write(LogLevel::Warning,
                              "Can not play a disabled audio source (" + gameObject().Path() + ")");
        return;
    }
    // Without a clip this ends whatever was playing. With one, a repeated Play starts over from
    // the current time.
    hasPlayback_ = static_cast<bool>(clip);
    // Kept as a copy, so that isPlaying can tell when `clip` has since been changed.
    playing_ = clip;
    startedAt_ = runtime().unscaledTime();
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        runtime().log().Write(LogLevel::Warning,
                              "Can not play a disabled audio source (" + gameObject().Path() + ")");
        return;
    }
    if (!oneShot) {
        runtime().log().Write(LogLevel::Warning,
                              "PlayOneShot was given no clip (" + gameObject().Path() + ")");
        return;
    }
    oneShots();  // moves the ended ones behind the playing ones, as spare slots
    // The slots before liveOneShots_ are in use. With 3 slots and 1 live, slot 1 is reused; with 3
    // live, a fourth is added.
    if (liveOneShots_ == oneShots_.size()) oneShots_.emplace_back();
    // Assigned into a spare slot, the clip's names reuse the storage they had.
    OneShot& slot = oneShots_[liveOneShots_++];
    slot.clip = oneShot;
    slot.volumeScale = volumeScale;
    slot.startedAt = runtime().unscaledTime();
    // Tells apart two shots of the same clip started at the same time.
    slot.serial = ++oneShotSerial_;
    lastOneShot_ = oneShot;
}

// Plays through a temporary object, so the returned source is valid only until that object is
// destroyed. The delay is converted to game time: a 2 s clip at time scale 0.5 gets 1 game second.
// The floor of 0.01 keeps the delay above zero for a clip with a length when the time scale is 0.
AudioSource& AudioSource::PlayClipAtPoint(const AudioClip& clip, const Vector3& position,
                                          float volume) {
    Runtime& runtime = Runtime::Require();
    SceneObject& object = runtime.CreateObject("One shot audio");
    object.transform().SetPosition(position);
    auto& source = object.AddComponent<AudioSource>();
    source.clip = clip;
    source.volume = volume;
    source.spatialBlend = 1.0f;
    // Must come after the clip is set, since Play copies it.
    source.Play();
    // The clip plays in real seconds, the destroy counts game time.
    runtime.Destroy(&object, clip.length * std::max(runtime.timeScale(), 0.01f));
    return source;
}

void AudioSource::Stop() {
    hasPlayback_ = false;
    playing_ = AudioClip{};
    // Only the count is reset; the slots stay as spares for later shots.
    liveOneShots_ = 0;
}

bool AudioSource::isPlaying() const {
    if (!hasPlayback_) return false;
    if (!(clip == playing_)) {
        // Another clip was given to the playing source: that stopped it, for good.
        hasPlayback_ = false;
        return false;
    }
    // A looping clip of length 0 counts as not playing, which also keeps time() from taking a
    // remainder by zero.
    if (loop) return playing_.length > 0.0f;
    // The end is exclusive: a 2.5 s clip started at 10 plays until just before 12.5.
    return runtime().unscaledTime() < startedAt_ + playing_.length;
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
    double elapsed = runtime().unscaledTime() - startedAt_;
    // Position within the current round: 6 s into a 2.5 s loop gives 1 s.
    if (loop) elapsed = std::fmod(elapsed, static_cast<double>(playing_.length));
    return static_cast<float>(elapsed);
}

const AudioClip& AudioSource::playingClip() const {
    // Gives the returned reference something lasting to point to when nothing plays.
    static const AudioClip none;
    return isPlaying() ? playing_ : none;
}

std::span<const AudioSource::OneShot> AudioSource::oneShots() const {
    // The ones still playing move up, in order, by swaps that keep every slot's storage.
    const double now = runtime().unscaledTime();
    size_t kept = 0;
    // With A ended and B and C playing, the swaps turn A B C into B A C and then B C A, leaving 2
    // live and A as the spare.
    for (size_t i = 0; i < liveOneShots_; ++i) {
        const OneShot& o = oneShots_[i];
        if (now >= o.startedAt + o.clip.length) continue;
        if (kept != i) std::swap(oneShots_[kept], oneShots_[i]);
        ++kept;
    }
    liveOneShots_ = kept;
    // The span points into oneShots_, so a later PlayOneShot that grows the vector invalidates it.
    return {oneShots_.data(), liveOneShots_};
}

void AudioSource::OnEnable() {
    // Runs on each enabling, not just the first; since OnDisable stopped the playback, the clip
    // starts again from its beginning.
    if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
    isPlaying();  // a clip given meanwhile stops the playback, even if given back later
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Name("AudioSource");
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume, Range{0.0f, 1.0f});
    t.Field("loop", &AudioSource::loop);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("spatialBlend", &AudioSource::spatialBlend, Range{0.0f, 1.0f});
    t.Field("minDistance", &AudioSource::minDistance, Range{0.0f, 1e06f});
    t.Field("maxDistance", &AudioSource::maxDistance, Range{0.0f, 1e06f});
    t.Field("voice", &AudioSource::voice);
    // What plays now, for dumps.
    t.ReadOnly<bool>("isPlaying", [](const AudioSource& a) { return a.isPlaying(); });
    t.ReadOnly<float>("time", [](const AudioSource& a) { return a.time(); });
    t.ReadOnly<AudioClip>("playingClip", [](const AudioSource& a) { return a.playingClip(); });
    t.ReadOnly<int>("oneShotsPlaying",
                    [](const AudioSource& a) { return static_cast<int>(a.oneShots().size()); });
    t.ReadOnly<int>("oneShotsStarted",
                    [](const AudioSource& a) { return static_cast<int>(a.oneShotsStarted()); });
    t.ReadOnly<AudioClip>("lastOneShot", [](const AudioSource& a) { return a.lastOneShot(); });
    t.Operation("Play", &AudioSource::Play);
    // The cast selects the overload that takes only a clip.
    t.Operation("PlayOneShot",
                static_cast<void (AudioSource::*)(const AudioClip&)>(&AudioSource::PlayOneShot));
    t.Operation("Stop", &AudioSource::Stop);
}

}  // namespace engine
