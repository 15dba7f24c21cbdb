#pragma once
/// A rigid body: the physics step moves its object (position and rotation) from forces, gravity
/// and contacts. Its shape is made of the solid colliders on its object and on the objects below
/// it, down to the next body or character controller. A kinematic body is moved only by its
/// transform (a teleport) or by MovePosition / MoveRotation (a move through the step that pushes
/// and carries dynamic bodies), and is not pushed back.

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class PhysicsWorld;
template <class T>
class TypeBuilder;

/// How a body meets what lies in its way during a step.
enum class CollisionDetectionMode {
    /// Contacts where the body is at the end of each step: a fast body may pass through thin
    /// colliders.
    Discrete,
    /// Swept against everything in its way when it moves further than half its size in a step.
    Continuous,
};

class RigidBody : public Component {
  public:
    ~RigidBody() override;

    float mass() const { return mass_; }
    /// Masses below 1e-7 are raised to it.
    void SetMass(float mass);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool isKinematic);

    /// The linear velocity, read and written whole (metres per second).
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// The angular velocity in radians per second, world space.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);

    /// Adds a force to the centre of mass (continuous force by default). Ignored while the body
    /// is kinematic or out of the world.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    /// The centre of mass in the object's local space (scaled with it): where gravity and
    /// forces act and what the body turns about. The object's origin by default.
    const Vector3& centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const Vector3& centerOfMass);

    /// Adds a force at a world point: the force on the centre of mass and the torque about it,
    /// over the next physics step (ForceMode::Force) or at once (ForceMode::Impulse). Ignored
    /// while the body is kinematic or out of the world.
    void AddForceAtPosition(const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);

    CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    /// Moves the body to `position` (world space) in the next physics step. A kinematic body
    /// travels there through the step, pushing dynamic bodies in its way and carrying those
    /// resting on it; a dynamic body is placed there. Several calls before a step: the last
    /// counts. Out of the world, the object moves at once.
    void MovePosition(const Vector3& position);
    /// As MovePosition, for the rotation.
    void MoveRotation(const Quaternion& rotation);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<RigidBody>& t);

  private:
    friend class PhysicsWorld;

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Vector3 centerOfMass_{0.0f};
    CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
    // Moves asked for since the last step.
    std::optional<Vector3> movePosition_;
    std::optional<Quaternion> moveRotation_;
    // Kept while out of the world; the world's body holds the live values.
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
