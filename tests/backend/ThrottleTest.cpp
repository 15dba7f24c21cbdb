/*
 * Checks that a throttle admits requests per address under a short and a long window at once, and
 * that a refusal gives the seconds left to wait. The tests pass the time in, so nothing sleeps.
 */
#include <gtest/gtest.h>

#include "backend/Throttle.h"

namespace backend {
namespace {

using std::chrono::seconds;

TEST(ThrottleTest, BurstAndSustainedWindowsEachLimitAnAddress) {
    ThrottleSettings settings;
    settings.burstLimit = 2;
    settings.burstWindowSeconds = 10;
    settings.sustainedLimit = 5;
    settings.sustainedWindowSeconds = 100;
    Throttle throttle(settings);
    auto t0 = Throttle::Clock::time_point{} + seconds(1000);

    EXPECT_FALSE(throttle.Admit("a", t0));
    EXPECT_FALSE(throttle.Admit("a", t0 + seconds(1)));
    // The third request in a window of 2; 10 - 2 leaves 8 seconds.
    EXPECT_EQ(throttle.Admit("a", t0 + seconds(2)), 8) << "the burst window opens at t0 + 10";
    EXPECT_FALSE(throttle.Admit("b", t0 + seconds(2))) << "addresses are counted apart";

    // A new burst window, but the sustained window has counted 3 of 5 already.
    EXPECT_FALSE(throttle.Admit("a", t0 + seconds(10)));
    EXPECT_FALSE(throttle.Admit("a", t0 + seconds(11)));
    // Refused requests count too: this is the sixth, and 100 - 20 leaves 80.
    EXPECT_EQ(throttle.Admit("a", t0 + seconds(20)), 80) << "over the sustained limit";
    EXPECT_EQ(throttle.Admit("a", t0 + seconds(99)), 1);
    EXPECT_FALSE(throttle.Admit("a", t0 + seconds(100))) << "both windows have opened again";
}

}  // namespace
}  // namespace backend
