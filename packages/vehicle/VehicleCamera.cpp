#include "packages/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Screen.h"
#include "packages/vehicle/CarController.h"

namespace vehicle {

namespace {
constexpr float kNearest = 0.5f;  // never closer to the pivot than this
constexpr float kMinPitch = -10.0f;
constexpr float kMaxPitch = 50.0f;
/// Colliders of the car itself that the wall ray passes before it finds a wall.
constexpr int kWallTries = 4;
constexpr float kPastOwnCollider = 0.01f;

/// The heading (degrees about up) of a direction on the ground plane.
float HeadingOf(const engine::Vector3& direction) {
    return std::atan2(direction.x, direction.z) * 57.2957795f;
}

/// The shortest signed turn from `from` to `to`, degrees.
float TurnBetween(float from, float to) {
    float turn = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return turn < -180.0f ? turn + 360.0f : turn;
}
}  // namespace

void VehicleCamera::OnEnable() {
    placedFor_ = nullptr;
}

bool VehicleCamera::Orbit() {
    float x = engine::Input::GetAxis("Mouse X") * lookSpeed;
    float y = engine::Input::GetAxis("Mouse Y") * lookSpeed;
    const float half = static_cast<float>(engine::Screen::width()) * 0.5f;
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        if (touch.position.x < half) continue;
        x += touch.deltaPosition.x * dragSpeed;
        y += touch.deltaPosition.y * dragSpeed;
    }
    if (x == 0.0f && y == 0.0f) return false;
    orbitYaw = std::fmod(orbitYaw + x, 360.0f);
    orbitPitch = std::clamp(orbitPitch - y, kMinPitch, kMaxPitch);
    return true;
}

void VehicleCamera::LateUpdate() {
    CarController* car = target.Get();
    if (!car) return;
    const engine::Transform& around = pivot ? pivot->transform() : car->transform();
    const float dt = engine::Time::deltaTime();

    // Follow the car's heading; the orbit springs back once let go.
    engine::Vector3 ahead = car->transform().forward();
    ahead.y = 0.0f;
    const float carHeading =
        glm::length(ahead) > 1e-4f ? HeadingOf(glm::normalize(ahead)) : heading;
    if (placedFor_.Get() != car) {
        placedFor_ = car;
        heading = carHeading;
        orbitYaw = 0.0f;
        orbitPitch = 0.0f;
    } else {
        heading += TurnBetween(heading, carHeading) * engine::Clamp01(followRate * dt);
    }
    if (!Orbit()) {
        const float back = engine::Clamp01(springRate * dt);
        orbitYaw -= TurnBetween(0.0f, orbitYaw) * back;
        orbitPitch -= orbitPitch * back;
    }

    // Behind and above the pivot, pulled in in front of walls.
    const engine::Vector3 centre = around.position() + engine::Vec3::up * lookHeight;
    const engine::Quaternion orbit = engine::Euler(orbitPitch, heading + orbitYaw, 0.0f);
    engine::Vector3 offset =
        orbit * engine::Vector3(0.0f, 0.0f, -distance) + engine::Vec3::up * (height - lookHeight);
    const float wanted = glm::length(offset);
    if (wanted > 1e-4f) {
        // The car's own body and roof are no wall: the ray goes on past them.
        const engine::Vector3 direction = offset / wanted;
        const engine::RigidBody* own = car->GetComponent<engine::RigidBody>();
        float from = 0.0f;
        engine::RaycastHit hit;
        for (int tries = 0; tries < kWallTries; ++tries) {
            if (!engine::Physics::Raycast(centre + direction * from, direction, hit,
                                          wanted + wallOffset - from,
                                          static_cast<uint32_t>(collisionMask)))
                break;
            if (own && hit.rigidbody() == own) {
                from += hit.distance + kPastOwnCollider;
                continue;
            }
            offset = direction * std::max(kNearest, from + hit.distance - wallOffset);
            break;
        }
    }
    const engine::Vector3 position = centre + offset;
    transform().SetPosition(position);

    // Look a little ahead of the car (ahead of where the orbit looks from).
    const engine::Vector3 lookAt =
        centre + engine::Euler(0.0f, heading + orbitYaw, 0.0f) * engine::Vector3(0, 0, lookAhead);
    const engine::Vector3 view = lookAt - position;
    if (glm::length(view) > 1e-4f) transform().SetRotation(engine::LookRotation(view));
}

void VehicleCamera::Describe(engine::TypeBuilder<VehicleCamera>& t) {
    t.Name("VehicleCamera");
    t.Field("target", &VehicleCamera::target);
    t.Field("pivot", &VehicleCamera::pivot);
    t.Field("distance", &VehicleCamera::distance);
    t.Field("height", &VehicleCamera::height);
    t.Field("lookHeight", &VehicleCamera::lookHeight);
    t.Field("lookAhead", &VehicleCamera::lookAhead);
    t.Field("followRate", &VehicleCamera::followRate);
    t.Field("lookSpeed", &VehicleCamera::lookSpeed);
    t.Field("dragSpeed", &VehicleCamera::dragSpeed);
    t.Field("springRate", &VehicleCamera::springRate);
    t.Field("collisionMask", &VehicleCamera::collisionMask);
    t.Field("wallOffset", &VehicleCamera::wallOffset);
    t.Field("heading", &VehicleCamera::heading);
    t.Field("orbitYaw", &VehicleCamera::orbitYaw);
    t.Field("orbitPitch", &VehicleCamera::orbitPitch);
}

}  // namespace vehicle
