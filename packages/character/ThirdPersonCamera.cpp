#include "packages/character/ThirdPersonCamera.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/physics/Physics.h"
#include "packages/character/Damageable.h"
#include "packages/character/ShooterMeleeInput.h"

namespace character {

namespace {
constexpr float kNearest = 0.3f;  // the camera never comes closer to the pivot than this
}

void ThirdPersonCamera::Start() {
    const engine::Vector3 euler = transform().eulerAngles();
    yaw = euler.y;
}

void ThirdPersonCamera::MoveCamera() {
    engine::Transform* followed = target.Get();
    if (!followed) return;

    // Look.
    engine::Vector2 look{0.0f, 0.0f};
    if (ShooterMeleeInput* in = input.Get()) {
        look = in->Look();
    } else {
        look = {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")};
    }
    yaw += look.x * lookSpeed;
    pitch = std::clamp(pitch - look.y * lookSpeed, minPitch, maxPitch);
    const engine::Quaternion rotation = engine::Euler(pitch, yaw, 0.0f);

    // Follow, pulled in in front of walls.
    const engine::Vector3 pivot = followed->position() + engine::Vec3::up * height;
    engine::Vector3 offset = rotation * engine::Vector3(shoulder, 0.0f, -distance);
    const float wanted = glm::length(offset);
    if (wanted > 1e-4f) {
        const engine::Vector3 direction = offset / wanted;
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(pivot, direction, hit, wanted + wallOffset,
                                     static_cast<uint32_t>(collisionMask))) {
            offset = direction * std::max(kNearest, hit.distance - wallOffset);
        }
    }
    transform().SetPosition(pivot + offset);
    transform().SetRotation(rotation);

    // The ability in use keeps the character upright and facing the camera's heading.
    if (auto* ability = dynamic_cast<AbilityUse*>(tarvexActionMode.Get());
        ability && ability->IsUsingAbility()) {
        engine::Quaternion q = transform().rotation();
        q.x = 0.0f;
        q.z = 0.0f;
        transform().SetRotation(q);
        followed->SetRotation(transform().rotation());
    }
}

void ThirdPersonCamera::Describe(engine::TypeBuilder<ThirdPersonCamera>& t) {
    t.Name("ThirdPersonCamera");
    t.Field("target", &ThirdPersonCamera::target);
    t.Field("tarvexActionMode", &ThirdPersonCamera::tarvexActionMode);
    t.Field("input", &ThirdPersonCamera::input);
    t.Field("distance", &ThirdPersonCamera::distance);
    t.Field("height", &ThirdPersonCamera::height);
    t.Field("shoulder", &ThirdPersonCamera::shoulder);
    t.Field("lookSpeed", &ThirdPersonCamera::lookSpeed);
    t.Field("minPitch", &ThirdPersonCamera::minPitch);
    t.Field("maxPitch", &ThirdPersonCamera::maxPitch);
    t.Field("collisionMask", &ThirdPersonCamera::collisionMask);
    t.Field("wallOffset", &ThirdPersonCamera::wallOffset);
    t.Field("yaw", &ThirdPersonCamera::yaw);
    t.Field("pitch", &ThirdPersonCamera::pitch);
    t.Operation("MoveCamera", &ThirdPersonCamera::MoveCamera);
}

}  // namespace character
