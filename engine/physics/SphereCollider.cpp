/*
 * Stores the sphere's radius and exposes it with the inherited centre and trigger flag as named
 * properties.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Codecs.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    // The radius is stored before ShapeChanged so that whatever reacts to the call reads the new
    // size. No limit is applied here; the range is given only with the property.
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Name("SphereCollider");
    t.Property<Vector3>(
        "center", [](const SphereCollider& c) { return c.center(); },
        [](SphereCollider& c, Vector3 v) { c.SetCenter(v); });
    t.Property<float>(
        "radius", [](const SphereCollider& c) { return c.radius(); },
        [](SphereCollider& c, float v) { c.SetRadius(v); }, Range{0.0f, 1e06f});
    t.Property<bool>(
        "isTrigger", [](const SphereCollider& c) { return c.isTrigger(); },
        [](SphereCollider& c, bool v) { c.SetIsTrigger(v); });
}

}  // namespace engine
