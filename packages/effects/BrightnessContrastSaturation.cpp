/*
 * Ties the filter's three public floats to their field names, so that code working through the
 * type description can reach them.
 */
#include "packages/effects/BrightnessContrastSaturation.h"

namespace effects {

void BrightnessContrastSaturation::Describe(engine::TypeBuilder<BrightnessContrastSaturation>& t) {
    t.Name("BrightnessContrastSaturation");
    t.Field("brightness", &BrightnessContrastSaturation::brightness);
    t.Field("contrast", &BrightnessContrastSaturation::contrast);
    t.Field("saturation", &BrightnessContrastSaturation::saturation);
}

}  // namespace effects
