#pragma once
/// The flash at the muzzle of every shot in the scene, the player's and the AI shooters': a copy
/// of `flash` (a small glowing mesh, with a point light when it has one) shows at the shot's
/// muzzle for `flashTime` seconds, following the muzzle while it shows and turned a different way
/// about the shot's line each time. The copies are made once, when the scene starts; a new shot
/// takes the copy that showed longest ago.

#include "engine/Engine.h"
#include "packages/effects/EffectPool.h"

namespace character {
struct FiredShot;
}

namespace effects {

class MuzzleFlashes : public engine::Component {
  public:
    /// What a flash looks like; its forward axis (+z) points along the shot.
    engine::Template flash;
    /// How many flashes can show at once.
    int poolSize = 8;
    /// Seconds each flash shows.
    float flashTime = 0.06f;

    // State.
    /// Flashes shown so far, and how many show now.
    int flashes = 0;
    int showing = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<MuzzleFlashes>& t);

  private:
    void OnShot(const character::FiredShot& shot);

    EffectPool pool_;
    /// The muzzle each copy follows (none: it stays where it showed).
    std::vector<engine::Ref<engine::Transform>> muzzles_;
    int listener_ = -1;
};

}  // namespace effects
