/*
 * Scales the turn by the step's delta time, so the rate doesn't depend on step length.
 */
#include "characters/AirConFan.h"

void AirConFan::FixedUpdate() {
    transform().Rotate(engine::Vec3::forward, speed * engine::Time::deltaTime(),
                       engine::Space::Self);
}

void AirConFan::Describe(engine::TypeBuilder<AirConFan>& t) {
    t.Name("AirConFan");
    t.Field("speed", &AirConFan::speed);
}
