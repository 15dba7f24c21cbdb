/*
 * Moves the character once a frame from its input, through the engine's CharacterController.
 * Update turns the move input into a direction relative to the camera, lets crouch, run, slide and
 * jump change the speeds, and makes a single Move. Only then does it read back whether the
 * character is on the ground, so a jump or slide goes by the previous frame's result. Facing and
 * the animator follow from that state. Crouching rescales the standing measurements that Awake
 * took, and while gravity and collision are off the character is not moved here at all.
 */
#include "packages/character/ThirdPersonController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/media/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "packages/character/ShooterMeleeInput.h"

namespace character {

namespace {
/// Move inputs shorter than this count as standing still.
constexpr float kMoveDeadZone = 0.05f;
/// While on the ground the character is pressed down a little, so that it stays grounded on
/// slopes and steps.
constexpr float kGroundedPush = 2.0f;

// Callers compare the result with an exact zero to learn that a vector had no usable horizontal
// part.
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
    if (engine::CharacterController* c = controller_.Get()) {
        // These values count as the standing pose and must be stored before ApplyHeight first
        // runs. Later height changes scale these originals anew, so repeated crouching does not
        // drift.
        standingHeight_ = c->height();
        standingCenter_ = c->center();
    }
    if (engine::Transform* b = body.Get()) {
        bodyPosition_ = b->localPosition();
        bodyScale_ = b->localScale();
    }
    loweredPositions_.clear();
    // A missing part still gets an entry, which keeps the two lists matched by index.
    for (const auto& part : crouchLowered)
        loweredPositions_.push_back(part ? part->localPosition() : engine::Vector3(0.0f));
    if (isCrouching) ApplyHeight();
}

bool ThirdPersonController::RoomToStand() const {
    const engine::CharacterController* c = controller_.Get();
    if (!c) return true;
    // The part of the standing capsule above the crouched one, a little narrower than the
    // controller so that walls it brushes against do not count.
    constexpr float kSkin = 0.05f;
    const float radius = std::max(0.01f, c->radius() - kSkin);
    const engine::Vector3 feet =
        transform().position() + standingCenter_ - engine::Vec3::up * (standingHeight_ * 0.5f);
    // For a standing height of 1.8, a radius of 0.3 and a scale of 0.6, the test spheres have
    // radius 0.25 and centres 0.83 and 1.55 above the feet. Their tops are then at 1.08, the
    // crouched height, and at 1.8, the standing one.
    const engine::Vector3 low =
        feet + engine::Vec3::up * (standingHeight_ * crouchHeightScale - radius);
    const engine::Vector3 high = feet + engine::Vec3::up * (standingHeight_ - radius);
    const int layer = gameObject().layer();
    for (engine::Collider* other : engine::Physics::OverlapCapsule(low, high, radius)) {
        // The character's own capsule reaches into the tested space, and neither triggers nor
        // layers it ignores can keep it from standing.
        if (other == c || other->isTrigger()) continue;
        if (engine::Physics::GetIgnoreLayerCollision(layer, other->gameObject().layer())) continue;
        return false;
    }
    return true;
}

// False means only that standing up was blocked, with nothing changed; asking for the pose already
// held succeeds.
bool ThirdPersonController::SetCrouching(bool crouch) {
    if (crouch == isCrouching) return true;
    if (!crouch && !RoomToStand()) return false;
    isCrouching = crouch;
    ApplyHeight();
    return true;
}

void ThirdPersonController::ApplyHeight() {
    const float scale = HeightScale();
    if (engine::CharacterController* c = controller_.Get()) {
        // The feet stay where they are.
        const float feet = standingCenter_.y - standingHeight_ * 0.5f;
        // A standing height of 1.8 centred at 0.9 becomes, at a scale of 0.6, a height of 1.08
        // centred at 0.54, with the feet at 0 both times.
        c->SetHeight(standingHeight_ * scale);
        c->SetCenter({standingCenter_.x, feet + standingHeight_ * scale * 0.5f, standingCenter_.z});
    }
    if (engine::Transform* b = body.Get()) {
        b->SetLocalPosition({bodyPosition_.x, bodyPosition_.y * scale, bodyPosition_.z});
        b->SetLocalScale({bodyScale_.x, bodyScale_.y * scale, bodyScale_.z});
    }
    for (size_t i = 0; i < crouchLowered.size() && i < loweredPositions_.size(); ++i) {
        if (engine::Transform* part = crouchLowered[i].Get()) {
            const engine::Vector3& p = loweredPositions_[i];
            part->SetLocalPosition({p.x, p.y * scale, p.z});
        }
    }
}

void ThirdPersonController::DisableGravityAndCollision() {
    gravityAndCollision_ = false;
    // The fall and the slide are cleared so that neither resumes when gravity is switched on
    // again.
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
    // A camera looking straight up or down has no horizontal forward, so the character's own
    // heading stands in.
    if (forward == engine::Vector3(0.0f)) forward = Flat(transform().forward());
    if (right == engine::Vector3(0.0f)) right = glm::cross(engine::Vec3::up, forward);
    engine::Vector3 direction = right * move.x + forward * move.y;
    const float length = glm::length(direction);
    return length > 1.0f ? direction / length : direction;
}

void ThirdPersonController::FaceTowards(const engine::Vector3& direction, float deltaTime) {
    const engine::Vector3 flat = Flat(direction);
    if (flat == engine::Vector3(0.0f)) return;
    // Turns by a share of the angle that remains: at a turnRate of 10 and a frame of 0.02 seconds,
    // 90 degrees become 72. The clamp to 1 keeps a long frame from overshooting.
    transform().SetRotation(engine::Slerp(transform().rotation(), engine::LookRotation(flat),
                                          engine::Clamp01(turnRate * deltaTime)));
}

void ThirdPersonController::Update() {
    const float dt = engine::Time::deltaTime();
    // In this method body is the controller and hides the model transform of the same name. Awake
    // must have found a controller by now.
    engine::CharacterController& body = *controller_;
    ShooterMeleeInput* in = input.Get();
    if (!gravityAndCollision_) {
        // Seated: the seat carries the character.
        isMoving = isRunning = isSliding = false;
        speed = 0.0f;
        UpdateAnimator();
        return;
    }

    const engine::Vector2 move = in ? in->Move() : engine::Vector2(0.0f);
    const engine::Vector3 direction = WalkDirection(move);
    isMoving = glm::length(move) > kMoveDeadZone;
    // Crouch is settled before running, so a press that crouches also rules out a run, and with it
    // the start of a slide, in the same frame.
    if (in && in->Crouch()) SetCrouching(!isCrouching);
    isRunning = isMoving && !isCrouching && in && in->RunHeld();

    // A slide starts from a run on the ground and keeps its direction to the end.
    if (in && in->Slide() && isRunning && isGrounded && !isSliding) {
        isSliding = true;
        slideLeft_ = slideTime;
        slideDirection_ = Flat(direction);
    }
    engine::Vector3 horizontal;
    if (isSliding) {
        horizontal = slideDirection_ * slideSpeed;
        // The time is counted down after the speed is chosen, so the frame in which it runs out
        // still moves at slide speed.
        slideLeft_ -= dt;
        if (slideLeft_ <= 0.0f) isSliding = false;
    } else {
        const float speed = isCrouching ? crouchSpeed : isRunning ? runSpeed : walkSpeed;
        horizontal = direction * speed;
    }

    if (isGrounded && in && in->Jump() && !isSliding) {
        verticalSpeed = jumpSpeed;
        SetCrouching(false);  // under a low ceiling it jumps crouched
    }
    verticalSpeed -= gravity * dt;

    // This is the speed asked for, not what walls let through.
    speed = glm::length(horizontal);
    const uint32_t flags = body.Move((horizontal + engine::Vec3::up * verticalSpeed) * dt);
    isGrounded = body.isGrounded();
    // Without this reset the fall speed would keep growing on the ground, and stepping off an edge
    // would begin at that speed. Only a downward speed is replaced, so a jump still reported as
    // grounded keeps rising.
    if (isGrounded && verticalSpeed < 0.0f) verticalSpeed = -kGroundedPush;
    // A bumped ceiling ends the rise at once; otherwise the character would hang there until
    // gravity had used up the speed.
    if ((flags & engine::kCollisionAbove) && verticalSpeed > 0.0f) verticalSpeed = 0.0f;

    // Aiming or firing, the gun points where the camera looks: the character faces the camera's
    // heading at once and strafes.
    const bool combat = in && (in->AimHeld() || in->FireHeld());
    // This case comes first, so aiming during a slide turns the character to the camera while the
    // slide keeps its own direction.
    if (const engine::Vector3 heading =
            cameraTransform ? Flat(cameraTransform->forward()) : engine::Vector3(0.0f);
        combat && heading != engine::Vector3(0.0f)) {
        transform().SetRotation(engine::LookRotation(heading));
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
        // Parameters the animator lacks are skipped, so one set of names serves animators with
        // fewer states, and a value is written only when it differs.
        if (HasParameter(*a, name) && a->GetBool(name) != value) a->SetBool(name, value);
    }
    if (HasParameter(*a, "speed") && a->GetFloat("speed") != speed) a->SetFloat("speed", speed);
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
    t.Field("crouchHeightScale", &ThirdPersonController::crouchHeightScale);
    t.Field("input", &ThirdPersonController::input);
    t.Field("cameraTransform", &ThirdPersonController::cameraTransform);
    t.Field("animator", &ThirdPersonController::animator);
    t.Field("body", &ThirdPersonController::body);
    t.Field("crouchLowered", &ThirdPersonController::crouchLowered);
    t.Field("isGrounded", &ThirdPersonController::isGrounded);
    t.Field("isMoving", &ThirdPersonController::isMoving);
    t.Field("speed", &ThirdPersonController::speed);
    t.Field("isRunning", &ThirdPersonController::isRunning);
    t.Field("isCrouching", &ThirdPersonController::isCrouching);
    t.Field("isSliding", &ThirdPersonController::isSliding);
    t.Field("verticalSpeed", &ThirdPersonController::verticalSpeed);
    t.Operation("DisableGravityAndCollision", &ThirdPersonController::DisableGravityAndCollision);
    t.Operation("EnableGravityAndCollision", &ThirdPersonController::EnableGravityAndCollision);
}

}  // namespace character
