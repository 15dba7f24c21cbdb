/*
 * Passes its distance to the engine once, in Awake, so later changes to the field have no effect.
 */
#include "frontend/ShadowDistance.h"

#include "engine/quality/Quality.h"

void ShadowDistance::Awake() {
    engine::QualitySettings::SetShadowDistance(shadowDistance);
}

void ShadowDistance::Describe(engine::TypeBuilder<ShadowDistance>& t) {
    t.Name("ShadowDistance");
    t.Field("shadowDistance", &ShadowDistance::shadowDistance);
}
