// The wait-shrink cycle: its phases, events and timer, odd lengths, a paused clock, listeners that
// change the timer, a second start and a list too short for the cycle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/zone/ZoneFixture.h"

using Cirvane::Zone;
using engine::Vector3;
using zone_testing::Raised;
using zone_testing::Raises;
using zone_testing::ZoneSetup;

namespace {

/// A run of one event in consecutive frames, as the listener saw its first and last call.
struct Phase {
    std::string event;
    size_t count;
    float firstCurrent, firstEnd, lastCurrent, lastEnd;
    int curStep;
    bool firstShrinking, lastShrinking;

    bool operator==(const Phase&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Phase& r) {
    return os << r.event << " x" << r.count << " (" << r.firstCurrent << ", " << r.firstEnd
              << ")..(" << r.lastCurrent << ", " << r.lastEnd << ") step " << r.curStep
              << " shrinking " << r.firstShrinking << "/" << r.lastShrinking;
}

std::vector<Phase> Phases(const std::vector<Raised>& raised) {
    std::vector<Phase> runs;
    for (const auto& r : raised) {
        if (!runs.empty() && runs.back().event == r.event) {
            Phase& run = runs.back();
            ++run.count;
            run.lastCurrent = r.currentTime;
            run.lastEnd = r.endTime;
            run.lastShrinking = r.isShrinking;
            continue;
        }
        runs.push_back({r.event, 1, r.currentTime, r.endTime, r.currentTime, r.endTime, r.curStep,
                        r.isShrinking, r.isShrinking});
    }
    return runs;
}

/// A scene-prepared list of circles with the given waits and shrinks.
ZoneSetup PreparedList(const std::vector<std::pair<float, float>>& delayAndShrink,
                       const std::vector<float>& radii) {
    ZoneSetup setup;
    setup.zoneFields["ResetupZoneCirclesOnStart"] = false;
    setup.zoneFields["StepsToEnd"] = static_cast<int>(radii.size());
    engine::Json list = engine::Json::array();
    for (size_t i = 0; i < radii.size(); ++i) {
        list.push_back(
            {{"PositionAndRadius",
              {{"Position", {10.0f * static_cast<float>(i), 0, 0}}, {"Radius", radii[i]}}},
             {"StartDelay", delayAndShrink[i].first},
             {"ShrinkingTime", delayAndShrink[i].second}});
    }
    setup.zoneFields["ZoneCircles"] = list;
    return setup;
}

}  // namespace

class CycleTest : public zone_testing::ZoneTest {};

TEST_F(CycleTest, DefaultCycleRaisesEveryEventWithItsTimer) {
    const float dt = 0.25f;  // every phase length is a whole number of frames
    Zone& zone = Start(ZoneSetup{}, dt);
    RunUntil(520);

    // Each phase of length L that begins at s is seen in the frames s, s + dt, ..., s + L; the
    // next begins one frame later.
    std::vector<Phase> expected;
    const float shrinks[] = {67.5f, 67.5f, 67.5f, 67.5f, 135.0f};
    float s = 0.0f;
    for (int step = 0; step < 5; ++step) {
        const float waitEnd = s + 20.0f;
        const auto waitFrames = static_cast<size_t>(20.0f / dt) + 1;
        expected.push_back(
            {"StartWaitingForShrinking", 1, s, waitEnd, s, waitEnd, step, false, false});
        expected.push_back(
            {"WaitingForShrinking", waitFrames, s, waitEnd, waitEnd, waitEnd, step, false, false});
        s = waitEnd + dt;
        const float shrinkEnd = s + shrinks[step];
        const auto shrinkFrames = static_cast<size_t>(shrinks[step] / dt) + 1;
        // Inside the listeners of the shrink's first frame the flag still reads false.
        expected.push_back(
            {"AreaStartShrinking", 1, s, shrinkEnd, s, shrinkEnd, step, false, false});
        expected.push_back({"AreaIsShrinking", shrinkFrames, s, shrinkEnd, shrinkEnd, shrinkEnd,
                            step, false, true});
        s = shrinkEnd + dt;
    }
    expected.push_back({"EndOfLastStep", 1, s - dt, s - dt, s - dt, s - dt, 5, true, true});
    EXPECT_THAT(Phases(Raises()), testing::ElementsAreArray(expected));

    // Every event carried the zone's own timer.
    for (const auto& r : Raises())
        ASSERT_EQ(r.timer, &zone.timer()) << r.event;

    // The timeline of the circles: each wait starts on entry k aiming at entry k + 1, and the last
    // frame of each shrink puts the circle exactly on its target.
    int step = 0;
    for (size_t i = 0; i < Raises().size(); ++i) {
        const Raised& r = Raises()[i];
        if (r.event == "StartWaitingForShrinking") {
            SCOPED_TRACE("wait " + std::to_string(step + 1));
            EXPECT_EQ(r.current.Radius, zone.ZoneCircles[step].PositionAndRadius.Radius);
            EXPECT_EQ(r.next.Position, zone.ZoneCircles[step + 1].PositionAndRadius.Position);
            EXPECT_EQ(r.next.Radius, zone.ZoneCircles[step + 1].PositionAndRadius.Radius);
            ++step;
        }
        if (r.event == "AreaIsShrinking" && Raises()[i + 1].event != "AreaIsShrinking") {
            EXPECT_EQ(r.current.Position, zone.ZoneCircles[step].PositionAndRadius.Position);
            EXPECT_EQ(r.current.Radius, zone.ZoneCircles[step].PositionAndRadius.Radius);
        }
    }
    EXPECT_EQ(zone.CurStep(), 5);
    EXPECT_TRUE(zone.IsShrinking());
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 30.0f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(CycleTest, ShrinkFollowsTimeNotFrames) {
    // 2 steps, radius 300 -> 30 over 405 s; long frames move the circle by larger fractions.
    ZoneSetup setup;
    setup.zoneFields["StepsToEnd"] = 2;
    Zone& zone = Start(setup);
    RunUntil(20.25);  // the shrink's first frame
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 300.0f);
    EXPECT_TRUE(zone.IsShrinking());  // from the end of the call that started the shrink
    SetFrameTime(1.0 / 3.0);
    RunUntil(20.25 + 202.5);  // half-way, give or take a frame
    const float fraction = (runtime->time() - 20.25f) / 405.0f;
    EXPECT_NEAR(zone.CurrentSafeZone.Radius, 300.0f - 270.0f * fraction, 1e-3f);
    EXPECT_NEAR(zone.CurrentSafeZone.Position.x, 120.0f * fraction, 1e-3f);
    EXPECT_NEAR(zone.CurrentSafeZone.Position.y, 5.0f - 3.0f * fraction, 1e-4f);  // height too
    RunUntil(430);
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 30.0f);
    EXPECT_EQ(zone.CurrentSafeZone.Position, Vector3(120, 2, 60));
    EXPECT_EQ(Phases(Raises()).back().event, "EndOfLastStep");
    EXPECT_EQ(zone.CurStep(), 1);
}

