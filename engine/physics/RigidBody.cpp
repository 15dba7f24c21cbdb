/*
 * Holds a body's settings and passes changes, forces and velocities on to the physics world while
 * the body is in one. The switch between the two states is `world_`: null means out of the world,
 * and nothing here assigns it, so that is left to PhysicsWorld, a friend. Shape and mass settings
 * are stored first and then reported through Changed, while moves are only queued in optionals for
 * the next step.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
constexpr float kLeastMass = 1e-7f;
}

// Covers a body destroyed while still in the world, which would otherwise be left holding a
// dangling reference. After an OnDisable that cleared `world_`, this does nothing.
RigidBody::~RigidBody() {
    if (world_) world_->Remove(*this);
}

void RigidBody::SetMass(float mass) {
    // Keeps the stored mass above zero: SetMass(0) stores 1e-7. Unlike the other setters there is
    // no test for an equal value, so each call in the world reports a change.
    mass_ = std::max(mass, kLeastMass);
    if (world_) world_->Changed(gameObject());
}

void RigidBody::SetUseGravity(bool useGravity) {
    // Setting the same value again returns early, which spares the world a needless rebuild of the
    // body.
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    if (world_) world_->Changed(gameObject());
}

void RigidBody::SetIsKinematic(bool isKinematic) {
    if (isKinematic_ == isKinematic) return;
    isKinematic_ = isKinematic;
    if (world_) world_->Changed(gameObject());
}

Vector3 RigidBody::velocity() const {
    // In the world the live value comes from the simulated body. `velocity_` is not refreshed by
    // SetVelocity there, so reading the field directly could give an old value.
    return world_ ? world_->Velocity(*this) : velocity_;
}

void RigidBody::SetVelocity(const Vector3& velocity) {
    if (world_) {
        world_->SetVelocity(*this, velocity);
    } else {
        velocity_ = velocity;
    }
}

Vector3 RigidBody::angularVelocity() const {
    return world_ ? world_->AngularVelocity(*this) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vector3& angularVelocity) {
    if (world_) {
        world_->SetAngularVelocity(*this, angularVelocity);
    } else {
        angularVelocity_ = angularVelocity;
    }
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
    if (world_) world_->AddForce(*this, force, mode);
}

void RigidBody::SetCenterOfMass(const Vector3& centerOfMass) {
    if (centerOfMass_ == centerOfMass) return;
    centerOfMass_ = centerOfMass;
    if (world_) world_->Changed(gameObject());
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (world_) world_->AddForceAtPosition(*this, force, position, mode);
}

void RigidBody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    if (collisionDetectionMode_ == mode) return;
    collisionDetectionMode_ = mode;
    if (world_) world_->Changed(gameObject());
}

void RigidBody::MovePosition(const Vector3& position) {
    if (!world_) {
        transform().SetPosition(position);
        return;
    }
    // Only the target is kept, and the transform stays where it is until the step. A second call
    // before then overwrites the first: asking for x = 1 and then x = 3 leaves 3.
    movePosition_ = position;
}

void RigidBody::MoveRotation(const Quaternion& rotation) {
    if (!world_) {
        transform().SetRotation(rotation);
        return;
    }
    // The queued rotation is brought to unit length, so (2, 0, 0, 0) is stored as (1, 0, 0, 0).
    // The path out of the world hands the value to the transform as given.
    moveRotation_ = glm::normalize(rotation);
}

void RigidBody::OnEnable() {
    PhysicsWorld::Of(runtime()).Add(*this);
}

void RigidBody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Name("RigidBody");
    // The lower bound repeats kLeastMass, so the two must be changed together.
    t.Property<float>(
        "mass", [](const RigidBody& b) { return b.mass(); },
        [](RigidBody& b, float v) { b.SetMass(v); }, Range{1e-07f, 1e09f});
    t.Property<bool>(
        "useGravity", [](const RigidBody& b) { return b.useGravity(); },
        [](RigidBody& b, bool v) { b.SetUseGravity(v); });
    t.Property<bool>(
        "isKinematic", [](const RigidBody& b) { return b.isKinematic(); },
        [](RigidBody& b, bool v) { b.SetIsKinematic(v); });
    t.Property<Vector3>(
        "centerOfMass", [](const RigidBody& b) { return b.centerOfMass(); },
        [](RigidBody& b, Vector3 v) { b.SetCenterOfMass(v); });
    t.Property<Vector3>(
        "velocity", [](const RigidBody& b) { return b.velocity(); },
        [](RigidBody& b, Vector3 v) { b.SetVelocity(v); });
    t.Property<CollisionDetectionMode>(
        "collisionDetectionMode", [](const RigidBody& b) { return b.collisionDetectionMode(); },
        [](RigidBody& b, CollisionDetectionMode v) { b.SetCollisionDetectionMode(v); });
}

}  // namespace engine
