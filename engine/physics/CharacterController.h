#pragma once
/// A character controller: an upright capsule moved only by Move, which slides along whatever
/// solid collider it meets instead of passing through, walks up steps no higher than its step
/// offset, and pushes the dynamic bodies it walks into (they move at least as fast as it does
/// along the push). Trigger volumes see it like a body.

#include <algorithm>
#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Where the last Move touched something.
enum CollisionFlags : uint32_t {
    kCollisionNone = 0,
    kCollisionSides = 1u << 0,
    kCollisionAbove = 1u << 1,
    kCollisionBelow = 1u << 2,
};

class CharacterController : public Collider {
  public:
    Shape shape() const override { return Shape::Controller; }

    float radius() const { return radius_; }
    void SetRadius(float radius);
    /// From end to end, caps included.
    float height() const { return height_; }
    void SetHeight(float height);
    /// Ground steeper than this (degrees) counts as a wall.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    /// The highest step or kerb (world units) that a move walks up onto instead of stopping.
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset) { stepOffset_ = std::max(0.0f, offset); }

    /// Moves by `motion` (world space), sliding along solid colliders; returns where it touched.
    /// With collisions off it moves the whole way through everything.
    uint32_t Move(const Vector3& motion);
    /// Whether it stood on walkable ground after the last Move.
    bool isGrounded() const { return isGrounded_; }
    uint32_t collisionFlags() const { return collisionFlags_; }

    /// With gravity on, every physics step it falls (accelerating until it lands).
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    /// With collisions off it passes through everything and bodies pass through it; trigger
    /// volumes still see it.
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detectCollisions);

    static void Describe(TypeBuilder<CharacterController>& t);

  private:
    friend class PhysicsWorld;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    bool useGravity_ = false;
    bool detectCollisions_ = true;
    bool isGrounded_ = false;
    uint32_t collisionFlags_ = kCollisionNone;
    float fallSpeed_ = 0.0f;  // downward speed under gravity, reset on landing
};

}  // namespace engine