TEST_F(CycleTest, ZeroAndNegativeLengths) {
    struct Case {
        const char* label;
        float delay, shrink;
        std::vector<std::string> firstFrame;  // the events of frame 0
    };
    const std::vector<Case> cases = {
        {"wait 0", 0, 2, {"StartWaitingForShrinking", "AreaStartShrinking", "AreaIsShrinking"}},
        {"wait -1", -1, 2, {"StartWaitingForShrinking", "AreaStartShrinking", "AreaIsShrinking"}},
        // A shrink of no length: no AreaIsShrinking, the step advances at once and the next wait
        // begins in the same frame.
        {"shrink 0",
         0,
         0,
         {"StartWaitingForShrinking", "AreaStartShrinking", "StartWaitingForShrinking",
          "WaitingForShrinking"}},
        {"shrink -2",
         0,
         -2,
         {"StartWaitingForShrinking", "AreaStartShrinking", "StartWaitingForShrinking",
          "WaitingForShrinking"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runtime = std::make_unique<engine::Runtime>(library);
        Raises().clear();
        // Entry 0 has the case's lengths; entry 1 waits 5 s and shrinks 2 s into entry 2.
        Zone& zone = Start(PreparedList({{c.delay, c.shrink}, {5, 2}, {0, 0}}, {50, 40, 10}));
        std::vector<std::string> events;
        for (const auto& r : Raises())
            events.push_back(r.event);
        EXPECT_THAT(events, testing::ElementsAreArray(c.firstFrame));
        if (c.shrink <= 0) {
            // The circle stayed where it was; the next wait aims at entry 2 from the same circle,
            // and the flag belongs to that wait.
            EXPECT_EQ(zone.CurStep(), 1);
            EXPECT_EQ(zone.CurrentSafeZone.Radius, 50.0f);
            EXPECT_EQ(zone.CurrentSafeZone.Position, Vector3(0, 0, 0));
            EXPECT_EQ(zone.NextSafeZone.Radius, 10.0f);
            EXPECT_FALSE(zone.IsShrinking());
            RunUntil(5.25);  // the next shrink starts from the unchanged circle
            EXPECT_TRUE(zone.IsShrinking());
            EXPECT_EQ(zone.CurrentSafeZone.Radius, 50.0f);
            RunUntil(7.5);
            EXPECT_EQ(zone.CurrentSafeZone.Radius, 10.0f);
            EXPECT_EQ(Raises().back().event, "EndOfLastStep");
        } else {
            EXPECT_TRUE(zone.IsShrinking());
            EXPECT_EQ(zone.CurStep(), 0);
        }
        EXPECT_EQ(Errors(), 0u) << AllLog();
    }
}

TEST_F(CycleTest, LastShrinkOfNoLengthEndsShrinking) {
    Zone& zone = Start(PreparedList({{0, 0}, {0, 0}}, {50, 50}));
    std::vector<std::string> events;
    for (const auto& r : Raises())
        events.push_back(r.event);
    EXPECT_THAT(events, testing::ElementsAre("StartWaitingForShrinking", "AreaStartShrinking",
                                             "EndOfLastStep"));
    EXPECT_TRUE(zone.IsShrinking());
    EXPECT_EQ(zone.CurStep(), 1);
}

TEST_F(CycleTest, TimeScaleZeroHoldsEveryPhase) {
    Zone& zone = Start(ZoneSetup{});
    runtime->SetTimeScale(0.0f);
    Frames(200);  // in the wait
    EXPECT_EQ(zone.timer().CurrentTime, 0.0f);
    EXPECT_EQ(zone.timer().EndTime, 20.0f);
    EXPECT_FALSE(zone.IsShrinking());
    runtime->SetTimeScale(1.0f);
    RunUntil(30);
    runtime->SetTimeScale(0.0f);
    Frames(2);
    const Zone::ZoneCircleBase held = zone.CurrentSafeZone;
    const size_t raised = Raises().size();
    Frames(200);  // in the shrink
    EXPECT_EQ(zone.CurrentSafeZone.Radius, held.Radius);
    EXPECT_EQ(zone.CurrentSafeZone.Position, held.Position);
    EXPECT_EQ(zone.CurStep(), 0);
    // The shrink is still listened to every frame, with the clock standing still.
    EXPECT_EQ(Raises().size(), raised + 200);
    EXPECT_EQ(Raises().back().event, "AreaIsShrinking");
    EXPECT_EQ(Raises().back().currentTime, Raises()[raised].currentTime);
}

/// Ends the running wait early by moving the end of the timer it is given.
class WaitCutter : public engine::Component {
  public:
    void CutWait(Zone::Timer& timer) {
        if (timer.CurrentTime >= 5.0f) timer.EndTime = timer.CurrentTime;
    }
    void StretchShrink(Zone::Timer& timer) { timer.EndTime += 100.0f; }
    static void Describe(engine::TypeBuilder<WaitCutter>& t) {
        t.Name("Test.WaitCutter");
        t.Operation("CutWait", &WaitCutter::CutWait);
        t.Operation("StretchShrink", &WaitCutter::StretchShrink);
    }
};

TEST_F(CycleTest, ListenerThatChangesTheTimerChangesThePhase) {
    engine::TypeRegistry::Global().Register<WaitCutter>();
    ZoneSetup setup;
    setup.zoneFields["StepsToEnd"] = 2;
    setup.objects.push_back({{"name", "Cutter"}, {"components", {{{"type", "Test.WaitCutter"}}}}});
    setup.zoneFields["Events"]["WaitingForShrinking"].push_back(
        {{"ref", "Cutter"}, {"component", "Test.WaitCutter"}, {"method", "CutWait"}});
    setup.zoneFields["Events"]["AreaStartShrinking"] = {
        {{"ref", "Cutter"}, {"component", "Test.WaitCutter"}, {"method", "StretchShrink"}},
        {{"ref", "Log"}, {"component", "Test.ZoneLog"}, {"method", "AreaStartShrinking"}}};
    for (const char* e : zone_testing::kEventNames) {
        if (std::string(e) == "WaitingForShrinking" || std::string(e) == "AreaStartShrinking") {
            continue;
        }
        setup.zoneFields["Events"][e] = {
            {{"ref", "Log"}, {"component", "Test.ZoneLog"}, {"method", e}}};
    }
    Zone& zone = Start(setup);
    RunUntil(5.25);
    // The wait was cut at 5 s: the shrink began in the next frame, and a listener of its start
    // made it 100 s longer than the list says (405 s).
    EXPECT_EQ(Raises().back().event, "AreaIsShrinking");
    EXPECT_EQ(Raises().back().endTime, 5.25f + 405.0f + 100.0f);
    EXPECT_EQ(zone.CurStep(), 0);
    RunUntil(5.25 + 455);
    // The fraction counts from the stretched end, over the list's length: 1 - 50 / 405.
    EXPECT_NEAR(zone.CurrentSafeZone.Radius, 300.0f - 270.0f * (1.0f - 50.0f / 405.0f), 1e-3f);
    EXPECT_EQ(zone.CurStep(), 0);
}

TEST_F(CycleTest, SecondStartIsIgnoredWhileRunningAndRestartsOnceOver) {
    ZoneSetup setup;
    setup.zoneFields["StepsToEnd"] = 2;
    Zone& zone = Start(setup);
    RunUntil(10);
    const size_t before = Raises().size();
    zone.StartWaitingForNewSafeZone();
    EXPECT_EQ(Raises().size(), before);
    EXPECT_TRUE(LogHas(engine::LogLevel::Warning,
                       "Zone 'Zone': StartWaitingForNewSafeZone was called while the cycle runs"));
    RunUntil(30);
    zone.StartWaitingForNewSafeZone();  // during the shrink
    EXPECT_EQ(zone.CurStep(), 0);
    RunUntil(500);
    ASSERT_EQ(Raises().back().event, "EndOfLastStep");
    EXPECT_EQ(zone.CurStep(), 1);

    // Over: a new start runs the whole cycle again from the first circle.
    zone.StartWaitingForNewSafeZone();
    EXPECT_EQ(zone.CurStep(), 0);
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 300.0f);
    EXPECT_EQ(zone.NextSafeZone.Radius, 30.0f);
    EXPECT_FALSE(zone.IsShrinking());
    EXPECT_EQ(Raises().back().event, "WaitingForShrinking");
    RunUntil(1000);
    EXPECT_EQ(Raises().back().event, "EndOfLastStep");
    EXPECT_EQ(zone.CurStep(), 1);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(CycleTest, CycleNeverReadsPastTheList) {
    // Too short from the start: refused with one error.
    ZoneSetup shortList = PreparedList({{1, 1}, {1, 1}, {1, 1}}, {30, 20, 10});
    shortList.zoneFields["StepsToEnd"] = 4;
    Start(shortList);
    Frames(10);
    EXPECT_TRUE(Raises().empty());
    EXPECT_EQ(Errors(), 1u);
    EXPECT_TRUE(LogHas(engine::LogLevel::Error,
                       "Zone 'Zone': the cycle cannot start: ZoneCircles holds 3 entries; "
                       "StepsToEnd 4 needs 4."))
        << AllLog();

    // Cut short while running: the cycle stops, with one error, where it would read past it.
    runtime = std::make_unique<engine::Runtime>(library);
    Raises().clear();
    Zone& zone = Start(ZoneSetup{});
    RunUntil(30);  // shrink 1
    zone.ZoneCircles.resize(2);
    RunUntil(200);
    EXPECT_EQ(Errors(), 1u) << AllLog();
    EXPECT_TRUE(LogHas(engine::LogLevel::Error,
                       "Zone 'Zone': the cycle stopped at step 1: it needs entry 2 of ZoneCircles, "
                       "which holds 2."))
        << AllLog();
    EXPECT_EQ(Raises().back().event, "AreaIsShrinking");
    EXPECT_EQ(zone.CurStep(), 1);
    // Once stopped, the cycle may be started again on a good list.
    zone.SetupCircles();
    zone.StartWaitingForNewSafeZone();
    EXPECT_EQ(Raises().back().event, "WaitingForShrinking");
    EXPECT_EQ(zone.CurStep(), 0);
}

TEST_F(CycleTest, ShrinkOfNoLengthStretchedByAListenerIsCompleteAtOnce) {
    // Without a length to divide by, the stretched shrink puts the circle on its target in its
    // first frame rather than on a point computed from a division by zero.
    engine::TypeRegistry::Global().Register<WaitCutter>();
    ZoneSetup setup = PreparedList({{0, 0}, {0, 0}}, {50, 20});
    setup.objects.push_back({{"name", "Cutter"}, {"components", {{{"type", "Test.WaitCutter"}}}}});
    setup.zoneFields["Events"] = {
        {"AreaStartShrinking",
         {{{"ref", "Cutter"}, {"component", "Test.WaitCutter"}, {"method", "StretchShrink"}}}}};
    Zone& zone = Start(setup);
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 20.0f);
    EXPECT_EQ(zone.CurrentSafeZone.Position, Vector3(10, 0, 0));
    EXPECT_EQ(zone.CurStep(), 0);
    RunUntil(100.25);
    EXPECT_EQ(zone.CurStep(), 1);
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 20.0f);
}

