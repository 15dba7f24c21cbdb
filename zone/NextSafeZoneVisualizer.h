#pragma once
/// Places its object on the circle the zone shrinks into next: centred on it, scaled to its
/// diameter on every axis (the model is expected to be one unit across at scale 1).

#include "engine/Engine.h"
#include "zone/Zone.h"

namespace Cirvane {

/// Shows the circle the zone shrinks into next; a listener of the zone's events.
class NextSafeZoneVisualizer : public engine::Component {
  public:
    /// Puts the object on the circle as the zone holds it now; the timer is not used.
    void UpdateZone(Zone::Timer& timer);

    static void Describe(engine::TypeBuilder<NextSafeZoneVisualizer>& t);
};

}  // namespace Cirvane
