#pragma once
/// A sound player on an object. Playback runs in real seconds, whatever the time scale: a clip
/// started at unscaled time t plays while the unscaled clock is below t + its length (a looping
/// one until stopped). Giving a playing source another clip stops it; so does deactivating or
/// disabling it.

#include "engine/core/Reflection.h"
#include "engine/media/AudioClip.h"

namespace engine {

class AudioSource : public Component {
  public:
    /// The clip that Play starts; another clip given while playing stops the playback.
    AudioClip clip;
    /// 0..1.
    float volume = 1.0f;
    /// Whether the clip starts over at its end instead of stopping.
    bool loop = false;
    /// Whether the clip starts each time the source becomes enabled on an active object.
    bool playOnAwake = true;

    /// Plays `clip` from its start, cutting off whatever was playing. A disabled source (or one
    /// on an inactive object) does not play and logs a warning; without a clip nothing plays.
    void Play();
    /// Ends playback.
    void Stop();
    /// Whether a clip is playing now (by the unscaled clock).
    bool isPlaying() const;
    /// Seconds into the playing clip (0 when none plays).
    float time() const;
    /// The clip that is playing (none when nothing plays).
    const AudioClip& playingClip() const;

    void OnEnable() override;
    void OnDisable() override;
    /// Notices another clip given since the last frame (reads notice it at once).
    void Update() override;

    static void Describe(TypeBuilder<AudioSource>& t);

  private:
    AudioClip playing_;
    double startedAt_ = 0.0;
    mutable bool hasPlayback_ = false;  // cleared on first seeing another clip
};

}  // namespace engine
