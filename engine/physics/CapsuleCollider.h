#pragma once
/// A capsule collider: `height` from end to end (caps included) along the local axis `direction`
/// (0 x, 1 y, 2 z), `radius` around it. A height below twice the radius makes a sphere.

#include "engine/physics/Collider.h"

namespace engine {

template <class T>
class TypeBuilder;

class CapsuleCollider : public Collider {
  public:
    Shape shape() const override { return Shape::Capsule; }

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    /// The local axis the capsule lies along: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void SetDirection(int direction);

    static void Describe(TypeBuilder<CapsuleCollider>& t);

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
