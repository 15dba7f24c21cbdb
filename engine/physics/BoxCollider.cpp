/*
 * Stores the box's size and exposes centre, size and trigger flag to scene data. The described
 * setters go through the Set methods, so a value from a scene reaches the physics world just as
 * one set in code does.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Codecs.h"

namespace engine {

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Name("BoxCollider");
    t.Property<Vector3>(
        "center", [](const BoxCollider& c) { return c.center(); },
        [](BoxCollider& c, Vector3 v) { c.SetCenter(v); });
    t.Property<Vector3>(
        "size", [](const BoxCollider& c) { return c.size(); },
        [](BoxCollider& c, Vector3 v) { c.SetSize(v); });
    t.Property<bool>(
        "isTrigger", [](const BoxCollider& c) { return c.isTrigger(); },
        [](BoxCollider& c, bool v) { c.SetIsTrigger(v); });
}

}  // namespace engine
