// Building the circles of a match from the designer's markers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/zone/ZoneFixture.h"

using Cirvane::Zone;
using engine::Vector3;
using zone_testing::Marker;
using zone_testing::ZoneSetup;

namespace {

// One expected row of the zone's list. The start delay and move speed range have no field because
// every row is held to the same 20 and 1.
struct Entry {
    Vector3 centre;
    float radius;
    float shrinkingTime;
};

// Compares with EXPECT_FLOAT_EQ, which accepts values up to 4 units in the last place apart, so
// rows worked out by hand may differ from the computed ones by rounding.
void ExpectEntries(const Zone& zone, const std::vector<Entry>& expected) {
    // The size check guards the indexing below. A failed ASSERT returns from this helper only, so
    // the calling test carries on after it.
    ASSERT_EQ(zone.ZoneCircles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const auto& e = zone.ZoneCircles[i];
        EXPECT_FLOAT_EQ(e.PositionAndRadius.Position.x, expected[i].centre.x);
        EXPECT_FLOAT_EQ(e.PositionAndRadius.Position.y, expected[i].centre.y);
        EXPECT_FLOAT_EQ(e.PositionAndRadius.Position.z, expected[i].centre.z);
        EXPECT_FLOAT_EQ(e.PositionAndRadius.Radius, expected[i].radius);
        EXPECT_FLOAT_EQ(e.ShrinkingTime, expected[i].shrinkingTime);
        EXPECT_EQ(e.StartDelay, 20.0f);
        EXPECT_EQ(e.MoveSpeedRange, 1.0f);
    }
}

// The zone still builds its circles at the start, but the cycle does not run, so a test sees the
// list and the live circles just as the set-up left them.
ZoneSetup NotStarted() {
    ZoneSetup setup;
    setup.zoneFields["StartupTheZoneOnStart"] = false;
    return setup;
}

}  // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CircleTest : public zone_testing::ZoneTest {};

