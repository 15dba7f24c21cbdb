/*
 * Holds a capsule's radius, height and axis and describes them for scene data. Each setter stores
 * its value and then calls ShapeChanged, so the world rebuilds the shape before its next step or
 * query.
 */
#include "engine/physics/CapsuleCollider.h"

#include <stdexcept>

#include "engine/core/Codecs.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    // Checked before anything is stored, so a refused value leaves the old direction and shape in
    // place.
    if (direction < 0 || direction > 2) {
        throw std::invalid_argument("a capsule's direction is 0 (x), 1 (y) or 2 (z), not " +
                                    std::to_string(direction));
    }
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Name("CapsuleCollider");
    t.Property<Vector3>(
        "center", [](const CapsuleCollider& c) { return c.center(); },
        [](CapsuleCollider& c, Vector3 v) { c.SetCenter(v); });
    // The range belongs to the described property; SetRadius and SetHeight store what they are
    // given.
    t.Property<float>(
        "radius", [](const CapsuleCollider& c) { return c.radius(); },
        [](CapsuleCollider& c, float v) { c.SetRadius(v); }, Range{0.0f, 1e06f});
    t.Property<float>(
        "height", [](const CapsuleCollider& c) { return c.height(); },
        [](CapsuleCollider& c, float v) { c.SetHeight(v); }, Range{0.0f, 1e06f});
    t.Property<int>(
        "direction", [](const CapsuleCollider& c) { return c.direction(); },
        [](CapsuleCollider& c, int v) { c.SetDirection(v); });
    t.Property<bool>(
        "isTrigger", [](const CapsuleCollider& c) { return c.isTrigger(); },
        [](CapsuleCollider& c, bool v) { c.SetIsTrigger(v); });
}

}  // namespace engine
