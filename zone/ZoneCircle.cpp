/*
 * Registers a marker's radius alone, since Zone reads the centre from its transform.
 */
#include "zone/ZoneCircle.h"

namespace Cirvane {

void ZoneCircle::Describe(engine::TypeBuilder<ZoneCircle>& t) {
    t.Name("Cirvane.ZoneCircle");
    t.Field("Radius", &ZoneCircle::Radius);
}

}  // namespace Cirvane
