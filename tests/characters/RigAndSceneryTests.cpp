// The weapon list's grenade keys and put-away, the wet-lens effects, and spinning scenery.

#include <gtest/gtest.h>

#include "characters/AirConFan.h"
#include "characters/Rotator.h"
#include "characters/TarvexFPSWeaponList.h"
#include "engine/media/Animator.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ProjectSettings.h"
#include "packages/effects/BrightnessContrastSaturation.h"
#include "packages/effects/WaterDrops.h"
#include "tests/characters/CharactersFixture.h"

namespace {

using engine::Json;
using engine::KeyCode;

// The weapon objects and the grenade parts are siblings under Rig, so hiding a weapon object
// leaves each part's renderer flag as it was.
class RigTest : public characters_testing::CharactersTest {
  protected:
    // A count of 0 gives an empty render list, not a missing one. Grenade parts keep the
    // renderer's default and smoke parts start disabled, so a fresh rig shows the G parts and
    // hides the S parts.
    void LoadRig(int grenadeParts, int smokeParts) {
        Json weapons = Json::array(), list = Json::object();
        for (const char* w : {"scarl", "ak47", "m416", "m16a1", "vector", "glock17", "revolver",
                              "shotgun", "ww2Gun", "sniper", "grenades", "injection"}) {
            weapons.push_back({{"name", w}});
            list[w] = {{"ref", std::string("Rig/") + w}};
        }
        Json parts = Json::array(), grenade = Json::array(), smoke = Json::array();
        for (int i = 0; i < grenadeParts; ++i) {
            parts.push_back(
                {{"name", "G" + std::to_string(i)}, {"components", {{{"type", "MeshRenderer"}}}}});
            grenade.push_back({{"ref", "Rig/G" + std::to_string(i)}});
        }
        for (int i = 0; i < smokeParts; ++i) {
            parts.push_back({{"name", "S" + std::to_string(i)},
                             {"components", {{{"type", "MeshRenderer"}, {"enabled", false}}}}});
            smoke.push_back({{"ref", "Rig/S" + std::to_string(i)}});
        }
        list["grenadeRender"] = grenade;
        list["smokeGrenadeRender"] = smoke;
        list["fpsAnimator"] = {{"ref", "Rig"}};
        for (auto& p : parts)
            weapons.push_back(p);
        // Mag stands in magazineList but not among the weapons, so a test can see that putting
        // weapons away does not reach it.
        weapons.push_back({{"name", "Mag"}});
        LoadObjects(Json::array(
            {{{"name", "Rig"},
              {"children", weapons},
              {"components",
               {{{"type", "Animator"}, {"parameters", {{{"name", "isHide"}, {"type", "Bool"}}}}},
                {{"type", "TarvexFPSWeaponList"},
                 {"weaponListAndLife", list},
                 {"magazineList", {{"ak47Gold", {{"ref", "Rig/Mag"}}}}}}}}}}));
    }
    // All the keys go down before the frame runs, so a chord such as G with H is seen in one
    // frame. The second frame runs with the keys up, so the next call with the same key is a new
    // press.
    void Press(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys)
            runtime->input().SetKey(k, true);
        runtime->Frame();
        for (KeyCode k : keys)
            runtime->input().SetKey(k, false);
        runtime->Frame();
    }
    /// A new run, whose clock starts at 0 again.
    void FreshRun() {
        runtime = std::make_unique<engine::Runtime>(library);
        // A quarter second is exact in binary, so four frames add up to 1.0 with no rounding.
        SetFrameTime(0.25);
    }
    bool On(const std::string& path) { return Get<engine::MeshRenderer>(path).enabled(); }
};

