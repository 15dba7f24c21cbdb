#pragma once
/// The third-person camera: sits on the scene's player camera (not on the character, so it stays
/// when the character is gone), follows and orbits its target with mouse look (pitch clamped),
/// over one shoulder, and pulls in in front of walls. While the character's ability is in use it
/// keeps the character upright and turned to the camera's heading. Switched off, it leaves the
/// camera be.
///
/// The framing: the camera stands `shoulder` to the side of the pivot over the character (the
/// right shoulder, or the left after the swap input), then `distance` behind that point along its
/// view; aiming brings it in to `aimShoulder` and `aimDistance`. Its sideways axis is level, so
/// every point of the ray through the screen's centre passes at least the sideways offset from
/// the vertical plane that holds the character's axis: an offset wider than the character's body
/// (`minShoulder`) keeps the body off the centre of the screen at any pitch. A wall at that side
/// that leaves less than `minShoulder` moves the camera over the other shoulder while it is there;
/// a wall behind brings the camera in along its view, never sideways.
///
/// The character's own shots kick the picture up by their weapon's recoil (at most `maxRecoil`
/// degrees), which returns to rest at `recoilRecovery` (the share left after a second is
/// e^-recoilRecovery); a shot that hits the character jolts it sideways, away from the shooter's
/// side, by up to `hitKick` degrees, dying out over `hitKickTime` seconds. Both turn only the
/// drawn picture (the camera's shake angles), on the game clock: aim, picking and the orbit keep
/// to the camera's own placement.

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
    /// Distance behind the shoulder point, and the pivot's height over the target (standing; a
    /// crouched character brings it down in proportion).
    float distance = 3.2f;
    float height = 1.6f;
    /// Sideways offset of the view from the pivot.
    float shoulder = 0.9f;
    /// The same while aiming.
    float aimDistance = 1.8f;
    float aimShoulder = 0.75f;
    /// The least sideways offset that keeps the character's body off the screen's centre.
    float minShoulder = 0.6f;
    /// Over the right shoulder (false: the left); the swap input changes it.
    bool rightShoulder = true;
    /// Degrees of turn per unit of the mouse axes (a unit is ten pixels of mouse movement or of a
    /// look drag, so the default turns 0.12 degrees a pixel), times the player's look
    /// sensitivity; the player's invert Y setting turns the pitch the other way.
    float lookSpeed = 1.2f;
    float minPitch = -35.0f;
    float maxPitch = 60.0f;
    /// What the camera does not pass through.
    MaskField collisionMask = MaskOf({kDefaultLayer, kVehicleLayer});
    /// Kept between the camera and a wall.
    float wallOffset = 0.2f;

    float recoilRecovery = 12.0f;
    float maxRecoil = 6.0f;
    float hitKick = 2.5f;
    float hitKickTime = 0.25f;

    // The orbit, degrees.
    float yaw = 0.0f;
    float pitch = 10.0f;
    /// The recoil's kick now, and the hit's jolt now, degrees.
    float recoil = 0.0f;
    float kick = 0.0f;

    /// One camera move: look, follow over the shoulder, walls, then the ability's rule.
    void MoveCamera();
    /// Moves the view over the other shoulder.
    void SwapShoulder() { rightShoulder = !rightShoulder; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<ThirdPersonCamera>& t);

  private:
    /// Recovers the recoil, plays the jolt, and turns the picture by both.
    void Shake();
    /// How far the camera can stand from `pivot` along `side` (up to `wanted`) short of a wall.
    float Room(const engine::Vector3& pivot, const engine::Vector3& side, float wanted) const;

    int firedListener_ = -1;
    int landedListener_ = -1;
    float kickStartedAt_ = -1.0f;
    /// +1: the jolt starts to the right; -1: to the left.
    float kickSide_ = 1.0f;
};

}  // namespace character
