#pragma once
/// A candidate circle for the zone, placed by the level designer: its centre is the object's
/// world position.

#include "engine/Engine.h"

namespace Cirvane {

/// A marker for one candidate circle of the zone (Zone's FirstZoneCircle / LastZoneCircle).
class ZoneCircle : public engine::Component {
  public:
    /// Radius of the circle, in world units.
    float Radius = 0.0f;

    static void Describe(engine::TypeBuilder<ZoneCircle>& t);
};

}  // namespace Cirvane
