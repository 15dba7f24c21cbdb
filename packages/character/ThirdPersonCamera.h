#pragma once
/// The third-person camera: sits on the scene's player camera (not on the character, so it stays
/// when the character is gone), follows and orbits its target with mouse look (pitch clamped),
/// and pulls in in front of walls. While the character's ability is in use it keeps the
/// character upright and turned to the camera's heading. Switched off, it leaves the camera be.

#include "engine/Engine.h"
#include "packages/character/Layers.h"

namespace character {

class AbilityUse;
class ShooterMeleeInput;

class ThirdPersonCamera : public engine::Component {
  public:
    /// The character followed; none leaves the camera where it is.
    engine::Ref<engine::Transform> target;
    /// The character's ability (its TarvexActionMode), read after every camera move.
    engine::Ref<engine::Component> tarvexActionMode;
    /// The character's input, for the look (none: the mouse axes as they are).
    engine::Ref<ShooterMeleeInput> input;
    /// Distance behind the pivot, and the pivot's height over the target.
    float distance = 4.0f;
    float height = 1.6f;
    /// Sideways offset of the view from the pivot (over the right shoulder).
    float shoulder = 0.5f;
    /// Degrees of turn per unit of the mouse axes.
    float lookSpeed = 10.0f;
    float minPitch = -35.0f;
    float maxPitch = 60.0f;
    /// What the camera does not pass through.
    MaskField collisionMask = MaskOf({kDefaultLayer, kVehicleLayer});
    /// Kept between the camera and a wall.
    float wallOffset = 0.2f;

    // The orbit, degrees.
    float yaw = 0.0f;
    float pitch = 10.0f;

    /// One camera move: look, follow, walls, then the ability's rule.
    void MoveCamera();

    void Start() override;
    void LateUpdate() override { MoveCamera(); }

    static void Describe(engine::TypeBuilder<ThirdPersonCamera>& t);
};

}  // namespace character
