#include "zone/ZoneWarning.h"

#include "engine/media/AudioSource.h"

namespace Cirvane {

void ZoneWarning::WarnBeforeShrink(Zone::Timer& timer) {
    // Each wait has its own end time: that tells one wait from the next.
    if (timer.EndTime == _warnedFor || timer.EndTime - timer.CurrentTime > WarningTime) return;
    _warnedFor = timer.EndTime;
    ++Warnings;
    engine::AudioSource& sound = *WarningSound;
    sound.PlayOneShot(sound.clip);
}

void ZoneWarning::Describe(engine::TypeBuilder<ZoneWarning>& t) {
    t.Name("Cirvane.ZoneWarning");
    t.Field("WarningSound", &ZoneWarning::WarningSound);
    t.Field("WarningTime", &ZoneWarning::WarningTime);
    t.Field("Warnings", &ZoneWarning::Warnings);
    t.Field("_warnedFor", &ZoneWarning::_warnedFor);
    t.Operation("WarnBeforeShrink", &ZoneWarning::WarnBeforeShrink);
}

}  // namespace Cirvane