TEST_F(RigTest, GrenadeKeysChooseWhichGrenadeShows) {
    LoadRig(2, 2);
    struct Case {
        std::initializer_list<KeyCode> keys;
        bool grenade, smoke;
    };
    // The cases share one rig, so each starts from what the one before left: G swaps to smoke, H
    // swaps back, and both together end as H alone does.
    const Case cases[] = {{{KeyCode::G}, false, true},
                          {{KeyCode::H}, true, false},
                          {{KeyCode::G, KeyCode::H}, true, false}};
    for (const Case& c : cases) {
        Press(c.keys);
        for (const char* part : {"Rig/G0", "Rig/G1"})
            EXPECT_EQ(On(part), c.grenade) << part;
        for (const char* part : {"Rig/S0", "Rig/S1"})
            EXPECT_EQ(On(part), c.smoke) << part;
    }
    // Held keys act once: switching a part back by hand stays while G is held.
    runtime->input().SetKey(KeyCode::G, true);
    // This frame takes the press and turns G0 off, so enabling it by hand next is a real change
    // that a repeated action would undo.
    runtime->Frame();
    Get<engine::MeshRenderer>("Rig/G0").SetEnabled(true);
    Frames(3);
    EXPECT_TRUE(On("Rig/G0"));
}

TEST_F(RigTest, EmptyListsChangeNothingAndStillReturnTheArgument) {
    LoadRig(0, 0);
    auto& list = Get<TarvexFPSWeaponList>("Rig");
    EXPECT_TRUE(list.EnableGrenade(true));
    EXPECT_FALSE(list.EnableSmokeGrenade(false));
    Press({KeyCode::G});
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(RigTest, PuttingAllWeaponsAwayIgnoresItsArgumentAndLeavesTheRestAlone) {
    for (bool argument : {true, false}) {
        LoadRig(1, 1);
        auto& list = Get<TarvexFPSWeaponList>("Rig");
        list.DisableEnableAllWeapon(argument);
        // A toggle would bring the weapons back on this second call; they must stay away whichever
        // argument is given.
        list.DisableEnableAllWeapon(argument);
        for (const char* w : {"scarl", "sniper", "grenades", "injection"})
            EXPECT_FALSE(Object(std::string("Rig/") + w).activeSelf()) << w;
        EXPECT_TRUE(Get<engine::Animator>("Rig").GetBool("isHide"));
        EXPECT_TRUE(Object("Rig/Mag").activeSelf());
        EXPECT_TRUE(On("Rig/G0"));
        EXPECT_FALSE(On("Rig/S0"));
    }
}

class WaterTest : public characters_testing::CharactersTest {
  protected:
    /// A camera with the lens effects that moves along x through water volumes.
    void LoadWater(const std::vector<std::pair<float, std::string>>& volumes) {
        Json objects = Json::array();
        for (size_t i = 0; i < volumes.size(); ++i) {
            // A cube of size 4 reaches 2 to either side of its x: one at 0 covers -2 to 2, one at
            // 3 covers 1 to 5.
            objects.push_back(
                {{"name", "Water" + std::to_string(i)},
                 {"tag", volumes[i].second},
                 {"position", {volumes[i].first, 0, 0}},
                 {"components",
                  {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}}}}});
        }
        // One object carries all the components, so the three references lead back to the camera
        // itself. It starts clear of the volumes with both effects off. The playSet trigger flips
        // the animator between Dry and Wet, so its state shows whether an odd or even number of
        // triggers was taken.
        objects.push_back({{"name", "Camera"},
                           {"position", {-10, 0, 0}},
                           {"components",
                            {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.2}},
                             {{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}},
                             {{"type", "WaterDrops"}, {"enabled", false}},
                             {{"type", "BrightnessContrastSaturation"}, {"enabled", false}},
                             {{"type", "Animator"},
                              {"parameters", {{{"name", "playSet"}, {"type", "Trigger"}}}},
                              {"states", {{{"name", "Dry"}}, {{"name", "Wet"}}}},
                              {"transitions",
                               {{{"from", "Dry"}, {"to", "Wet"}, {"parameter", "playSet"}},
                                {{"from", "Wet"}, {"to", "Dry"}, {"parameter", "playSet"}}}}},
                             {{"type", "WaterOnCamera"},
                              {"waterPro", {{"ref", "Camera"}}},
                              {"brightFilter", {{"ref", "Camera"}}},
                              {"rainAnim", {{"ref", "Camera"}}}}}}});
        // Tags that differ from "Water" only a little must be known to the project to be used.
        runtime->settings() = engine::ProjectSettings::FromJson(
            Json{{"tags", {"Water", "water", "Water ", "WATER"}}}, "test settings");
        LoadObjects(objects);
    }
    // The camera jumps to x without crossing what lies between. The frames that follow let physics
    // report the enter or exit and the animator change state.
    void MoveTo(float x) {
        Object("Camera").transform().SetPosition({x, 0, 0});
        Frames(3);
    }
    bool Wet() {
        return Get<effects::WaterDrops>("Camera").enabled() &&
               Get<effects::BrightnessContrastSaturation>("Camera").enabled();
    }
};

