/*
 * Places the camera around its target once a frame, then tilts the drawn picture for recoil and
 * hits. MoveCamera turns the look input into yaw and pitch, derives the position from them and
 * shortens it with Room where a wall is near. The two shot listeners only store the recoil and the
 * start and side of a jolt; Shake fades these and writes them to the camera's shake angles, so
 * they do not feed back into the orbit.
 */
#include "packages/character/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerSettings.h"
#include "packages/character/Damageable.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ThirdPersonController.h"

namespace character {

namespace {
/// The jolt's swings a second, and the recoil below which the view counts as at rest, degrees.
constexpr float kKickFrequency = 9.0f;
constexpr float kRestRecoil = 0.01f;
}  // namespace

void ThirdPersonCamera::OnEnable() {
    // The target is looked up at each shot, so it can change without a new subscription. Both
    // listeners capture this, which is why OnDisable has to remove them.
    firedListener_ = ShotsFired().AddListener([this](const FiredShot& shot) {
        const engine::Transform* followed = target.Get();
        if (!followed || shot.shooter != &followed->gameObject()) return;
        // Shots add up to the cap: with maxRecoil 6, a 1.2 degree shot on top of 5.5 gives 6, not
        // 6.7. A negative recoil adds nothing.
        recoil = std::min(maxRecoil, recoil + std::max(shot.recoil, 0.0f));
    });
    landedListener_ = ShotsLanded().AddListener([this](const LandedShot& shot) {
        const engine::Transform* followed = target.Get();
        if (!followed || shot.victim != &followed->gameObject() || !shot.shooter) return;
        // A new hit restarts the jolt at full strength instead of adding to the running one.
        kickStartedAt_ = engine::Time::time();
        // The picture swings away from the side the shot came from.
        const engine::Vector3 toShooter =
            shot.shooter->transform().position() - transform().position();
        kickSide_ = glm::dot(toShooter, transform().right()) > 0.0f ? -1.0f : 1.0f;
    });
}

void ThirdPersonCamera::OnDisable() {
    ShotsFired().RemoveListener(firedListener_);
    ShotsLanded().RemoveListener(landedListener_);
    recoil = 0.0f;
    kick = 0.0f;
    kickStartedAt_ = -1.0f;
    if (auto* camera = GetComponent<engine::Camera>()) camera->shakeAngles = engine::Vector3(0.0f);
}

void ThirdPersonCamera::LateUpdate() {
    MoveCamera();
    Shake();
}

void ThirdPersonCamera::Shake() {
    const float now = engine::Time::time();
    // The exponential of the frame time makes the recovery independent of the frame rate. It does
    // not reach zero by itself, hence the cut-off below: from 6 degrees at a rate of 12, rest
    // comes after about 0.53 seconds.
    recoil *= std::exp(-recoilRecovery * engine::Time::deltaTime());
    if (recoil < kRestRecoil) recoil = 0.0f;
    engine::Vector3 jolt(0.0f);
    kick = 0.0f;
    if (kickStartedAt_ >= 0.0f) {
        const float since = now - kickStartedAt_;
        if (since < hitKickTime && hitKickTime > 0.0f) {
            // Fades in a straight line: a hitKick of 2.5 over 0.25 seconds is down to 1.25 after
            // 0.125 seconds.
            kick = hitKick * (1.0f - since / hitKickTime);
            const float phase = 2.0f * glm::pi<float>() * kKickFrequency * since;
            // The cosine puts the sideways swing at its widest at the moment of the hit. The
            // absolute sine starts at zero and tilts the picture one way only, the same way as the
            // recoil.
            jolt = engine::Vector3(-0.3f * kick * std::abs(std::sin(phase)),
                                   kickSide_ * kick * std::cos(phase),
                                   kickSide_ * 0.5f * kick * std::cos(phase));
        } else {
            kickStartedAt_ = -1.0f;
        }
    }
    if (auto* camera = GetComponent<engine::Camera>())
        camera->shakeAngles = engine::Vector3(-recoil, 0.0f, 0.0f) + jolt;
}

void ThirdPersonCamera::Start() {
    const engine::Vector3 euler = transform().eulerAngles();
    yaw = euler.y;
}

void ThirdPersonCamera::MoveCamera() {
    engine::Transform* followed = target.Get();
    if (!followed) return;

    // Look.
    ShooterMeleeInput* in = input.Get();
    engine::Vector2 look{0.0f, 0.0f};
    if (in) {
        look = in->Look();
    } else {
        look = {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")};
    }
    // The player's sensitivity scales both axes; invert Y turns the pitch the other way.
    const engine::PlayerSettings& settings = engine::PlayerSettingsOf(runtime());
    const float speed = lookSpeed * settings.lookSensitivity();
    const float pitchSign = settings.invertY() ? -1.0f : 1.0f;
    yaw += look.x * speed;
    // Positive pitch looks down, so an upward look is subtracted: from 10, a look of 5 at speed
    // 1.2 gives 4, or 16 when inverted. Frame time is left out because the look is already this
    // frame's movement.
    pitch = std::clamp(pitch - pitchSign * look.y * speed, minPitch, maxPitch);
    const engine::Quaternion rotation = engine::Euler(pitch, yaw, 0.0f);

    // Over the shoulder: first sideways from the pivot (the other shoulder when a wall leaves
    // too little room on this one), then back along the view, each short of walls.
    if (in && in->SwapShoulder()) SwapShoulder();
    const bool aiming = in && in->AimHeld();
    const float wantedShoulder = aiming ? aimShoulder : shoulder;
    const float wantedDistance = aiming ? aimDistance : distance;
    const auto* walker = followed->gameObject().GetComponent<ThirdPersonController>();
    const float heightScale = walker ? walker->HeightScale() : 1.0f;
    const engine::Vector3 pivot = followed->position() + engine::Vec3::up * (height * heightScale);
    const engine::Vector3 right = rotation * engine::Vector3(1.0f, 0.0f, 0.0f);
    engine::Vector3 side = rightShoulder ? right : -right;
    float sideways = Room(pivot, side, wantedShoulder);
    // Comparing with the smaller value keeps a wanted offset below minShoulder from counting as
    // blocked in open space. The switch holds for this frame only: rightShoulder is left alone, so
    // the view returns once the wall is gone.
    if (sideways < std::min(minShoulder, wantedShoulder)) {
        const float other = Room(pivot, -side, wantedShoulder);
        if (other > sideways) {
            side = -side;
            sideways = other;
        }
    }
    const engine::Vector3 shoulderPoint = pivot + side * sideways;
    const engine::Vector3 back = rotation * engine::Vector3(0.0f, 0.0f, -1.0f);
    transform().SetPosition(shoulderPoint + back * Room(shoulderPoint, back, wantedDistance));
    transform().SetRotation(rotation);

    // The ability in use keeps the character upright and facing the camera's heading.
    if (auto* ability = dynamic_cast<AbilityUse*>(tarvexActionMode.Get());
        ability && ability->IsUsingAbility()) {
        // The rotation has no roll, so y and w stand in the ratio of the yaw alone and dropping x
        // and z removes just the pitch. The pitch field is untouched and tilts the view again
        // after the ability.
        engine::Quaternion q = transform().rotation();
        q.x = 0.0f;
        q.z = 0.0f;
        transform().SetRotation(q);
        followed->SetRotation(transform().rotation());
    }
}

float ThirdPersonCamera::Room(const engine::Vector3& from, const engine::Vector3& direction,
                              float wanted) const {
    if (wanted <= 0.0f) return 0.0f;
    engine::RaycastHit hit;
    // The ray runs wallOffset past the wanted point, so a wall just behind it counts too. With
    // wanted 3.2 and an offset of 0.2, a wall at 3.3 allows 3.1, and one at 0.1 allows 0 rather
    // than a negative distance.
    if (engine::Physics::Raycast(from, direction, hit, wanted + wallOffset,
                                 static_cast<uint32_t>(collisionMask)))
        return std::clamp(hit.distance - wallOffset, 0.0f, wanted);
    return wanted;
}

void ThirdPersonCamera::Describe(engine::TypeBuilder<ThirdPersonCamera>& t) {
    t.Name("ThirdPersonCamera");
    t.Field("target", &ThirdPersonCamera::target);
    t.Field("tarvexActionMode", &ThirdPersonCamera::tarvexActionMode);
    t.Field("input", &ThirdPersonCamera::input);
    t.Field("distance", &ThirdPersonCamera::distance);
    t.Field("height", &ThirdPersonCamera::height);
    t.Field("shoulder", &ThirdPersonCamera::shoulder);
    t.Field("aimDistance", &ThirdPersonCamera::aimDistance);
    t.Field("aimShoulder", &ThirdPersonCamera::aimShoulder);
    t.Field("minShoulder", &ThirdPersonCamera::minShoulder);
    t.Field("rightShoulder", &ThirdPersonCamera::rightShoulder);
    t.Field("lookSpeed", &ThirdPersonCamera::lookSpeed);
    t.Field("minPitch", &ThirdPersonCamera::minPitch);
    t.Field("maxPitch", &ThirdPersonCamera::maxPitch);
    t.Field("collisionMask", &ThirdPersonCamera::collisionMask);
    t.Field("wallOffset", &ThirdPersonCamera::wallOffset);
    t.Field("recoilRecovery", &ThirdPersonCamera::recoilRecovery);
    t.Field("maxRecoil", &ThirdPersonCamera::maxRecoil);
    t.Field("hitKick", &ThirdPersonCamera::hitKick);
    t.Field("hitKickTime", &ThirdPersonCamera::hitKickTime);
    t.Field("yaw", &ThirdPersonCamera::yaw);
    t.Field("pitch", &ThirdPersonCamera::pitch);
    t.Field("recoil", &ThirdPersonCamera::recoil);
    t.Field("kick", &ThirdPersonCamera::kick);
    t.Operation("MoveCamera", &ThirdPersonCamera::MoveCamera);
    t.Operation("SwapShoulder", &ThirdPersonCamera::SwapShoulder);
}

}  // namespace character
