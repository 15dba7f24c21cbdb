#pragma once
/// What every shot in the scene does where it lands. On the world (a wall, the ground, a car): a
/// copy of `spark` shows there for `sparkTime` seconds, its forward axis (+z) along the surface's
/// normal. On a character (whatever took the shot's damage): its renderers light up with
/// `hitFlashColor`, fading out over `hitFlashTime` seconds, and are then left exactly as they
/// were. The sparks are made once, when the scene starts; a new one takes the copy that showed
/// longest ago, as does a hit flash when `kFlashSlots` characters flash at once.

#include <array>
#include <vector>

#include "engine/Engine.h"
#include "packages/effects/EffectPool.h"

namespace engine {
class Renderer;
}
namespace character {
struct FiredShot;
}

namespace effects {

class ShotImpacts : public engine::Component {
  public:
    /// How many characters can flash at once.
    static constexpr int kFlashSlots = 8;

    /// What a spark looks like; its forward axis points out of the surface.
    engine::Template spark;
    int poolSize = 16;
    float sparkTime = 0.15f;
    /// The light a hit character gives off at the hit, fading to nothing.
    engine::Color hitFlashColor{1.0f, 0.9f, 0.8f, 1.0f};
    float hitFlashTime = 0.1f;

    // State.
    /// Sparks shown so far, and how many show now.
    int sparks = 0;
    int sparksShowing = 0;
    /// Hit flashes so far, and how many characters flash now.
    int hitFlashes = 0;
    int flashing = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<ShotImpacts>& t);

  private:
    /// One flashing character: its renderers and the highlight each had before.
    struct Flash {
        engine::Ref<engine::SceneObject> victim;
        std::vector<engine::Ref<engine::Renderer>> renderers;
        std::vector<engine::Color> before;
        float startedAt = 0.0f;
        bool on = false;
    };

    void OnShot(const character::FiredShot& shot);
    void StartFlash(engine::SceneObject& victim);
    void EndFlash(Flash& flash);

    EffectPool sparks_;
    std::array<Flash, kFlashSlots> flashes_;
    int nextFlash_ = 0;
    int listener_ = -1;
};

}  // namespace effects
