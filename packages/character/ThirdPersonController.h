#pragma once
/// The third-person controller: moves the character on its CharacterController from the move
/// input, relative to the camera's heading; walks, runs while the run input is held, crouches
/// (a toggle), slides (a short dash along the ground out of a run), jumps and falls under its own
/// gravity, and turns to the direction it walks in (to the camera's heading while aiming or
/// firing). Animator parameters follow it: "isMoving", "isGrounded", "isRunning", "isCrouching",
/// "isSliding" (those the animator has).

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

    /// The character's input (found on the same object when left out).
    engine::Ref<ShooterMeleeInput> input;
    /// Whose heading "forward" means: the player's camera (none: the character's own).
    engine::Ref<engine::Transform> cameraTransform;
    /// Follows the movement parameters (optional).
    engine::Ref<engine::Animator> animator;

    // State, for animators, dumps and tests.
    bool isGrounded = false;
    bool isMoving = false;
    bool isRunning = false;
    bool isCrouching = false;
    bool isSliding = false;
    /// Vertical speed, positive up.
    float verticalSpeed = 0.0f;

    /// Seated in a vehicle: it neither falls nor collides nor moves of itself.
    void DisableGravityAndCollision();
    void EnableGravityAndCollision();
    bool gravityAndCollisionEnabled() const { return gravityAndCollision_; }

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<ThirdPersonController>& t);

  private:
    /// The walking direction from the move input and the camera's heading (length at most 1).
    engine::Vector3 WalkDirection(const engine::Vector2& move) const;
    void FaceTowards(const engine::Vector3& direction, float deltaTime);
    void UpdateAnimator();

    engine::Ref<engine::CharacterController> controller_;
    bool gravityAndCollision_ = true;
    float slideLeft_ = 0.0f;
    engine::Vector3 slideDirection_{0.0f};
};

}  // namespace character
