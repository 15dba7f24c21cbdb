#pragma once
/// The zone's alarm: once in every wait, when the shrink is `WarningTime` seconds away (or at
/// once, in a wait shorter than that), it plays its source's clip. Its operation is a listener of
/// the zone's `WaitingForShrinking`.

#include "engine/Engine.h"
#include "zone/Zone.h"

namespace engine {
class AudioSource;
}

namespace Cirvane {

class ZoneWarning : public engine::Component {
  public:
    /// Plays its clip as a one-shot for each warning.
    engine::Ref<engine::AudioSource> WarningSound;
    /// Seconds before the shrink that the alarm sounds.
    float WarningTime = 5.0f;

    // State.
    /// Warnings sounded so far.
    int Warnings = 0;

    /// Sounds the alarm when the wait that `timer` counts down has come within `WarningTime` of
    /// its end and has not been warned of yet.
    void WarnBeforeShrink(Zone::Timer& timer);

    static void Describe(engine::TypeBuilder<ZoneWarning>& t);

  private:
    /// The end of the wait last warned of (none yet: -1).
    float _warnedFor = -1.0f;
};

}  // namespace Cirvane
