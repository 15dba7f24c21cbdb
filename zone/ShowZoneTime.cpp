/*
 * Turns the zone's timer into rich text for one label. Each operation replaces the whole text, so
 * the last one called decides what is shown, and TimeText has to be set for all three.
 */
#include "zone/ShowZoneTime.h"

#include "common/NumberText.h"

namespace Cirvane {

namespace {
/// The remaining time as a whole number (half away from zero, never "-0").
std::string Remaining(const Zone::Timer& timer) {
    // With EndTime 30 and CurrentTime 17.5, 12.5 remains and shows as "13"; 0.4 shows as "0"
    // before the time is up.
    return common::FormatWhole(timer.EndTime - timer.CurrentTime);
}
}  // namespace

void ShowZoneTime::ShowWaitingTime(Zone::Timer& timer) {
    TimeText->SetText("ZONE SHRINKS IN: \n<b><color=red>" + Remaining(timer) + "</color></b>");
}

void ShowZoneTime::ShowShrinkingTime(Zone::Timer& timer) {
    TimeText->SetText("<color=red>ZONE SHRINKING: \n <b>" + Remaining(timer) + "</b></color>");
}

void ShowZoneTime::EndOfLastStep(Zone::Timer& /*timer*/) {
    TimeText->SetText("");
}

void ShowZoneTime::Describe(engine::TypeBuilder<ShowZoneTime>& t) {
    t.Name("Cirvane.ShowZoneTime");
    t.Field("TimeText", &ShowZoneTime::TimeText);
    t.Operation("ShowWaitingTime", &ShowZoneTime::ShowWaitingTime);
    t.Operation("ShowShrinkingTime", &ShowZoneTime::ShowShrinkingTime);
    t.Operation("EndOfLastStep", &ShowZoneTime::EndOfLastStep);
}

}  // namespace Cirvane
