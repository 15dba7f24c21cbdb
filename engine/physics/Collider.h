#pragma once
/// The base of every collider: a shape in its object's local space that follows the object's
/// placement (scale included). Its layer is the object's layer and its tag the object's tag.
/// A collider takes part in physics while it is enabled on an active object.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
class RigidBody;

namespace detail {
struct PhysicsObject;
}

class Collider : public Component {
  public:
    enum class Shape { Box, Sphere, Capsule, Plane, Mesh, Controller };

    ~Collider() override;

    virtual Shape shape() const = 0;

    /// The shape's centre in the object's local space.
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& center);
    /// A trigger reports overlaps (OnTriggerEnter / Exit) and never blocks anything.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);

    /// The rigid body whose shape this collider is part of: the one on its object, or the
    /// nearest above it before any character controller; nullptr for a static collider.
    RigidBody* attachedRigidbody() const;
    /// Whether the physics world holds it now (enabled on an active object).
    bool inWorld() const { return world_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

  protected:
    /// Shape parameters changed: the world rebuilds the shape before its next step or query.
    void ShapeChanged();

    Vector3 center_{0.0f};
    bool isTrigger_ = false;

  private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    uint64_t serial_ = 0;  // enabling order, the order of queries and callbacks
};

}  // namespace engine
