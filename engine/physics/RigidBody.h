#pragma once
/// A rigid body: the physics step moves its object (position and rotation) from forces, gravity
/// and contacts. The solid colliders on the same object are its shape. A kinematic body is moved
/// only by its transform, pushes dynamic bodies and is not pushed back.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class PhysicsWorld;
template <class T>
class TypeBuilder;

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

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<RigidBody>& t);

  private:
    friend class PhysicsWorld;

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    // Kept while out of the world; the world's body holds the live values.
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
