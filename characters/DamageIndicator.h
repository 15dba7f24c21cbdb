#pragma once
/// Where the local player's damage comes from: for every shot that hits the player, an arc round
/// the crosshair on the side of the shooter as the camera faces now (straight up: ahead; right:
/// to the right; down: behind), which keeps pointing at the place the shot came from as the
/// camera turns and fades out over `fadeTime` seconds. Each arc shows one shooter: a shooter that
/// hits again renews its arc; a new one takes a free arc, or the oldest.
///
/// The angle a is the shooter's bearing in degrees, clockwise from the camera's flat forward
/// (-180..180); the arc sits at crosshair + radius * (sin a, cos a), turned by -a.

#include <vector>

#include "engine/Engine.h"

namespace engine {
class ScreenRect;
}
class MatchStartup;
namespace character {
struct LandedShot;
}

class DamageIndicator : public engine::Component {
  public:
    /// Whose damage counts.
    engine::Ref<MatchStartup> matchStartup;
    /// The arcs (each a ScreenRect with an Image, its sprite pointing up), hidden when not in
    /// use.
    std::vector<engine::Ref<engine::ScreenRect>> arcs;
    /// Where the crosshair sits and how far from it the arcs go, in the canvas's units.
    engine::Vector2 crosshair{960.0f, 540.0f};
    float radius = 170.0f;
    /// Seconds an arc takes to fade out.
    float fadeTime = 1.0f;

    // State, one entry for each arc.
    std::vector<float> angles;
    std::vector<float> alphas;
    /// Hits shown so far.
    int shown = 0;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<DamageIndicator>& t);

  private:
    struct Source {
        engine::Ref<engine::SceneObject> shooter;
        engine::Vector3 from{0.0f};
        float hitAt = -1.0f;
    };

    void OnShot(const character::LandedShot& shot);
    void Fit();

    std::vector<Source> sources_;
    int listener_ = -1;
};
