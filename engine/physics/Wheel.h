#pragma once
/// A wheel of a vehicle: on a child object of a rigid body (the chassis), it casts its
/// suspension ray straight down the chassis from its object's position, holds the chassis up on
/// a spring and damper, and grips the ground forwards and sideways. Every wheel below a body
/// (down to the next body or controller) joins that body's vehicle. The wheel's ray meets the
/// colliders whose layers meet the wheel's object's layer in the project's collision matrix,
/// never triggers, never the chassis itself.
///
/// Inputs are read in every physics step: set them from a physics-step handler (or any time
/// before one). Read-backs are written after every step.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
template <class T>
class TypeBuilder;

class Wheel : public Component {
  public:
    // ---- set in the scene ----
    /// Metres.
    float radius = 0.35f;
    /// Kilograms; how quickly drive and brake torque spin the wheel while it is in the air.
    float mass = 20.0f;
    /// How far the wheel can travel up from full extension, metres. Hanging free it sits this far
    /// below its object's position.
    float suspensionTravel = 0.25f;
    /// Spring stiffness, newtons per metre of compression.
    float spring = 35000.0f;
    /// Damper, newton-seconds per metre.
    float damper = 4500.0f;
    /// Grip along the wheel's heading (drive and brake), as a share of the load on it.
    float forwardGrip = 1.0f;
    /// Grip across the wheel's heading, as a share of the load on it.
    float sideGrip = 1.0f;

    // ---- inputs, read every physics step ----
    /// Newton-metres; positive pushes forward.
    float driveTorque = 0.0f;
    /// Newton-metres, at least 0; slows the wheel's rolling towards a stop.
    float brakeTorque = 0.0f;
    /// Degrees about the chassis's up axis; positive turns right.
    float steerAngle = 0.0f;

    // ---- read back after every physics step ----
    /// Whether the suspension ray met the ground.
    bool isGrounded = false;
    /// Revolutions a minute; positive rolling forward.
    float rpm = 0.0f;
    /// 0 at full extension, 1 fully compressed.
    float compression = 0.0f;
    /// 0 while the tyre grips, towards 1 as it slides.
    float skid = 0.0f;
    /// The wheel's centre and rotation in the world (steer and roll included), for drawing.
    Vector3 worldPosition{0.0f};
    Quaternion worldRotation{1.0f, 0.0f, 0.0f, 0.0f};

    /// The wheel's centre and rotation in the world, as the last physics step left them.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const {
        position = worldPosition;
        rotation = worldRotation;
    }
    /// Whether a body's vehicle holds it now (enabled on an active object below a dynamic body).
    bool attached() const { return attached_; }

    ~Wheel() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Wheel>& t);

  private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    bool attached_ = false;
    /// Roll about the axle, radians, and its rate, radians a second.
    float spinAngle_ = 0.0f;
    float spinRate_ = 0.0f;
};

}  // namespace engine
