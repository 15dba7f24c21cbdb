#pragma once
/// The third-person controller: moves the character on its CharacterController from the move
/// input, relative to the camera's heading; walks, runs while the run input is held, crouches
/// (a toggle), slides (a short dash along the ground out of a run), jumps and falls under its own
/// gravity, and turns to the direction it walks in. While aiming or firing it faces the camera's
/// heading at once and walks sideways (strafes) instead of turning.
///
/// Crouching lowers the controller to `crouchHeightScale` of its standing height, its feet where
/// they were, so that the character fits under what a standing one does not; it stands up again
/// (the crouch input, or a jump) only where the standing capsule has room. The drawn `body`
/// follows by its scale and the `crouchLowered` parts (the rig, say) by their height.
///
/// Animator parameters follow it: "isMoving", "isGrounded", "isRunning", "isCrouching",
/// "isSliding" (those the animator has).

#include <vector>

#include "engine/Engine.h"

namespace engine {
class Animator;
class CharacterController;
}  // namespace engine

namespace character {

class ShooterMeleeInput;

class ThirdPersonController : public engine::Component {
  public:
    // Speeds, metres a second.
    float walkSpeed = 4.0f;
    float runSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    float slideSpeed = 11.0f;
    /// How long a slide lasts, seconds.
    float slideTime = 0.6f;
    /// Upward speed at take-off.
    float jumpSpeed = 6.0f;
    /// Downward acceleration, metres a second squared.
    float gravity = 20.0f;
    /// How quickly it turns to its walking direction (share of the remaining turn a second).
    float turnRate = 12.0f;
    /// The crouched controller's height, as a share of the standing one.
    float crouchHeightScale = 0.6f;

    /// The character's input (found on the same object when left out).
    engine::Ref<ShooterMeleeInput> input;
    /// Whose heading "forward" means: the player's camera (none: the character's own).
    engine::Ref<engine::Transform> cameraTransform;
    /// Follows the movement parameters (optional).
    engine::Ref<engine::Animator> animator;
    /// The drawn body: crouched, its height (scale and place over the feet) shrinks with the
    /// controller's (optional).
    engine::Ref<engine::Transform> body;
    /// Parts carried at a height on the body (the rig, a glow): crouched, they come down with it.
    std::vector<engine::Ref<engine::Transform>> crouchLowered;

    // State, for animators, dumps and tests.
    bool isGrounded = false;
    bool isMoving = false;
    bool isRunning = false;
    bool isCrouching = false;
    bool isSliding = false;
    /// Metres a second it moves over the ground (its animator's float "speed", when it has one).
    float speed = 0.0f;
    /// Vertical speed, positive up.
    float verticalSpeed = 0.0f;

    /// Seated in a vehicle: it neither falls nor collides nor moves of itself.
    void DisableGravityAndCollision();
    void EnableGravityAndCollision();
    bool gravityAndCollisionEnabled() const { return gravityAndCollision_; }
    /// The controller's height now as a share of its standing height (1 standing).
    float HeightScale() const { return isCrouching ? crouchHeightScale : 1.0f; }
    /// Whether the standing capsule would fit where the character is now.
    bool RoomToStand() const;

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<ThirdPersonController>& t);

  private:
    /// The walking direction from the move input and the camera's heading (length at most 1).
    engine::Vector3 WalkDirection(const engine::Vector2& move) const;
    void FaceTowards(const engine::Vector3& direction, float deltaTime);
    /// Crouches or stands up (when there is room); false when standing was refused.
    bool SetCrouching(bool crouch);
    /// The controller, body and lowered parts at the height of the current pose.
    void ApplyHeight();
    void UpdateAnimator();

    engine::Ref<engine::CharacterController> controller_;
    bool gravityAndCollision_ = true;
    float slideLeft_ = 0.0f;
    engine::Vector3 slideDirection_{0.0f};
    // The standing pose, as the scene set it.
    float standingHeight_ = 0.0f;
    engine::Vector3 standingCenter_{0.0f};
    engine::Vector3 bodyPosition_{0.0f}, bodyScale_{1.0f};
    std::vector<engine::Vector3> loweredPositions_;
};

}  // namespace character
