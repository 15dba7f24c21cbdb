/*
 * Lists the lens filter's three settings by name for code that reads the type description.
 */
#include "packages/effects/WaterDrops.h"

namespace effects {

void WaterDrops::Describe(engine::TypeBuilder<WaterDrops>& t) {
    t.Name("WaterDrops");
    t.Field("intensity", &WaterDrops::intensity);
    t.Field("speed", &WaterDrops::speed);
    t.Field("distortion", &WaterDrops::distortion);
}

}  // namespace effects
