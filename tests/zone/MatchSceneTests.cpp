// The match scene as shipped: it loads, its zone runs a whole cycle and its player is worn down.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "tests/zone/ZoneFixture.h"
#include "zone/SimpleHealth.h"

using Cirvane::Zone;

// Checks the named scene's data, then plays it to the end once for each of four seeds. Each pass
// builds its own runtime, so the zone, label and transform found in one pass belong to that pass
// alone. A first frame runs before the zone is looked up, and the start values are read before the
// clock moves on to 100 and then 600 seconds.
class MatchSceneTest : public zone_testing::ZoneTest {};

TEST_F(MatchSceneTest, LoadsAndPlaysAWholeCycle) {
    auto problems = engine::SceneLoader::Check(library, "mobileXXX", false);
    for (const auto& p : problems)
        ADD_FAILURE() << p.ToString();

    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        runtime = std::make_unique<engine::Runtime>(library);
        SetFrameTime(0.25);
        // The seed has to be set before the load, so that random draws made from the load onwards
        // repeat for the same seed.
        runtime->random().Seed(seed);
        runtime->LoadScene("mobileXXX");
        runtime->Frame();
        auto* zone = runtime->FindFirst<Zone>();
        ASSERT_NE(zone, nullptr);
        EXPECT_GE(zone->FirstZoneCircle.size(), 2u);
        EXPECT_GE(zone->LastZoneCircle.size(), 2u);
        // A fatal check, because the end of the cycle is compared with entry 5, the last of the
        // six.
        ASSERT_EQ(zone->ZoneCircles.size(), 6u);
        const float firstRadius = zone->CurrentSafeZone.Radius;
        auto& countdown = *Object("Canvas/ZoneTime").GetComponent<engine::Text>();
        EXPECT_EQ(countdown.text(), "ZONE SHRINKS IN: \n<b><color=red>20</color></b>");
        EXPECT_EQ(Object("Player/HealthLabel").GetComponent<engine::Text>()->text(),
                  "Health: <color=green>100</color>");

        RunUntil(100);
        EXPECT_LT(zone->CurrentSafeZone.Radius, firstRadius);
        RunUntil(600);
        EXPECT_EQ(zone->CurStep(), 5);
        EXPECT_EQ(zone->CurrentSafeZone.Radius, zone->ZoneCircles[5].PositionAndRadius.Radius);
        EXPECT_EQ(countdown.text(), "");
        auto& model = Object("CurrentZoneCircle").transform();
        EXPECT_EQ(model.position(), zone->CurrentSafeZone.Position);
        // The model is scaled by the diameter, so a circle of radius 30 would give 60.
        EXPECT_EQ(model.localScale().x, 2 * zone->CurrentSafeZone.Radius);
        // Every last circle lies far from the player's spot: caught outside, the player is gone.
        EXPECT_EQ(runtime->FindObject("Player"), nullptr);
        EXPECT_EQ(Errors(), 0u) << AllLog();
    }
}
