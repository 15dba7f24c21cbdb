#pragma once
/// A sound player on an object. Headless, playback is a span of the game clock: a clip started
/// at time t plays while the clock is below t + its length (a looping one until stopped).

#include "engine/core/Reflection.h"
#include "engine/media/AudioClip.h"

namespace engine {

class AudioSource : public Component {
  public:
    /// The clip that Play starts.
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
    /// Whether a clip is playing at the current game time.
    bool isPlaying() const;
    /// Seconds into the playing clip (0 when none plays).
    float time() const;
    /// The clip that is playing (none when nothing plays).
    const AudioClip& playingClip() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AudioSource>& t);

  private:
    AudioClip playing_;
    double startedAt_ = 0.0;
    bool hasPlayback_ = false;
};

}  // namespace engine
