#pragma once
/// Level ground: an endless plane through `center` whose solid side lies below the object's
/// local up. It never moves with a body; put it on static objects.

#include "engine/physics/Collider.h"

namespace engine {

template <class T>
class TypeBuilder;

class PlaneCollider : public Collider {
  public:
    Shape shape() const override { return Shape::Plane; }

    static void Describe(TypeBuilder<PlaneCollider>& t);
};

}  // namespace engine