TEST_F(WaterTest, OnlyTheExactTagWets) {
    for (const char* tag : {"water", "Water ", "WATER", "Untagged"}) {
        SCOPED_TRACE(tag);
        LoadWater({{0.0f, tag}});
        MoveTo(0);
        EXPECT_FALSE(Wet());
    }
    LoadWater({{0.0f, "Water"}});
    MoveTo(0);
    EXPECT_TRUE(Wet());
    EXPECT_EQ(Get<engine::Animator>("Camera").currentState(), "Wet");
    // Leaving must turn the effects off and also fire playSet a second time, or the animator would
    // stay in Wet.
    MoveTo(-10);
    EXPECT_FALSE(Wet());
    EXPECT_EQ(Get<engine::Animator>("Camera").currentState(), "Dry");  // playSet on each side
}

// The lens does not count the volumes it is in: one exit turns the effects off even while the
// camera is still inside another volume.
TEST_F(WaterTest, LeavingOneOfTwoOverlappingVolumesDriesTheLens) {
    LoadWater({{0.0f, "Water"}, {3.0f, "Water"}});
    MoveTo(0);    // in the first
    // The volumes overlap from x 1 to 2, and the camera's sphere reaches from 1.3 to 1.7. At 4 it
    // is inside the second alone.
    MoveTo(1.5);  // in both
    EXPECT_TRUE(Wet());
    MoveTo(4);  // out of the first, still in the second
    EXPECT_FALSE(Wet());
}

TEST_F(RigTest, SpinningSceneryTurnsAtItsSpeedInItsFixedOrder) {
    struct Case {
        Json fields;
        engine::Vector3 expectedEuler;  // after one second
    };
    // Speeds are degrees a second about the flagged axis. A speed of -90 ends at -90 degrees, the
    // same turn as 270, and opposite flags on one axis cancel out.
    const Case cases[] = {
        {{{"speed", 90}, {"ForwardY", true}}, {0, 90, 0}},
        {{{"speed", -90}, {"ForwardY", true}}, {0, 270, 0}},
        {{{"speed", 90}, {"ForwardX", true}, {"ReverseX", true}}, {0, 0, 0}},
        {{{"speed", 0}, {"ForwardZ", true}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        Json rotator = {{"type", "Rotator"}};
        rotator.update(c.fields);
        FreshRun();
        LoadObjects(Json::array({{{"name", "Thing"}, {"components", {rotator}}}}));
        RunUntil(runtime->time() + 1.0);
        const engine::Quaternion expected = engine::Euler(c.expectedEuler);
        // A quaternion and its negative are the same rotation, hence the absolute value. The dot
        // product is the cosine of half the angle between them, so 1e-4 allows about 1.6 degrees,
        // far less than the 22.5 that one frame adds at speed 90.
        EXPECT_NEAR(std::abs(glm::dot(Object("Thing").transform().rotation(), expected)), 1.0,
                    1e-4);
    }
    // The fan turns about its own z once per physics step: 50 steps in a second.
    FreshRun();
    LoadObjects(Json::array({{{"name", "Fan"},
                              {"rotation", {0, 90, 0}},
                              {"components", {{{"type", "AirConFan"}, {"speed", 45}}}}}}));
    RunUntil(runtime->time() + 1.0);
    // With the spin on the right of the starting rotation, it turns about the fan's own z; on the
    // left it would turn about the world's z. A step of 0.02 s at speed 45 adds 0.9 degrees, so
    // one step more or less still passes.
    const engine::Quaternion expected = engine::Euler(0, 90, 0) * engine::Euler(0, 0, 45);
    EXPECT_NEAR(std::abs(glm::dot(Object("Fan").transform().rotation(), expected)), 1.0, 1e-4);
}

}  // namespace
