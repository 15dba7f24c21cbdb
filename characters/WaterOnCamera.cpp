/*
 * Describes WaterOnCamera under its own name with the base's effect fields.
 */
#include "characters/WaterOnCamera.h"

void WaterOnCamera::Describe(engine::TypeBuilder<WaterOnCamera>& t) {
    t.Name("WaterOnCamera");
    DescribeEffects(t);
}
