// The zone's alarm: once in each wait, WarningTime before the shrink, or at once in a shorter wait.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/media/AudioSource.h"
#include "tests/zone/ZoneFixture.h"
#include "zone/ZoneWarning.h"

using namespace zone_testing;

// Runs a zone with hand-written circles and an alarm listening to its waiting event, and notes the
// step and the time left whenever the warning count changes. The event is raised again and again
// during a wait, so the component itself has to hold the alarm to one per wait and be ready again
// for the next. The sound source is checked separately against that count.
class WarningTest : public ZoneTest {};

TEST_F(WarningTest, TheAlarmSoundsOnceAWaitBeforeItsShrink) {
    // Waits of 10, 3 and 10 seconds, each followed by a 2-second shrink.
    ZoneSetup setup;
    setup.log = false;
    // Keeps the zone from setting up its circles at the start, so the list below is what it plays.
    setup.zoneFields["ResetupZoneCirclesOnStart"] = false;
    setup.zoneFields["StepsToEnd"] = 4;
    engine::Json list = engine::Json::array();
    // The last circle is only a target to shrink into, so its delay of 0 brings no fourth alarm.
    const float waits[] = {10, 3, 10, 0};
    for (int i = 0; i < 4; ++i) {
        list.push_back({{"PositionAndRadius", {{"Position", {0, 0, 0}}, {"Radius", 100 - 20 * i}}},
                        {"StartDelay", waits[i]},
                        {"ShrinkingTime", 2}});
    }
    setup.zoneFields["ZoneCircles"] = list;
    setup.zoneFields["Events"] = {{"WaitingForShrinking",
                                   {{{"ref", "Alarm"},
                                     {"component", "Cirvane.ZoneWarning"},
                                     {"method", "WarnBeforeShrink"}}}}};
    // Play on awake is off, so the one-shots counted at the end come from the alarm.
    setup.objects.push_back({{"name", "Alarm"},
                             {"components",
                              {{{"type", "AudioSource"},
                                {"playOnAwake", false},
                                {"clip", {{"clip", "ZoneWarning"}, {"length", 2}}}},
                               {{"type", "Cirvane.ZoneWarning"},
                                {"WarningSound", {{"ref", "Alarm"}, {"component", "AudioSource"}}},
                                {"WarningTime", 5}}}}});
    Cirvane::Zone& zone = Start(setup);
    auto& warning = *Object("Alarm").GetComponent<Cirvane::ZoneWarning>();
    auto& sound = *Object("Alarm").GetComponent<engine::AudioSource>();

    // The seconds left of the wait at each warning.
    std::vector<std::pair<int, float>> warned;
    int seen = 0;
    // The check comes before the frame call, so the frame already run by the start is looked at
    // too. Waits and shrinks add up to about 29 seconds, and the rest of the 40 would show a late
    // extra alarm.
    while (runtime->time() < 40.0) {
        if (warning.Warnings != seen) {
            seen = warning.Warnings;
            warned.emplace_back(zone.CurStep(), zone.timer().EndTime - zone.timer().CurrentTime);
        }
        runtime->Frame();
    }
    // With a warning time of 5, a 10-second wait warns with 5 seconds left. The 3-second wait is
    // already below that, so it warns in its first frame with all 3 left.
    const std::vector<std::pair<int, float>> expected = {{0, 5.0f}, {1, 3.0f}, {2, 5.0f}};
    EXPECT_EQ(warned, expected);
    EXPECT_EQ(sound.oneShotsStarted(), 3u);
    EXPECT_EQ(sound.lastOneShot().name, "ZoneWarning");
    EXPECT_EQ(Errors(), 0u) << AllLog();
}
