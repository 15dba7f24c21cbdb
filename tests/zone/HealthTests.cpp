// A player's health outside the zone: when the hits come, how much they take, the label, the end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/zone/ZoneFixture.h"
#include "zone/SimpleHealth.h"

using Cirvane::SimpleHealth;
using Cirvane::Zone;
using engine::Json;
using zone_testing::ZoneSetup;

namespace {

/// A zone that stays on its first circle ((0, 5, 0), radius 300) and one player.
ZoneSetup WithPlayer(Json position, Json health = Json(), bool label = true, int curStep = 0) {
    ZoneSetup setup;
    setup.log = false;
    setup.zoneFields["StartupTheZoneOnStart"] = false;
    setup.zoneFields["CurStep"] = curStep;
    Json component = {{"type", "Cirvane.SimpleHealth"}};
    if (!health.is_null()) component["Health"] = health;
    Json player = {
        {"name", "Player"}, {"position", position}, {"components", Json::array({component})}};
    if (label) {
        component["HealthText"] = {{"ref", "Player/Label"}};
        player["components"] = Json::array({component});
        player["children"] = {{{"name", "Label"}, {"components", {{{"type", "Text"}}}}}};
    }
    setup.objects.push_back(player);
    return setup;
}

}  // namespace

class HealthTest : public zone_testing::ZoneTest {
  protected:
    SimpleHealth* Health() {
        auto* o = runtime->FindObject("Player");
        return o ? o->GetComponent<SimpleHealth>() : nullptr;
    }
    std::string Label() { return Object("Player/Label").GetComponent<engine::Text>()->text(); }
};

TEST_F(HealthTest, HitsComeOneSecondAndOneFrameApart) {
    Start(WithPlayer({400, 0, 0}), 0.25);
    // The frame the player is first found outside takes the first hit.
    EXPECT_EQ(Health()->Health, 99.0f);
    std::vector<float> hitTimes{0.0f};
    float last = 99.0f;
    while (runtime->time() < 6.0) {
        Frames(1);
        if (Health()->Health != last) {
            hitTimes.push_back(static_cast<float>(runtime->time()));
            last = Health()->Health;
        }
    }
    EXPECT_THAT(hitTimes, testing::ElementsAre(0.0f, 1.25f, 2.5f, 3.75f, 5.0f));
    EXPECT_EQ(Label(), "Health: <color=green>95</color>");
}

TEST_F(HealthTest, NoHitsOnTheEdgeOrInside) {
    struct Case {
        const char* label;
        Json position;
        float after;
    };
    const std::vector<Case> cases = {
        {"on the edge, at another height", {180, -50, 240}, 100},  // flat distance exactly 300
        {"inside", {0, 0, 299}, 100},
        {"just outside", {0, 900, 300.01f}, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runtime = std::make_unique<engine::Runtime>(library);
        Start(WithPlayer(c.position), 0.25);
        RunUntil(11.1);
        EXPECT_EQ(Health()->Health, c.after);
    }
}

TEST_F(HealthTest, ComingBackInsideStopsTheHits) {
    Start(WithPlayer({400, 0, 0}), 0.25);
    RunUntil(0.5);
    Object("Player").transform().SetPosition({0, 0, 0});
    RunUntil(0.75);
    EXPECT_TRUE(Health()->Health == 99.0f);
    RunUntil(5);
    EXPECT_EQ(Health()->Health, 99.0f);
    // The pause under way ran out: back outside, the next hit comes at once.
    Object("Player").transform().SetPosition({0, 0, 301});
    Frames(1);
    EXPECT_EQ(Health()->Health, 98.0f);
}

TEST_F(HealthTest, DamageGrowsWithTheStepAndTheLabelFollows) {
    struct Case {
        float health;
        int curStep;
        const char* label;  // after the first hit
        bool destroyed;
    };
    const std::vector<Case> cases = {
        {100, 0, "Health: <color=green>99</color>", false},
        {27, 0, "Health: <color=green>26</color>", false},
        {26, 0, "Health: <color=red>25</color>", false},
        {86.5f, 0, "Health: <color=green>85.5</color>", false},
        {100, 3, "Health: <color=green>96</color>", false},
        {1, 0, "Health: <color=red>0</color>", true},
        {3, 5, "Health: <color=red>-3</color>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.health) + " at step " + std::to_string(c.curStep));
        runtime = std::make_unique<engine::Runtime>(library);
        SetFrameTime(0.25);
        Load("Match", WithPlayer({0, 0, 500}, c.health, true, c.curStep).Scene());
        // The label was written by the start (green whatever the value), then by the first hit,
        // in the same frame; the hit's text is what the frame leaves.
        if (c.destroyed) {
            EXPECT_EQ(runtime->FindObject("Player"), nullptr);
        } else {
            EXPECT_EQ(Label(), c.label);
        }
    }
}

TEST_F(HealthTest, StartingLabelIsGreenAndDestroyIsAtTheEndOfTheFrame) {
    // Inside the circle: the starting label only.
    Start(WithPlayer({0, 0, 0}, 20));
    EXPECT_EQ(Label(), "Health: <color=green>20</color>");

    // The hit that reaches zero writes the label, then the object goes at the end of that frame:
    // a watcher's after-per-frame handler still sees the label.
    auto* player = Health();
    auto& label = *Object("Player/Label").GetComponent<engine::Text>();
    player->Health = 1;
    std::string seen;
    Object("Player").transform().SetPosition({0, 0, 400});
    struct Watch : engine::Component {
        engine::Ref<engine::Text> label;
        std::string* seen;
        void LateUpdate() override {
            if (label) *seen = label->text();
        }
    };
    auto& watch = runtime->CreateObject("Watch").AddComponent<Watch>();
    watch.label = &label;
    watch.seen = &seen;
    Frames(2);
    EXPECT_EQ(seen, "Health: <color=red>0</color>");
    EXPECT_EQ(runtime->FindObject("Player"), nullptr);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(HealthTest, WithoutLabelOrZone) {
    // No label: health still falls and the object still goes.
    Start(WithPlayer({0, 0, 400}, 2, false));
    EXPECT_EQ(Health()->Health, 1.0f);
    RunUntil(1.5);
    EXPECT_EQ(runtime->FindObject("Player"), nullptr);
    EXPECT_EQ(Errors(), 0u) << AllLog();

    // No zone to be had (the accessor has shut down): no damage.
    runtime = std::make_unique<engine::Runtime>(library);
    Start(WithPlayer({0, 0, 400}), 0.25);
    engine::Destroy(&Object("Zone"));
    Frames(1);
    const float before = Health()->Health;
    RunUntil(5);
    EXPECT_EQ(Health()->Health, before);
    EXPECT_TRUE(LogHas(engine::LogLevel::Warning,
                       "[Singleton] Instance 'Cirvane.Zone' already destroyed. Returning null."));
}

TEST_F(HealthTest, TestUsesTheCircleAsItIsNow) {
    // Before the cycle starts (and without a set-up), the live circle is the scene's.
    ZoneSetup setup = WithPlayer({50, 0, 0});
    setup.zoneFields["ResetupZoneCirclesOnStart"] = false;
    setup.zoneFields["CurrentSafeZone"] = {{"Position", {0, 0, 0}}, {"Radius", 40}};
    Start(setup);
    EXPECT_EQ(Health()->Health, 99.0f);
}
