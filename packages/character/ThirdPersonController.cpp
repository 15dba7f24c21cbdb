#include "packages/character/ThirdPersonController.h"

#include <glm/geometric.hpp>

#include "engine/media/Animator.h"
#include "engine/physics/CharacterController.h"
#include "packages/character/ShooterMeleeInput.h"

namespace character {

namespace {
/// Move inputs shorter than this count as standing still.
constexpr float kMoveDeadZone = 0.05f;
/// While on the ground the character is pressed down a little, so that it stays grounded on
/// slopes and steps.
constexpr float kGroundedPush = 2.0f;

engine::Vector3 Flat(engine::Vector3 v) {
    v.y = 0.0f;
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : engine::Vector3(0.0f);
}

bool HasParameter(const engine::Animator& animator, std::string_view name) {
    for (const auto& p : animator.parameters()) {
        if (p.name == name) return true;
    }
    return false;
}
}  // namespace

void ThirdPersonController::Awake() {
    controller_ = GetComponent<engine::CharacterController>();
    if (!input) input = GetComponent<ShooterMeleeInput>();
}

void ThirdPersonController::DisableGravityAndCollision() {
    gravityAndCollision_ = false;
    verticalSpeed = 0.0f;
    isSliding = false;
    slideLeft_ = 0.0f;
    if (controller_) controller_->SetDetectCollisions(false);
}

void ThirdPersonController::EnableGravityAndCollision() {
    gravityAndCollision_ = true;
    if (controller_) controller_->SetDetectCollisions(true);
}

engine::Vector3 ThirdPersonController::WalkDirection(const engine::Vector2& move) const {
    const engine::Transform& heading = cameraTransform ? *cameraTransform : transform();
    engine::Vector3 forward = Flat(heading.forward());
    engine::Vector3 right = Flat(heading.right());
    if (forward == engine::Vector3(0.0f)) forward = Flat(transform().forward());
    if (right == engine::Vector3(0.0f)) right = glm::cross(engine::Vec3::up, forward);
    engine::Vector3 direction = right * move.x + forward * move.y;
    const float length = glm::length(direction);
    return length > 1.0f ? direction / length : direction;
}

void ThirdPersonController::FaceTowards(const engine::Vector3& direction, float deltaTime) {
    const engine::Vector3 flat = Flat(direction);
    if (flat == engine::Vector3(0.0f)) return;
    transform().SetRotation(engine::Slerp(transform().rotation(), engine::LookRotation(flat),
                                          engine::Clamp01(turnRate * deltaTime)));
}

void ThirdPersonController::Update() {
    const float dt = engine::Time::deltaTime();
    engine::CharacterController& body = *controller_;
    ShooterMeleeInput* in = input.Get();
    if (!gravityAndCollision_) {
        // Seated: the seat carries the character.
        isMoving = isRunning = isSliding = false;
        UpdateAnimator();
        return;
    }

    const engine::Vector2 move = in ? in->Move() : engine::Vector2(0.0f);
    const engine::Vector3 direction = WalkDirection(move);
    isMoving = glm::length(move) > kMoveDeadZone;
    isRunning = isMoving && !isCrouching && in && in->RunHeld();
    if (in && in->Crouch()) isCrouching = !isCrouching;

    // A slide starts from a run on the ground and keeps its direction to the end.
    if (in && in->Slide() && isRunning && isGrounded && !isSliding) {
        isSliding = true;
        slideLeft_ = slideTime;
        slideDirection_ = Flat(direction);
    }
    engine::Vector3 horizontal;
    if (isSliding) {
        horizontal = slideDirection_ * slideSpeed;
        slideLeft_ -= dt;
        if (slideLeft_ <= 0.0f) isSliding = false;
    } else {
        const float speed = isCrouching ? crouchSpeed : isRunning ? runSpeed : walkSpeed;
        horizontal = direction * speed;
    }

    if (isGrounded && in && in->Jump() && !isSliding) {
        verticalSpeed = jumpSpeed;
        isCrouching = false;
    }
    verticalSpeed -= gravity * dt;

    const uint32_t flags = body.Move((horizontal + engine::Vec3::up * verticalSpeed) * dt);
    isGrounded = body.isGrounded();
    if (isGrounded && verticalSpeed < 0.0f) verticalSpeed = -kGroundedPush;
    if ((flags & engine::kCollisionAbove) && verticalSpeed > 0.0f) verticalSpeed = 0.0f;

    const bool combat = in && (in->AimHeld() || in->FireHeld());
    if (combat && cameraTransform) {
        FaceTowards(cameraTransform->forward(), dt);
    } else if (isSliding) {
        FaceTowards(slideDirection_, dt);
    } else if (isMoving) {
        FaceTowards(direction, dt);
    }
    UpdateAnimator();
}

void ThirdPersonController::UpdateAnimator() {
    engine::Animator* a = animator.Get();
    if (!a) return;
    const std::pair<const char*, bool> values[] = {{"isMoving", isMoving},
                                                   {"isGrounded", isGrounded},
                                                   {"isRunning", isRunning},
                                                   {"isCrouching", isCrouching},
                                                   {"isSliding", isSliding}};
    for (const auto& [name, value] : values) {
        if (HasParameter(*a, name) && a->GetBool(name) != value) a->SetBool(name, value);
    }
}

void ThirdPersonController::Describe(engine::TypeBuilder<ThirdPersonController>& t) {
    t.Name("ThirdPersonController");
    t.Field("walkSpeed", &ThirdPersonController::walkSpeed);
    t.Field("runSpeed", &ThirdPersonController::runSpeed);
    t.Field("crouchSpeed", &ThirdPersonController::crouchSpeed);
    t.Field("slideSpeed", &ThirdPersonController::slideSpeed);
    t.Field("slideTime", &ThirdPersonController::slideTime);
    t.Field("jumpSpeed", &ThirdPersonController::jumpSpeed);
    t.Field("gravity", &ThirdPersonController::gravity);
    t.Field("turnRate", &ThirdPersonController::turnRate);
    t.Field("input", &ThirdPersonController::input);
    t.Field("cameraTransform", &ThirdPersonController::cameraTransform);
    t.Field("animator", &ThirdPersonController::animator);
    t.Field("isGrounded", &ThirdPersonController::isGrounded);
    t.Field("isMoving", &ThirdPersonController::isMoving);
    t.Field("isRunning", &ThirdPersonController::isRunning);
    t.Field("isCrouching", &ThirdPersonController::isCrouching);
    t.Field("isSliding", &ThirdPersonController::isSliding);
    t.Field("verticalSpeed", &ThirdPersonController::verticalSpeed);
    t.Operation("DisableGravityAndCollision", &ThirdPersonController::DisableGravityAndCollision);
    t.Operation("EnableGravityAndCollision", &ThirdPersonController::EnableGravityAndCollision);
}

}  // namespace character
