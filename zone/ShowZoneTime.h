#pragma once
/// The zone's countdown label: seconds until the next shrink, and seconds the shrink still lasts.

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "zone/Zone.h"

namespace Cirvane {

/// Writes the zone's countdown into a label; its operations are listeners of the zone's events.
class ShowZoneTime : public engine::Component {
  public:
    engine::Ref<engine::Text> TimeText;

    /// "ZONE SHRINKS IN: ", then the seconds left in bold red on the second line.
    void ShowWaitingTime(Zone::Timer& timer);
    /// "ZONE SHRINKING: " and the seconds left, both lines red.
    void ShowShrinkingTime(Zone::Timer& timer);
    /// Clears the label once the last shrink is over.
    void EndOfLastStep(Zone::Timer& timer);

    static void Describe(engine::TypeBuilder<ShowZoneTime>& t);
};

}  // namespace Cirvane