TEST_F(CircleTest, WorkedExampleIsExactInSinglePrecision) {
    Zone& zone = Start(NotStarted());
    // Six steps with the default markers. Inner entry k lies k/6 of the way from the first circle
    // to the last: entry 1 has x = 120 / 6 = 20 and radius 300 - 270 / 6 = 255. Its height is the
    // zone's (0), while the two ends keep their markers' heights, 5 and 2. The shrinking time is
    // 1.5 s per unit of radius lost to the next entry: 45 gives 67.5, and the last 90 gives 135.
    // The last entry has nothing to shrink to, so 0.
    const std::vector<Entry> expected = {
        {{0, 5, 0}, 300, 67.5f},   {{20, 0, 10}, 255, 67.5f}, {{40, 0, 20}, 210, 67.5f},
        {{60, 0, 30}, 165, 67.5f}, {{80, 0, 40}, 120, 135},   {{120, 2, 60}, 30, 0},
    };
    ASSERT_EQ(zone.ZoneCircles.size(), expected.size());
    // The loop repeats ExpectEntries with EXPECT_EQ, since that helper's tolerance would hide a
    // rounding error.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const auto& e = zone.ZoneCircles[i];
        // Exact equality: these values have no rounding error in single precision.
        EXPECT_EQ(e.PositionAndRadius.Position, expected[i].centre);
        EXPECT_EQ(e.PositionAndRadius.Radius, expected[i].radius);
        EXPECT_EQ(e.ShrinkingTime, expected[i].shrinkingTime);
        EXPECT_EQ(e.StartDelay, 20.0f);
        EXPECT_EQ(e.MoveSpeedRange, 1.0f);
    }
    // Set-up also fills the live circles, with entry 0 as the current one and entry 1 as the next,
    // before any cycle runs.
    EXPECT_EQ(zone.CurrentSafeZone.Position, Vector3(0, 5, 0));
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 300.0f);
    EXPECT_EQ(zone.NextSafeZone.Position, Vector3(20, 0, 10));
    EXPECT_EQ(zone.NextSafeZone.Radius, 255.0f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(CircleTest, FewStepsAndCurveValuesOutsideZeroToOne) {
    struct Case {
        const char* label;
        int steps;
        engine::Json curve;
        float zoneHeight;
        std::vector<Entry> expected;
    };
    // Only the entries between the ends use the curve, StepsToEnd - 2 of them. With 3 steps the
    // linear curve gives radius 300 - 270 / 3 = 210, so the times are 90 * 1.5 = 135 and 180 * 1.5
    // = 270. A clamped value makes the inner circle as large as one of its neighbours: that pair
    // gets time 0 and the other the full 270 * 1.5 = 405.
    const std::vector<Case> cases = {
        // Two steps: first and last only; the curve (here a wild one) is never asked.
        {"2 steps",
         2,
         ZoneSetup::ConstantCurve(7.0f),
         0,
         {{{0, 5, 0}, 300, 405}, {{120, 2, 60}, 30, 0}}},
        {"3 steps: one circle at u = 1/3",
         3,
         ZoneSetup::LinearCurve(),
         0,
         {{{0, 5, 0}, 300, 135}, {{40, 0, 20}, 210, 270}, {{120, 2, 60}, 30, 0}}},
        // Clamped to 1: the last circle's x, z and radius at the zone's height.
        {"curve 1.3",
         3,
         ZoneSetup::ConstantCurve(1.3f),
         -4,
         {{{0, 5, 0}, 300, 405}, {{120, -4, 60}, 30, 0}, {{120, 2, 60}, 30, 0}}},
        // Clamped to 0: the first circle's x, z and radius.
        {"curve -0.5",
         3,
         ZoneSetup::ConstantCurve(-0.5f),
         7,
         {{{0, 5, 0}, 300, 0}, {{0, 7, 0}, 300, 405}, {{120, 2, 60}, 30, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case loads its scene into a new runtime, so no zone from the case before is left in
        // it.
        runtime = std::make_unique<engine::Runtime>(library);
        ZoneSetup setup = NotStarted();
        setup.zoneFields["StepsToEnd"] = c.steps;
        setup.curve = c.curve;
        setup.zoneHeight = c.zoneHeight;
        Zone& zone = Start(setup);
        ExpectEntries(zone, c.expected);
        EXPECT_EQ(zone.CurrentSafeZone.Radius, c.expected[0].radius);
        EXPECT_EQ(zone.NextSafeZone.Radius, c.expected[1].radius);
    }
}

// The time keeps the sign of the radius change: (20 - 50) * 1.5 = -45. Set-up takes such a pair
// without clamping it.
TEST_F(CircleTest, LargerNextCircleGivesNegativeShrinkingTime) {
    ZoneSetup setup = NotStarted();
    setup.zoneFields["StepsToEnd"] = 2;
    setup.last = {{{10, 0, 0}, 50}};
    setup.first = {{{0, 0, 0}, 20}};
    Zone& zone = Start(setup);
    ExpectEntries(zone, {{{0, 0, 0}, 20, -45}, {{10, 0, 0}, 50, 0}});
}

TEST_F(CircleTest, MarkersAreDrawnFirstThenLastFromTheSharedSource) {
    ZoneSetup setup = NotStarted();
    setup.zoneFields["StepsToEnd"] = 2;
    // These join the default marker of radius 300, making five first markers; the loop below makes
    // three last ones in the same way.
    for (int i = 0; i < 4; ++i)
        setup.first.push_back({{0, 0, 0}, 300.0f + static_cast<float>(i + 1)});
    for (int i = 0; i < 2; ++i)
        setup.last.push_back({{0, 0, 0}, 30.0f + static_cast<float>(i + 1)});
    // Radii tell the markers apart: first 300..304, last 30..32.
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        runtime = std::make_unique<engine::Runtime>(library);
        Zone& zone = Start(setup, 0.5, seed);
        // A second source with the same seed predicts the zone's draws. It matches only while
        // set-up draws nothing else in between, so an added or reordered draw fails here.
        engine::RandomSource expected;
        expected.Seed(seed);
        // The upper bound is exclusive, so the ranges are the marker counts 5 and 3. The
        // declarators are evaluated left to right, which puts the first marker's draw ahead of the
        // last's.
        const int k1 = expected.Range(0, 5), k2 = expected.Range(0, 3);
        EXPECT_EQ(zone.ZoneCircles[0].PositionAndRadius.Radius, 300.0f + static_cast<float>(k1));
        EXPECT_EQ(zone.ZoneCircles[1].PositionAndRadius.Radius, 30.0f + static_cast<float>(k2));
        // A second set-up draws afresh, first marker first.
        const int k3 = expected.Range(0, 5), k4 = expected.Range(0, 3);
        // The source is not seeded again, so this set-up must use the third and fourth draws.
        zone.SetupCircles();
        EXPECT_EQ(zone.ZoneCircles[0].PositionAndRadius.Radius, 300.0f + static_cast<float>(k3));
        EXPECT_EQ(zone.ZoneCircles[1].PositionAndRadius.Radius, 30.0f + static_cast<float>(k4));
    }
}

TEST_F(CircleTest, UnusableMarkersOrStepsAreOneErrorAndNoCycle) {
    struct Case {
        const char* label;
        std::function<void(ZoneSetup&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no first marker", [](ZoneSetup& s) { s.first.clear(); },
         "FirstZoneCircle holds no marker"},
        {"no last marker", [](ZoneSetup& s) { s.last.clear(); }, "LastZoneCircle holds no marker"},
        {"a missing entry",
         [](ZoneSetup& s) {
             // Entry 0 is a good reference and entry 1 is null, so the message must name the index
             // of the bad entry, not just the list.
             s.zoneFields["LastZoneCircle"] = {{{"ref", "Markers/Last0"}}, nullptr};
         },
         "LastZoneCircle has no marker at entry 1 (none or destroyed)"},
        {"one step", [](ZoneSetup& s) { s.zoneFields["StepsToEnd"] = 1; },
         "StepsToEnd is 1; it needs at least 2"},
        // More circles than any map holds would take all memory building the list.
        {"far too many steps", [](ZoneSetup& s) { s.zoneFields["StepsToEnd"] = 100000000; },
         "StepsToEnd is 100000000; a zone has at most 256 circles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runtime = std::make_unique<engine::Runtime>(library);
        // The list of raised events is reached through a free function, not through the runtime,
        // so a new runtime does not empty it.
        zone_testing::Raises().clear();
        // Not NotStarted(): the cycle is left free to start, otherwise the check for no events
        // would prove nothing.
        ZoneSetup setup;
        c.change(setup);
        Zone& zone = Start(setup);
        // A few more frames show that the error is not repeated each frame and that no cycle
        // starts late.
        Frames(3);
        EXPECT_EQ(Errors(), 1u) << AllLog();
        EXPECT_TRUE(LogHas(engine::LogLevel::Error,
                           std::string("Zone 'Zone': the circles cannot be set up: ") + c.message))
            << AllLog();
        EXPECT_TRUE(zone.ZoneCircles.empty());
        EXPECT_TRUE(zone_testing::Raises().empty()) << "the cycle must not start";
        EXPECT_EQ(zone.CurStep(), 0);
    }
}

TEST_F(CircleTest, FailedSetupKeepsThePreviousList) {
    Zone& zone = Start(NotStarted());
    auto before = zone.ZoneCircles.size();
    // Emptying the live zone's markers makes the next set-up fail after a good one has already
    // filled the list.
    zone.FirstZoneCircle.clear();
    zone.SetupCircles();
    EXPECT_EQ(zone.ZoneCircles.size(), before);
    EXPECT_EQ(zone.CurrentSafeZone.Radius, 300.0f);
    EXPECT_EQ(Errors(), 1u);
}

// With the re-set-up switched off, the list from the scene is used as it stands, and fields it
// leaves out, such as the ShrinkingTime of entry 0, read 0.
TEST_F(CircleTest, SceneListIsKeptWithoutResetup) {
    ZoneSetup setup = NotStarted();
    setup.zoneFields["ResetupZoneCirclesOnStart"] = false;
    setup.zoneFields["StepsToEnd"] = 2;
    // Unlike both entries of the list, so the check below can tell a kept value from one taken
    // from entry 0.
    setup.zoneFields["CurrentSafeZone"] = {{"Position", {1, 2, 3}}, {"Radius", 9}};
    setup.zoneFields["ZoneCircles"] = {
        {{"PositionAndRadius", {{"Position", {5, 0, 5}}, {"Radius", 40}}}, {"StartDelay", 3}},
        {{"PositionAndRadius", {{"Position", {6, 0, 6}}, {"Radius", 10}}}, {"ShrinkingTime", 8}}};
    Zone& zone = Start(setup);
    ASSERT_EQ(zone.ZoneCircles.size(), 2u);
    EXPECT_EQ(zone.ZoneCircles[0].StartDelay, 3.0f);
    EXPECT_EQ(zone.ZoneCircles[0].ShrinkingTime, 0.0f);
    EXPECT_EQ(zone.ZoneCircles[1].ShrinkingTime, 8.0f);
    // The live circles keep their stored values until the cycle sets them.
    EXPECT_EQ(zone.CurrentSafeZone.Position, Vector3(1, 2, 3));
    EXPECT_EQ(zone.NextSafeZone.Radius, 0.0f);
}
