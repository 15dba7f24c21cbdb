/*
 * Registers the plane's centre and trigger flag under their property names, going through
 * accessors that PlaneCollider inherits, since it adds no state of its own.
 */
#include "engine/physics/PlaneCollider.h"

#include "engine/core/Codecs.h"

namespace engine {

void PlaneCollider::Describe(TypeBuilder<PlaneCollider>& t) {
    t.Name("PlaneCollider");
    t.Property<Vector3>(
        "center", [](const PlaneCollider& c) { return c.center(); },
        [](PlaneCollider& c, Vector3 v) { c.SetCenter(v); });
    t.Property<bool>(
        "isTrigger", [](const PlaneCollider& c) { return c.isTrigger(); },
        [](PlaneCollider& c, bool v) { c.SetIsTrigger(v); });
}

}  // namespace engine
