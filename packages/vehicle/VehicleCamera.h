#pragma once
/// The vehicle camera of the vehicle package, on the player's camera. While enabled with a
/// `target` it chases that car: `distance` behind and `height` above the `pivot` (the target's
/// object when none), turning after the car's heading at `followRate` (a share of the remaining
/// turn a second), looking at a point `lookAhead` metres ahead of the car; pulled in in front of
/// walls (`collisionMask`). The mouse, or a finger dragged on the right half of the screen,
/// orbits it about the pivot; let go, the orbit springs back behind the car at `springRate`.
/// Disabled or without a target, it leaves the camera alone.

#include "engine/Engine.h"
#include "engine/physics/LayerMask.h"

namespace vehicle {

class CarController;

class VehicleCamera : public engine::Component {
  public:
    /// The car chased; none leaves the camera be.
    engine::Ref<CarController> target;
    /// The object the camera works around.
    engine::Ref<engine::SceneObject> pivot;
    float distance = 6.5f;
    float height = 2.4f;
    /// Height of the point looked at over the pivot.
    float lookHeight = 1.0f;
    float lookAhead = 4.0f;
    float followRate = 4.0f;
    /// Degrees per unit of the mouse axes, and per pixel of a finger's drag.
    float lookSpeed = 10.0f;
    float dragSpeed = 0.3f;
    float springRate = 2.0f;
    /// What the camera does not pass through; kept `wallOffset` in front of it.
    engine::LayerMask collisionMask{engine::LayerMask::Of(0)};
    float wallOffset = 0.2f;

    // The chase, degrees: the heading followed, and the orbit away from it.
    float heading = 0.0f;
    float orbitYaw = 0.0f;
    float orbitPitch = 0.0f;

    void OnEnable() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<VehicleCamera>& t);

  private:
    /// Whether this frame's look input moved the orbit.
    bool Orbit();
    /// Set once the first frame with this target has placed the camera.
    engine::Ref<CarController> placedFor_;
};

}  // namespace vehicle
