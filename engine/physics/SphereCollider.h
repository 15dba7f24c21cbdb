#pragma once
/// A sphere collider of `radius` around `center`; scaled by the largest axis of the object's scale.

#include "engine/physics/Collider.h"

namespace engine {

template <class T>
class TypeBuilder;

class SphereCollider : public Collider {
  public:
    Shape shape() const override { return Shape::Sphere; }

    float radius() const { return radius_; }
    void SetRadius(float radius);

    static void Describe(TypeBuilder<SphereCollider>& t);

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