TEST_F(CycleTest, AWaitStartedByNameJoinsNoRunningCycle) {
    Zone& zone = Start(ZoneSetup{});
    const engine::OperationInfo* wait = zone.Type()->FindOperation("WaitForNewSafeZone");
    ASSERT_NE(wait, nullptr);
    const float delay = 1.0f;
    RunUntil(10);  // in the first wait
    wait->invoke(zone, &delay);
    RunUntil(30);  // in the first shrink
    wait->invoke(zone, &delay);
    EXPECT_TRUE(LogHas(engine::LogLevel::Warning,
                       "Zone 'Zone': WaitForNewSafeZone was called while the cycle runs; the call "
                       "is ignored."));
    RunUntil(600);
    // One chain only: it ends on the last circle, without an error.
    EXPECT_EQ(Raises().back().event, "EndOfLastStep");
    EXPECT_EQ(zone.CurStep(), 5);
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 30.0f);
    EXPECT_EQ(Errors(), 0u) << AllLog();

    // With no cycle running, a wait by name starts one from the step it is at.
    wait->invoke(zone, &delay);
    EXPECT_EQ(Raises().back().event, "WaitingForShrinking");
}

TEST_F(CycleTest, AnyCurStepIsSafe) {
    ZoneSetup setup;
    setup.zoneFields["StartupTheZoneOnStart"] = false;
    setup.zoneFields["CurStep"] = INT_MAX;
    Zone& zone = Start(setup);
    const engine::OperationInfo* wait = zone.Type()->FindOperation("WaitForNewSafeZone");
    const float delay = 1.0f;
    // The largest step aims at the last circle rather than overflowing past it.
    wait->invoke(zone, &delay);
    EXPECT_EQ(zone.NextSafeZone.Radius, 30.0f);
    RunUntil(5);
    EXPECT_TRUE(LogHas(engine::LogLevel::Error, "the cycle stopped at step 2147483647"))
        << AllLog();
    EXPECT_EQ(zone.CurStep(), INT_MAX);
}
