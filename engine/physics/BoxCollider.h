#pragma once
/// A box collider: `size` along the object's local axes, around `center`.

#include "engine/physics/Collider.h"

namespace engine {

template <class T>
class TypeBuilder;

class BoxCollider : public Collider {
  public:
    Shape shape() const override { return Shape::Box; }

    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& size);

    static void Describe(TypeBuilder<BoxCollider>& t);

  private:
    Vector3 size_{1.0f};
};

}  // namespace engine
