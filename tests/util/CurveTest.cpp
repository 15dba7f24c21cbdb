/*
 * Checks Curve::Evaluate against values worked out by hand. A key is written as time, value,
 * incoming tangent, outgoing tangent, and between two keys the value follows a cubic Hermite
 * segment; outside the keys the nearest end value holds. Each test builds its own curves, so
 * nothing is shared.
 */
#include "engine/core/Curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CurveTest, EmptyAndSingleKey) {
    EXPECT_EQ(Curve().Evaluate(0.5f), 0.0f);
    const Curve constant = Curve::Constant(7.5f);
    for (float t : {-10.0f, 0.0f, 0.3f, 100.0f})
        EXPECT_EQ(constant.Evaluate(t), 7.5f) << t;
}

TEST(CurveTest, TwoKeysLineAndSmoothstep) {
    const Curve line({{0, 0, 1, 1}, {1, 1, 1, 1}});
    const Curve smooth({{0, 0, 0, 0}, {1, 1, 0, 0}});
    struct Case {
        float t, line, smooth;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},       {0.25f, 0.25f, 0.15625f}, {0.5f, 0.5f, 0.5f},
        {0.75f, 0.75f, 0.84375f}, {1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(line.Evaluate(c.t), c.line) << c.t;
        EXPECT_FLOAT_EQ(smooth.Evaluate(c.t), c.smooth) << c.t;
    }
}

TEST(CurveTest, LinearHelperUsesTheSlopeOnBothSides) {
    // The slope is (30 - 10) / (6 - 2) = 5, so time 3 gives 10 + 5 = 15; times 0 and 9 lie outside
    // the keys and clamp.
    const Curve c = Curve::Linear(2.0f, 10.0f, 6.0f, 30.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 15.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 25.0f);
    EXPECT_EQ(c.Evaluate(0.0f), 10.0f);
    EXPECT_EQ(c.Evaluate(9.0f), 30.0f);
}

// Hand-computed with dt = 2 then dt = 1, so the tangents are scaled differently per segment.
TEST(CurveTest, ThreeKeysWithTangentsAndClampedEnds) {
    // At 0.5 the fraction is 0.25 of a segment 2 long: 0.140625 * 2 * 2 + 0.15625 * 4 - 0.046875 *
    // 2 * 1 = 1.09375.
    const Curve c({{0, 0, 0, 2}, {2, 4, 1, 1}, {3, 1, -3, 0}});
    struct Case {
        float t, expected;
    };
    const Case cases[] = {
        {-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 1.09375f}, {1.0f, 2.25f},
        {2.0f, 4.0f},  {2.5f, 3.0f}, {3.0f, 1.0f},     {50.0f, 1.0f},
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.expected) << k.t;
}

TEST(CurveTest, KeysAreSortedWhateverTheInputOrder) {
    const Curve sorted({{0, 0, 0, 2}, {2, 4, 1, 1}, {3, 1, -3, 0}});
    const Curve reversed({{3, 1, -3, 0}, {2, 4, 1, 1}, {0, 0, 0, 2}});
    Curve added;
    added.AddKey({3, 1, -3, 0});
    added.AddKey({0, 0, 0, 2});
    added.AddKey({2, 4, 1, 1});
    for (float t : {0.5f, 1.0f, 2.5f}) {
        EXPECT_EQ(reversed.Evaluate(t), sorted.Evaluate(t)) << t;
        EXPECT_EQ(added.Evaluate(t), sorted.Evaluate(t)) << t;
    }
}

TEST(CurveTest, InfiniteTangentHoldsTheEarlierValue) {
    // One infinite tangent on either side of the segment, of either sign, is enough to make it a
    // step; the later value starts exactly at its key.
    const Curve outStep({{0, 2, 0, kInf}, {1, 8, 0, 0}});
    const Curve inStep({{0, 2, 0, 0}, {1, 8, -kInf, 0}});
    for (const Curve* c : {&outStep, &inStep}) {
        EXPECT_EQ(c->Evaluate(0.0f), 2.0f);
        EXPECT_EQ(c->Evaluate(0.99f), 2.0f);
        EXPECT_EQ(c->Evaluate(1.0f), 8.0f);
    }
}

}  // namespace
}  // namespace engine
