#pragma once
/// The crosshair's answer to the local player's shots: a short mark and a tick for every shot
/// that lands, a longer red mark and the kill's chime for a shot that kills.

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"

namespace engine {
class AudioSource;
class Image;
}  // namespace engine
class MatchStartup;
namespace character {
struct LandedShot;
}

class HitMarker : public engine::Component {
  public:
    enum class Mark { None = 0, Hit = 1, Kill = 2 };

    /// Whose shots count.
    engine::Ref<MatchStartup> matchStartup;
    /// The mark over the crosshair, enabled while it shows.
    engine::Ref<engine::Image> marker;
    engine::Color hitColor{1.0f, 1.0f, 1.0f, 0.95f};
    engine::Color killColor{1.0f, 0.15f, 0.1f, 1.0f};
    /// Seconds each mark shows.
    float hitTime = 0.15f;
    float killTime = 0.4f;
    /// Plays `hitClip` or `killClip` as a one-shot at every mark (optional; heard in both ears).
    engine::Ref<engine::AudioSource> sound;
    engine::AudioClip hitClip;
    engine::AudioClip killClip;

    // State.
    Mark shown = Mark::None;
    /// Marks shown so far, of each kind.
    int hitMarks = 0;
    int killMarks = 0;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<HitMarker>& t);

  private:
    void OnShot(const character::LandedShot& shot);
    void Show(bool enabled);

    int listener_ = 0;
    float hideAt_ = -1.0f;
};
