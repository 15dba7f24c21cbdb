#pragma once
/// A sound player on an object. Playback runs in real seconds, whatever the time scale: a clip
/// started at unscaled time t plays while the unscaled clock is below t + its length (a looping
/// one until stopped). Giving a playing source another clip stops it; so does deactivating or
/// disabling it.
///
/// Besides its own clip a source plays one-shots: any number of clips started by PlayOneShot, each
/// to its end, overlapping each other and the source's clip. Play and another clip leave them
/// playing; Stop, disabling and deactivating end them too.
///
/// Heard from an AudioListener, a source with `spatialBlend` 1 sounds from its object's place
/// (see engine/media/SpatialSound.h); at 0 it is heard the same everywhere.

#include <cstdint>
#include <span>
#include <vector>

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
    /// How fast the window plays the clip's samples: 1 as recorded, 2 an octave higher (an
    /// engine's note following its revs). The runtime's clip timing counts at 1, so use it on
    /// looping sounds.
    float pitch = 1.0f;
    /// 0 = heard the same everywhere (2D), 1 = heard from where the object is (3D), between: a mix.
    float spatialBlend = 0.0f;
    /// Within this distance of the listener a 3D source is heard at its full volume.
    float minDistance = 1.0f;
    /// Beyond this distance it grows no quieter.
    float maxDistance = 500.0f;
    /// What the source plays (its clip and its one-shots) is speech, heard at the player's voice
    /// volume; otherwise it is an effect, heard at the effects volume. Both are scaled by the
    /// master volume (see engine/storage/PlayerSettings.h).
    bool voice = false;

    /// A clip started by PlayOneShot and the real second it started at. `serial` numbers the
    /// source's one-shots in the order they started, from 1.
    struct OneShot {
        AudioClip clip;
        float volumeScale = 1.0f;
        double startedAt = 0.0;
        uint64_t serial = 0;
    };

    /// Plays `clip` from its start, cutting off whatever was playing. A disabled source (or one
    /// on an inactive object) does not play and logs a warning; without a clip nothing plays.
    void Play();
    /// Plays `clip` once at `volume` x `volumeScale`, beside whatever the source plays already.
    /// Like Play, a disabled source (or one on an inactive object) does not play and logs a
    /// warning; without a clip nothing plays and a warning says so.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale);
    /// At the source's volume; scene listeners call this one with the clip as their argument.
    void PlayOneShot(const AudioClip& oneShot) { PlayOneShot(oneShot, 1.0f); }
    /// Ends playback of the clip and of every one-shot.
    void Stop();
    /// Whether a clip is playing now (by the unscaled clock).
    bool isPlaying() const;
    /// Seconds into the playing clip (0 when none plays).
    float time() const;
    /// The clip that is playing (none when nothing plays).
    const AudioClip& playingClip() const;
    /// The one-shots playing now, oldest first. `isPlaying` and `time` speak of the clip only.
    std::span<const OneShot> oneShots() const;
    /// One-shots started so far (the serial of the latest), and the latest one's clip (none
    /// before the first): a dump's record of each play, also of one that ended between dumps.
    uint64_t oneShotsStarted() const { return oneShotSerial_; }
    const AudioClip& lastOneShot() const { return lastOneShot_; }

    /// Plays `clip` once at `position`, heard from there (spatial blend 1), on a new object "One
    /// shot audio" that is destroyed once the clip has played: a sound that outlives what made
    /// it (a grenade gone off). Returns the new source.
    static AudioSource& PlayClipAtPoint(const AudioClip& clip, const Vector3& position,
                                        float volume = 1.0f);

    void OnEnable() override;
    void OnDisable() override;
    /// Notices another clip given since the last frame (reads notice it at once).
    void Update() override;

    static void Describe(TypeBuilder<AudioSource>& t);

  private:
    AudioClip playing_;
    double startedAt_ = 0.0;
    mutable bool hasPlayback_ = false;  // cleared on first seeing another clip
    // The first `liveOneShots_` entries play, oldest first; the rest are ended ones kept as spare
    // slots, so that a source fired all match reuses its storage rather than allocating per shot.
    mutable std::vector<OneShot> oneShots_;
    mutable size_t liveOneShots_ = 0;
    uint64_t oneShotSerial_ = 0;
    AudioClip lastOneShot_;
};

}  // namespace engine
