#pragma once
/// The physics world of one runtime: the colliders, bodies and controllers that are enabled on
/// active objects, stepped in every physics step of the frame. Game code reaches it through the
/// components and `Physics`; it is public for the runtime, tests and benchmarks.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class CharacterController;
class Collider;
class RigidBody;
class Runtime;
class SceneObject;
class Wheel;

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of `runtime`, made on first use; it steps in the runtime's physics steps.
    static PhysicsWorld& Of(Runtime& runtime);

    /// One physics step: the simulation, then trigger exits and enters, then collision enters.
    void Step(float deltaTime);

    // Queries (see Physics).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance, uint32_t layerMask);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask);
    std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                          float radius, uint32_t layerMask);
    void SyncTransforms();
    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);

    // Called by the components.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(Wheel& wheel);
    void Remove(Wheel& wheel);
    /// A component's shape or body settings changed: rebuilt before the next step or query.
    void Changed(SceneObject& object);
    /// The project's collision matrix changed: every pair is filtered anew.
    void LayerMatrixChanged();
    Vector3 Velocity(const RigidBody& body);
    void SetVelocity(RigidBody& body, const Vector3& velocity);
    Vector3 AngularVelocity(const RigidBody& body);
    void SetAngularVelocity(RigidBody& body, const Vector3& angularVelocity);
    void AddForce(RigidBody& body, const Vector3& force, ForceMode mode);
    void AddForceAtPosition(RigidBody& body, const Vector3& force, const Vector3& position,
                            ForceMode mode);
    uint32_t Move(CharacterController& controller, const Vector3& motion);

    /// Colliders in the world (for tests and statistics).
    size_t colliderCount() const;
    /// Bodies driven on wheels, as the last step built them (for tests and statistics).
    size_t vehicleCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Runtime* runtime_ = nullptr;
};

}  // namespace engine
