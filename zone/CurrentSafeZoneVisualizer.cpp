/*
 * Fits its object to the zone's live circle whenever UpdateZone runs; with no zone, it keeps its
 * last place and size.
 */
#include "zone/CurrentSafeZoneVisualizer.h"

namespace Cirvane {

void CurrentSafeZoneVisualizer::UpdateZone(Zone::Timer& /*timer*/) {
    Zone* zone = Singleton<Zone>::Instance();
    if (!zone) return;
    const Zone::ZoneCircleBase& circle = zone->CurrentSafeZone;
    transform().SetPosition(circle.Position);
    // A radius of 25 gives a scale of 50.
    const float diameter = circle.Radius * 2.0f;
    transform().SetLocalScale(engine::Vector3{diameter, diameter, diameter});
}

void CurrentSafeZoneVisualizer::Describe(engine::TypeBuilder<CurrentSafeZoneVisualizer>& t) {
    t.Name("Cirvane.CurrentSafeZoneVisualizer");
    t.Operation("UpdateZone", &CurrentSafeZoneVisualizer::UpdateZone);
}

}  // namespace Cirvane
