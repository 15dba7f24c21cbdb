/*
 * Fits its object to the zone's upcoming circle whenever UpdateZone runs; with no zone, it keeps
 * its last place and size.
 */
#include "zone/NextSafeZoneVisualizer.h"

namespace Cirvane {

void NextSafeZoneVisualizer::UpdateZone(Zone::Timer& /*timer*/) {
    Zone* zone = Singleton<Zone>::Instance();
    if (!zone) return;
    const Zone::ZoneCircleBase& circle = zone->NextSafeZone;
    transform().SetPosition(circle.Position);
    // A radius of 10 gives a scale of 20.
    const float diameter = circle.Radius * 2.0f;
    transform().SetLocalScale(engine::Vector3{diameter, diameter, diameter});
}

void NextSafeZoneVisualizer::Describe(engine::TypeBuilder<NextSafeZoneVisualizer>& t) {
    t.Name("Cirvane.NextSafeZoneVisualizer");
    t.Operation("UpdateZone", &NextSafeZoneVisualizer::UpdateZone);
}

}  // namespace Cirvane
