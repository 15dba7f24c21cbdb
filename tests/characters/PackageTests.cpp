// The character package on a small arena: walking by the camera's heading, running, crouching,
// sliding, jumping, the input lock and the seated character; the shooter's interval, magazine,
// reload, tracer and layers; putting weapons away; picking up; the camera's look and the
// ability's rule; the AI shooter's states, death and determinism.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerSettings.h"
#include "packages/character/AIShooter.h"
#include "packages/character/DrawHideWeapons.h"
#include "packages/character/Footsteps.h"
#include "packages/character/Grenade.h"
#include "packages/character/GrenadeThrower.h"
#include "packages/character/Inventory.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ShooterWeapon.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "tests/characters/CharactersFixture.h"
#include "zone/SimpleHealth.h"

namespace {

using engine::Json;
using engine::KeyCode;
using engine::Vector3;

/// An ability whose in-use flag the test sets.
class AbilityFlag : public engine::Component, public character::AbilityUse {
  public:
    bool on = false;
    bool IsUsingAbility() const override { return on; }
    static void Describe(engine::TypeBuilder<AbilityFlag>& t) { t.Name("Test.AbilityFlag"); }
};

/// A component that records the ids its pick-up event brings.
class PickUpLog : public engine::Component {
  public:
    std::vector<int> ids;
    void Picked(int id) { ids.push_back(id); }
    static void Describe(engine::TypeBuilder<PickUpLog>& t) {
        t.Name("Test.PickUpLog");
        t.Operation("Picked", &PickUpLog::Picked);
    }
};

/// A body that counts the damage it takes.
class HitLog : public engine::Component, public character::Damageable {
  public:
    float taken = 0.0f;
    int hits = 0;
    void TakeHit(float damage) override {
        taken += damage;
        ++hits;
    }
    bool IsAlive() const override { return true; }
    static void Describe(engine::TypeBuilder<HitLog>& t) { t.Name("Test.HitLog"); }
};

class PackageTest : public characters_testing::CharactersTest {
  protected:
    void SetUp() override {
        CharactersTest::SetUp();
        engine::TypeRegistry::Global().Register<PickUpLog>();
        engine::TypeRegistry::Global().Register<AbilityFlag>();
        engine::TypeRegistry::Global().Register<HitLog>();
        SetFrameTime(0.02);
    }

    /// Ground, a camera looking along +x behind the hero, the hero on layer 8 with a pistol
    /// (item 6), and whatever else the test needs.
    void LoadArena(Json extra = Json::array(), Json heroFields = Json::object()) {
        Json controller = {{"type", "ThirdPersonController"},
                           {"cameraTransform", {{"ref", "Cam"}}}};
        controller.update(heroFields);
        Json objects = Json::array(
            {{{"name", "Ground"},
              {"position", {0, -0.5, 0}},
              {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}},
             {{"name", "Cam"},
              {"layer", 2},
              {"position", {-4, 1.6, 0}},
              {"rotation", {0, 90, 0}},
              {"components",
               {{{"type", "Camera"}},
                {{"type", "ThirdPersonCamera"},
                 {"target", {{"ref", "Hero"}}},
                 {"input", {{"ref", "Hero"}}},
                 {"tarvexActionMode", {{"ref", "Hero"}, {"component", "Test.AbilityFlag"}}},
                 {"pitch", 0},
                 {"shoulder", 0}}}}},
             {{"name", "Hero"},
              {"layer", 8},
              {"rotation", {0, 90, 0}},
              {"components",
               {{{"type", "CharacterController"},
                 {"center", {0, 0.9, 0}},
                 {"radius", 0.4},
                 {"height", 1.8}},
                {{"type", "ShooterMeleeInput"}},
                controller,
                {{"type", "Shooter"},
                 {"weapons", {{{"ref", "Hero/Pistol"}}}},
                 {"aimCamera", {{"ref", "Cam"}}}},
                {{"type", "DrawHideWeapons"}, {"hideTime", 0.1}},
                {{"type", "Inventory"},
                 {"camera", {{"ref", "Cam"}}},
                 {"onPickUp",
                  {{{"ref", "Log"}, {"component", "Test.PickUpLog"}, {"method", "Picked"}}}}},
                {{"type", "Cirvane.SimpleHealth"}},
                {{"type", "Test.AbilityFlag"}},
                {{"type", "GrenadeThrower"},
                 {"aimCamera", {{"ref", "Cam"}}},
                 {"fragGrenade", {{"template", "FragGrenade"}}},
                 {"smokeGrenade", {{"template", "SmokeGrenade"}}},
                 {"arc", {{"ref", "Hero/Arc"}, {"component", "LineRenderer"}}}}}},
              {"children",
               {{{"name", "Body"}, {"position", {0, 0.9, 0}}, {"scale", {0.9, 0.9, 0.9}}},
                {{"name", "Arc"}, {"components", {{{"type", "LineRenderer"}, {"enabled", false}}}}},
                {{"name", "Pistol"},
                 {"active", false},
                 {"position", {0.4, 1.3, 0.5}},
                 {"components",
                  {{{"type", "LineRenderer"}, {"enabled", false}},
                   {{"type", "AudioSource"},
                    {"playOnAwake", false},
                    {"clip", {{"clip", "PistolShot"}, {"length", 1.1}}}},
                   {{"type", "ShooterWeapon"},
                    {"itemId", 6},
                    {"damage", 30},
                    {"fireInterval", 0.5},
                    {"magazineSize", 3},
                    {"ammo", 3},
                    {"reloadTime", 1},
                    {"range", 60},
                    {"tracer", {{"ref", "Hero/Pistol"}, {"component", "LineRenderer"}}},
                    {"shotSound", {{"ref", "Hero/Pistol"}, {"component", "AudioSource"}}}}}}}}}},
             {{"name", "Log"}, {"components", {{{"type", "Test.PickUpLog"}}}}},
             // A zone far larger than the arena, for the hero's health.
             {{"name", "First"},
              {"components", {{{"type", "Cirvane.ZoneCircle"}, {"Radius", 1000}}}}},
             {{"name", "Last"},
              {"components", {{{"type", "Cirvane.ZoneCircle"}, {"Radius", 900}}}}},
             {{"name", "Zone"},
              {"components",
               {{{"type", "Cirvane.Zone"},
                 {"FirstZoneCircle", {{{"ref", "First"}}}},
                 {"LastZoneCircle", {{{"ref", "Last"}}}},
                 {"ZoneCirclesSizeCurve",
                  {{"keys",
                    {{{"time", 0}, {"value", 0}, {"inTangent", 1}, {"outTangent", 1}},
                     {{"time", 1}, {"value", 1}, {"inTangent", 1}, {"outTangent", 1}}}}}}}}}}});
        for (auto& e : extra)
            objects.push_back(e);
        LoadObjects(objects);
        Frames(5);  // settle on the ground
    }
    static Json Enemy(const std::string& name, Vector3 at, float yaw,
                      Json fields = Json::object()) {
        Json ai = {{"type", "AIShooter"},
                   {"layerMask", {{"layers", {"Default", "Player"}}}},
                   {"hitChance", 1},
                   {"damage", 10},
                   {"fireInterval", 1},
                   {"deathTime", 1},
                   {"target", {{"ref", "Hero"}}},
                   {"shotSound", {{"ref", name}, {"component", "AudioSource"}}}};
        ai.update(fields);
        return {{"name", name},
                {"layer", 10},
                {"position", {at.x, at.y, at.z}},
                {"rotation", {0, yaw, 0}},
                {"components",
                 {{{"type", "CharacterController"},
                   {"center", {0, 0.9, 0}},
                   {"radius", 0.5},
                   {"height", 1.8}},
                  {{"type", "AudioSource"},
                   {"playOnAwake", false},
                   {"spatialBlend", 1},
                   {"clip", {{"clip", "RifleShot"}, {"length", 2}}}},
                  ai}}};
    }
    Vector3 HeroAt() { return Object("Hero").transform().position(); }
    void Hold(KeyCode key, bool down) { runtime->input().SetKey(key, down); }
    void Tap(KeyCode key) {
        Hold(key, true);
        runtime->Frame();
        Hold(key, false);
        runtime->Frame();
    }
    float Health() { return Get<Cirvane::SimpleHealth>("Hero").Health; }
};

TEST_F(PackageTest, WalksByTheCameraHeadingRunsCrouchesSlidesAndJumps) {
    LoadArena();
    auto& hero = Get<character::ThirdPersonController>("Hero");
    EXPECT_TRUE(hero.isGrounded);
    struct Case {
        const char* what;
        std::function<void()> before;
        float axisV, axisH;
        double seconds;
        float minDistance, maxDistance;
    };
    // The camera looks along +x: "Vertical" walks along +x, "Horizontal" along -z.
    const Case cases[] = {
        {"walk", [] {}, 1, 0, 1, 3.8f, 4.1f},
        {"run", [&] { Hold(KeyCode::LeftShift, true); }, 1, 0, 1, 6.7f, 7.1f},
        {"crouch",
         [&] {
             Hold(KeyCode::LeftShift, false);
             Tap(KeyCode::C);
         },
         1, 0, 1, 1.8f, 2.1f},
        {"stand", [&] { Tap(KeyCode::C); }, 0, 1, 1, 3.8f, 4.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const Vector3 from = HeroAt();
        runtime->input().SetAxis("Vertical", c.axisV);
        runtime->input().SetAxis("Horizontal", c.axisH);
        RunUntil(runtime->time() + c.seconds);
        runtime->input().SetAxis("Vertical", 0);
        runtime->input().SetAxis("Horizontal", 0);
        runtime->Frame();
        const Vector3 moved = HeroAt() - from;
        EXPECT_GE(glm::length(moved), c.minDistance);
        EXPECT_LE(glm::length(moved), c.maxDistance);
        if (c.axisV > 0) {
            EXPECT_GT(moved.x, 0.9f * glm::length(moved));
        }
        if (c.axisH > 0) {
            EXPECT_LT(moved.z, -0.9f * glm::length(moved));
        }
    }
    EXPECT_FALSE(hero.isCrouching);

    // A slide out of a run dashes farther than the run would in the same time.
    Hold(KeyCode::LeftShift, true);
    runtime->input().SetAxis("Vertical", 1);
    RunUntil(runtime->time() + 0.5);
    Vector3 from = HeroAt();
    Tap(KeyCode::LeftControl);
    EXPECT_TRUE(hero.isSliding);
    RunUntil(runtime->time() + 0.3);
    EXPECT_GT(HeroAt().x - from.x, 0.32f * 7.0f * 1.3f);
    RunUntil(runtime->time() + 1);
    EXPECT_FALSE(hero.isSliding);
    Hold(KeyCode::LeftShift, false);
    runtime->input().SetAxis("Vertical", 0);

    // A jump leaves the ground and comes back under gravity.
    runtime->Frame();
    const float ground = HeroAt().y;
    Tap(KeyCode::Space);
    RunUntil(runtime->time() + 0.2);
    EXPECT_FALSE(hero.isGrounded);
    EXPECT_GT(HeroAt().y, ground + 0.5f);
    RunUntil(runtime->time() + 1.5);
    EXPECT_TRUE(hero.isGrounded);
    EXPECT_NEAR(HeroAt().y, ground, 0.05f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, FootstepsComeByStrideLouderRunningQuieterCrouchedAndOnlyOnFootOnTheGround) {
    LoadArena(Json::array(
        {{{"name", "Feet"},
          {"components",
           {{{"type", "AudioSource"}, {"playOnAwake", false}, {"spatialBlend", 1}}}}}}));
    auto& hero = Get<character::ThirdPersonController>("Hero");
    auto& steps = Object("Hero").AddComponent<character::Footsteps>();
    steps.source = &Get<engine::AudioSource>("Feet");
    steps.clips = {{"StepA", 0.1f}, {"StepB", 0.1f}, {"StepC", 0.1f}};
    auto& feet = Get<engine::AudioSource>("Feet");
    engine::Transform& body = Object("Hero").transform();

    struct Case {
        const char* what;
        std::function<void()> start, eachFrame, end;
        float walk;  // the "Vertical" axis
        double seconds;
        int steps;
        float volume;  // of the last step (none: 0)
    };
    const auto none = [] {};
    const Case cases[] = {
        {"standing", none, none, none, 0, 1, 0, 0},
        // 4 m/s: the first step half a stride (1.6) in, then one every stride.
        {"walking", none, none, none, 1, 2, 5, 0.7f},
        // 7 m/s with strides of 2.2.
        {"running", [&] { Hold(KeyCode::LeftShift, true); }, none,
         [&] { Hold(KeyCode::LeftShift, false); }, 1, 2, 6, 1.0f},
        // 2 m/s.
        {"crouched", [&] { Tap(KeyCode::C); }, none, [&] { Tap(KeyCode::C); }, 1, 3, 4, 0.3f},
        {"in the air", [&] { Tap(KeyCode::Space); }, none, none, 1, 0.4, 0, 0},
        // Carried by a seat at 5 m/s, or put 30 m away at once.
        {"seated", [&] { hero.DisableGravityAndCollision(); },
         [&] { body.SetPosition(body.position() + Vector3(0.1f, 0, 0)); },
         [&] { hero.EnableGravityAndCollision(); }, 0, 1, 0, 0},
        {"moved at once", [&] { body.SetPosition(body.position() + Vector3(30, 0, 0)); }, none,
         none, 0, 0.1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunUntil(runtime->time() + 1.5);  // standing, on the ground
        steps.lastVolume = 0;
        const int before = steps.steps;
        c.start();
        runtime->input().SetAxis("Vertical", c.walk);
        const double until = runtime->time() + c.seconds;
        while (runtime->time() < until - 1e-9) {
            c.eachFrame();
            runtime->Frame();
        }
        runtime->input().SetAxis("Vertical", 0);
        c.end();
        EXPECT_EQ(steps.steps - before, c.steps);
        EXPECT_FLOAT_EQ(steps.lastVolume, c.volume);
    }
    // Every step played at the feet, the clips in turn.
    EXPECT_EQ(feet.oneShotsStarted(), 15u);
    EXPECT_EQ(feet.lastOneShot().name, "StepC");
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, CrouchingLowersTheCharacterWhichStandsUpOnlyWhereThereIsRoom) {
    // A beam across the way from 1.3 m up: a standing character (1.8 m) stops at it, a crouched
    // one passes under it.
    LoadArena(Json::array({{{"name", "Beam"},
                            {"position", {3, 1.55, 0}},
                            {"components", {{{"type", "BoxCollider"}, {"size", {2, 0.5, 6}}}}}}}),
              {{"body", {{"ref", "Hero/Body"}}}, {"crouchLowered", {{{"ref", "Hero/Pistol"}}}}});
    auto& hero = Get<character::ThirdPersonController>("Hero");
    auto& capsule = Get<engine::CharacterController>("Hero");
    auto walk = [&](double seconds) {
        runtime->input().SetAxis("Vertical", 1);
        RunUntil(runtime->time() + seconds);
        runtime->input().SetAxis("Vertical", 0);
        Frames(2);
    };
    walk(1);
    EXPECT_NEAR(HeroAt().x, 1.6f, 0.05f);  // against the beam

    Tap(KeyCode::C);
    ASSERT_TRUE(hero.isCrouching);
    EXPECT_NEAR(capsule.height(), 1.08f, 1e-4f);
    EXPECT_NEAR(capsule.center().y, 0.54f, 1e-4f);  // the feet where they were
    EXPECT_NEAR(Object("Hero/Body").transform().localScale().y, 0.54f, 1e-4f);
    EXPECT_NEAR(Object("Hero/Body").transform().localPosition().y, 0.54f, 1e-4f);
    EXPECT_NEAR(Object("Hero/Pistol").transform().localPosition().y, 0.78f, 1e-4f);
    walk(1);
    EXPECT_GT(HeroAt().x, 3.0f);  // under the beam

    // No room to stand: neither the crouch input nor a jump stands it up.
    Tap(KeyCode::C);
    EXPECT_TRUE(hero.isCrouching);
    Tap(KeyCode::Space);
    RunUntil(runtime->time() + 1);
    EXPECT_TRUE(hero.isCrouching);
    EXPECT_NEAR(capsule.height(), 1.08f, 1e-4f);

    walk(1);
    EXPECT_GT(HeroAt().x, 4.6f);  // clear of the beam
    Tap(KeyCode::C);
    EXPECT_FALSE(hero.isCrouching);
    EXPECT_NEAR(capsule.height(), 1.8f, 1e-4f);
    EXPECT_NEAR(capsule.center().y, 0.9f, 1e-4f);
    EXPECT_NEAR(Object("Hero/Body").transform().localScale().y, 0.9f, 1e-4f);
    EXPECT_NEAR(Object("Hero/Pistol").transform().localPosition().y, 1.3f, 1e-4f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, AimingFacesTheCameraHeadingStrafesAndShootsFromTheMuzzleToTheAimPoint) {
    // An enemy straight ahead on the camera's line, and a post that the camera's line passes but
    // the line from the gun's muzzle (off to the hero's right) to the enemy does not.
    LoadArena(
        Json::array({Enemy("Foe", {20, 0.05f, 0}, -90,
                           {{"damage", 0}, {"currentHealth", 100}, {"strafeSpeed", 0}}),
                     {{"name", "Post"},
                      {"position", {10, 1.5, -0.35}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {0.2, 3, 0.5}}}}}}}));
    auto& shooter = Get<character::Shooter>("Hero");
    auto& pistol = Get<character::ShooterWeapon>("Hero/Pistol");
    auto& tracer = Get<engine::LineRenderer>("Hero/Pistol");
    auto& foe = Get<character::AIShooter>("Foe");
    ASSERT_TRUE(shooter.Equip(6));
    auto fireOnce = [&] {
        Hold(KeyCode::Mouse0, true);
        runtime->Frame();
        Hold(KeyCode::Mouse0, false);
        Frames(1);
    };
    fireOnce();
    EXPECT_EQ(pistol.shotsFired, 1);
    EXPECT_EQ(pistol.hits, 0);  // the post took it
    EXPECT_FLOAT_EQ(foe.currentHealth, 100.0f);
    const Vector3 muzzle = Object("Hero/Pistol").transform().position();
    EXPECT_LT(glm::distance(tracer.GetPosition(0), muzzle), 0.05f);
    EXPECT_NEAR(tracer.GetPosition(1).x, 9.9f, 0.05f);

    Object("Post").transform().SetPosition({10, 1.5f, 30});
    RunUntil(runtime->time() + 0.5);
    fireOnce();
    EXPECT_EQ(pistol.hits, 1);
    EXPECT_FLOAT_EQ(foe.currentHealth, 70.0f);
    // From the muzzle to the point at the screen's centre, on the enemy.
    EXPECT_NEAR(tracer.GetPosition(1).x, 19.5f, 0.2f);
    EXPECT_NEAR(tracer.GetPosition(1).z, 0.0f, 0.05f);
    EXPECT_NEAR(tracer.GetPosition(1).y, shooter.AimRay().origin.y, 0.05f);

    // Aiming while walking sideways: the hero keeps facing the camera's heading (+x) and strafes.
    auto facing = [&] { return Object("Hero").transform().forward(); };
    Hold(KeyCode::Mouse1, true);
    runtime->input().SetAxis("Horizontal", 1);
    const Vector3 from = HeroAt();
    RunUntil(runtime->time() + 0.5);
    EXPECT_GT(facing().x, 0.9999f);
    EXPECT_LT(HeroAt().z - from.z, -1.5f);  // to the camera's right
    // The camera turns a quarter, to -z: two frames later (the camera moves after the character)
    // the hero faces the new heading exactly.
    Get<character::ThirdPersonCamera>("Cam").yaw += 90.0f;
    Frames(2);
    EXPECT_LT(facing().z, -0.9999f);
    runtime->input().SetAxis("Horizontal", 0);
    Hold(KeyCode::Mouse1, false);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, TheLockSilencesEveryInputAndASeatedCharacterNeitherFallsNorCollides) {
    LoadArena();
    auto& input = Get<character::ShooterMeleeInput>("Hero");
    input.SetLockAllInput(true);
    const Vector3 from = HeroAt();
    runtime->input().SetAxis("Vertical", 1);
    Hold(KeyCode::Space, true);
    Hold(KeyCode::Mouse0, true);
    RunUntil(runtime->time() + 1);
    EXPECT_NEAR(glm::distance(HeroAt(), from), 0.0f, 0.01f);
    EXPECT_FALSE(input.FireHeld());
    EXPECT_FALSE(input.Jump());
    input.SetLockAllInput(false);
    Hold(KeyCode::Space, false);
    Hold(KeyCode::Mouse0, false);
    runtime->input().SetAxis("Vertical", 0);

    auto& hero = Get<character::ThirdPersonController>("Hero");
    hero.DisableGravityAndCollision();
    Object("Hero").transform().SetPosition({0, 5, 0});
    RunUntil(runtime->time() + 1);
    EXPECT_FLOAT_EQ(HeroAt().y, 5.0f);
    EXPECT_FALSE(Get<engine::CharacterController>("Hero").detectCollisions());
    hero.EnableGravityAndCollision();
    RunUntil(runtime->time() + 2);
    EXPECT_TRUE(hero.isGrounded);
    EXPECT_LT(HeroAt().y, 0.1f);
}

TEST_F(PackageTest, TheShooterKeepsItsIntervalMagazineAndReloadAndNeverHitsItsOwnLayer) {
    // An enemy straight ahead that never shoots back.
    LoadArena(Json::array({Enemy("Foe", {20, 0.05f, 0}, -90,
                                 {{"damage", 0}, {"currentHealth", 100}, {"strafeSpeed", 0}})}));
    auto& shooter = Get<character::Shooter>("Hero");
    auto& pistol = Get<character::ShooterWeapon>("Hero/Pistol");
    EXPECT_EQ(shooter.Current(), nullptr);
    ASSERT_TRUE(shooter.Equip(6));
    EXPECT_TRUE(Object("Hero/Pistol").activeSelf());

    Hold(KeyCode::Mouse0, true);
    RunUntil(runtime->time() + 1.2);  // shots at 0, 0.5, 1.0: the magazine is empty
    EXPECT_EQ(pistol.shotsFired, 3);
    EXPECT_EQ(pistol.hits, 3);
    EXPECT_FLOAT_EQ(Get<character::AIShooter>("Foe").currentHealth, 10.0f);
    EXPECT_TRUE(pistol.isReloading);
    // Each shot plays the weapon's sound as a one-shot: the last two still sound together.
    const auto& shots = Get<engine::AudioSource>("Hero/Pistol").oneShots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].clip.name, "PistolShot");
    EXPECT_EQ(shots[0].serial, 2u);
    EXPECT_EQ(shots[1].serial, 3u);
    // The tracer runs from the muzzle to the hit on the enemy's capsule.
    auto& tracer = Get<engine::LineRenderer>("Hero/Pistol");
    EXPECT_NEAR(tracer.GetPosition(1).x, 19.5f, 0.2f);
    RunUntil(runtime->time() + 1.0);
    EXPECT_FALSE(tracer.enabled());
    EXPECT_FALSE(pistol.isReloading);
    EXPECT_EQ(pistol.ammo, 2);  // reloaded, and the next shot has gone
    EXPECT_EQ(Get<character::AIShooter>("Foe").state, character::AIShooter::State::Dead);
    Hold(KeyCode::Mouse0, false);

    // The player's own layer is not in the weapon's mask: a shot from inside never stops at it.
    EXPECT_FALSE(engine::LayerMask::Contains(pistol.hitMask, 8));
}

// A reload moves rounds of the weapon's type from the holder's reserve into the magazine, never
// more than the reserve holds, and leaves other types alone; picking the weapon up adds a
// magazine of its type; once the reserve is spent the empty gun stays empty.
TEST_F(PackageTest, AReloadDrawsOnTheReserveOfItsAmmunitionType) {
    LoadArena(
        Json::array({Enemy("Foe", {20, 0.05f, 0}, -90,
                           {{"damage", 0}, {"currentHealth", 10000}, {"strafeSpeed", 0}}),
                     {{"name", "Crate"},
                      {"layer", 12},
                      {"position", {8, 1, 0}},
                      {"components",
                       {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 3, 1}}},
                        {{"type", "ItemCollection"}, {"items", {{{"id", 6}, {"amount", 1}}}}}}}}}));
    auto& inventory = Get<character::Inventory>("Hero");
    auto& pistol = Get<character::ShooterWeapon>("Hero/Pistol");
    pistol.ammoType = "9mm";
    inventory.AddRounds("5.56mm", 50);
    Tap(KeyCode::E);
    ASSERT_TRUE(Object("Hero/Pistol").activeSelf());
    EXPECT_EQ(pistol.Reserve(), 3);  // the pistol's own magazine
    inventory.AddRounds("9mm", 1);

    // Empties the magazine (three shots half a second apart), lets go and waits out the reload.
    auto emptyAndReload = [&] {
        Hold(KeyCode::Mouse0, true);
        RunUntil(runtime->time() + 1.2);
        Hold(KeyCode::Mouse0, false);
        EXPECT_EQ(pistol.ammo, 0);
    };
    struct Round {
        int magazine, reserve;
    };
    for (const Round& r : {Round{3, 1}, Round{1, 0}}) {
        SCOPED_TRACE(r.magazine);
        emptyAndReload();
        ASSERT_TRUE(pistol.isReloading);
        const float early = pistol.ReloadProgress();
        runtime->Frame();
        EXPECT_GT(pistol.ReloadProgress(), early);
        EXPECT_LT(pistol.ReloadProgress(), 1.0f);
        RunUntil(runtime->time() + 1.0);
        EXPECT_FALSE(pistol.isReloading);
        EXPECT_EQ(pistol.ammo, r.magazine);
        EXPECT_EQ(pistol.Reserve(), r.reserve);
    }
    // The last round goes; nothing is left to load.
    const int fired = pistol.shotsFired;
    Hold(KeyCode::Mouse0, true);
    RunUntil(runtime->time() + 1.5);
    Hold(KeyCode::Mouse0, false);
    EXPECT_EQ(pistol.shotsFired, fired + 1);
    EXPECT_EQ(pistol.ammo, 0);
    EXPECT_FALSE(pistol.isReloading);
    EXPECT_EQ(inventory.Rounds("5.56mm"), 50);
}

// An ammunition box goes into the reserve, each of its types by the catalogue's amount for every
// box picked up, and is not kept as an item; the drawn gun stays drawn and reloads from it.
TEST_F(PackageTest, AnAmmoBoxFillsTheReserveAndAReloadDrawsOnIt) {
    const Json box = {
        {"id", 13},
        {"name", "Ammo Box"},
        {"ammo", {{{"ammoType", "9mm"}, {"rounds", 5}}, {{"ammoType", "5.56mm"}, {"rounds", 7}}}}};
    LoadArena(Json::array(
        {{{"name", "Items"}, {"components", {{{"type", "ItemListData"}, {"items", {box}}}}}},
         {{"name", "Box"},
          {"layer", 12},
          {"position", {8, 1, 0}},
          {"components",
           {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 3, 1}}},
            {{"type", "ItemCollection"},
             {"itemListData", {{"ref", "Items"}}},
             {"items", {{{"id", 13}, {"amount", 2}}}}}}}}}));
    auto& inventory = Get<character::Inventory>("Hero");
    auto& pistol = Get<character::ShooterWeapon>("Hero/Pistol");
    pistol.ammoType = "9mm";
    inventory.items = {6};
    ASSERT_TRUE(Get<character::Shooter>("Hero").Equip(6));
    runtime->Frame();
    EXPECT_EQ(pistol.Reserve(), 0);

    Tap(KeyCode::E);
    EXPECT_FALSE(Object("Box").activeSelf());
    EXPECT_EQ(inventory.items, std::vector<int>{6});
    EXPECT_EQ(pistol.Reserve(), 10);
    EXPECT_EQ(inventory.Rounds("5.56mm"), 14);
    EXPECT_EQ(Get<PickUpLog>("Log").ids, std::vector<int>{13});
    EXPECT_TRUE(Object("Hero/Pistol").activeSelf());

    Hold(KeyCode::Mouse0, true);
    RunUntil(runtime->time() + 1.2);
    Hold(KeyCode::Mouse0, false);
    RunUntil(runtime->time() + 1.2);
    EXPECT_EQ(pistol.ammo, 3);
    EXPECT_EQ(pistol.Reserve(), 7);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, PuttingWeaponsAwayStopsFireAndDrawingTakesThemOut) {
    LoadArena();
    auto& shooter = Get<character::Shooter>("Hero");
    shooter.Equip(6);
    auto& hide = Get<character::DrawHideWeapons>("Hero");
    hide.HideWeapons(false);
    EXPECT_TRUE(Object("Hero/Pistol").activeSelf());  // still going away
    RunUntil(runtime->time() + 0.2);
    EXPECT_FALSE(Object("Hero/Pistol").activeSelf());
    Hold(KeyCode::Mouse0, true);
    Frames(3);
    EXPECT_EQ(Get<character::ShooterWeapon>("Hero/Pistol").shotsFired, 0);
    hide.DrawWeapons();
    EXPECT_TRUE(Object("Hero/Pistol").activeSelf());
    Frames(2);
    EXPECT_EQ(Get<character::ShooterWeapon>("Hero/Pistol").shotsFired, 1);
    hide.HideWeapons(true);
    EXPECT_FALSE(Object("Hero/Pistol").activeSelf());
}

TEST_F(PackageTest, PickingUpTakesOnlyTheItemUnderTheCentreWithinReach) {
    auto crate = [](const std::string& name, Vector3 at, int id) {
        return Json{{"name", name},
                    {"layer", 12},
                    {"position", {at.x, at.y, at.z}},
                    {"components",
                     {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 3, 1}}},
                      {{"type", "ItemCollection"}, {"items", {{{"id", id}, {"amount", 1}}}}}}}};
    };
    // One ahead within reach, one ahead but beyond 50 from the camera, one off to the side.
    LoadArena(Json::array({crate("Far", {60, 1, 0}, 1), crate("Side", {5, 1, 6}, 2)}));
    Tap(KeyCode::E);
    EXPECT_TRUE(Get<character::Inventory>("Hero").items.empty());
    EXPECT_TRUE(Object("Far").activeSelf());

    Object("Far").transform().SetPosition({10, 1, 0});
    Frames(2);
    Tap(KeyCode::E);
    EXPECT_EQ(Get<character::Inventory>("Hero").items, std::vector<int>{1});
    EXPECT_FALSE(Object("Far").activeSelf());
    EXPECT_TRUE(Object("Side").activeSelf());
    EXPECT_EQ(Get<PickUpLog>("Log").ids, std::vector<int>{1});
    // Item 6 draws the pistol.
    Object("Side").transform().SetPosition({8, 1, 0});
    Object("Side").GetComponent<character::ItemCollection>()->items[0]->id = 6;
    Frames(2);
    Tap(KeyCode::E);
    EXPECT_TRUE(Object("Hero/Pistol").activeSelf());
}

TEST_F(PackageTest, TheCameraClampsItsPitchAvoidsWallsAndKeepsTheHeroUprightDuringTheAbility) {
    LoadArena(Json::array({{{"name", "Wall"},
                            {"position", {-2.5, 1, 0}},
                            {"components", {{{"type", "BoxCollider"}, {"size", {0.2, 4, 4}}}}}}}));
    auto& rig = Get<character::ThirdPersonCamera>("Cam");
    // Behind the hero a wall stands 2.5 m off: the camera comes in in front of it.
    Frames(2);
    EXPECT_GT(Object("Cam").transform().position().x, -2.5f);
    // Looking up and down stops at the limits.
    for (float mouseY : {-5000.0f, 5000.0f}) {
        runtime->input().AddMouseDelta(0, mouseY);
        Frames(2);
        EXPECT_FLOAT_EQ(rig.pitch, mouseY < 0 ? rig.maxPitch : rig.minPitch);
    }
    // While the ability is in use the camera keeps its heading but drops its tilt, and the hero
    // faces the same way, upright.
    runtime->input().AddMouseDelta(250, 0);  // a turn of 30 degrees at 0.12 degrees a pixel
    Get<AbilityFlag>("Hero").on = true;
    runtime->Frame();
    const engine::Quaternion camera = Object("Cam").transform().rotation();
    const engine::Quaternion hero = Object("Hero").transform().rotation();
    EXPECT_NEAR(camera.x, 0.0f, 1e-5f);
    EXPECT_NEAR(camera.z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(camera, hero)), 1.0f, 1e-5f);
    EXPECT_NEAR(Object("Hero").transform().up().y, 1.0f, 1e-5f);
    EXPECT_NEAR(Object("Hero").transform().eulerAngles().y, 120.0f, 0.01f);
}

TEST_F(PackageTest, TheLookTurnsByTheSensitivityAndInvertSettingsFromTheMouseAndAFingerDrag) {
    // A control on the right half of the screen (1920 x 1080): a finger that lands on it fires,
    // it does not look.
    LoadArena(Json::array(
        {{{"name", "Hud"},
          {"components", {{{"type", "Canvas"}}}},
          {"children",
           {{{"name", "FireButton"},
             {"components",
              {{{"type", "ScreenRect"}, {"screenPosition", {1700, 300}}, {"size", {200, 200}}},
               {{"type", "Image"}},
               {{"type", "Button"}}}}}}}}}));
    auto& rig = Get<character::ThirdPersonCamera>("Cam");
    engine::InputState& input = runtime->input();
    struct Case {
        float sensitivity;
        bool invertY;
        bool touch;  // a drag of the look finger instead of the mouse
        engine::Vector2 from, by;
        float yaw, pitch;  // the turn, degrees
    };
    // 0.12 degrees a pixel at sensitivity 1; the mouse's y and a drag's y are both up.
    const Case cases[] = {
        {1.0f, false, false, {}, {100, 50}, 12.0f, -6.0f},
        {2.5f, true, false, {}, {-40, 50}, -12.0f, 15.0f},
        {0.5f, false, true, {1400, 700}, {200, -100}, 12.0f, 6.0f},
        {2.0f, true, true, {1000, 200}, {-50, 25}, -12.0f, 6.0f},
        // The left half moves the character, a control takes its own finger: neither looks.
        {1.0f, false, true, {500, 500}, {300, 100}, 0.0f, 0.0f},
        {1.0f, false, true, {1700, 300}, {300, 100}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sensitivity << (c.invertY ? " inverted" : "")
                                        << (c.touch ? " touch at " : " mouse ") << c.from.x);
        ASSERT_TRUE(engine::SetPlayerSetting(*runtime, engine::PlayerSetting::LookSensitivity,
                                             c.sensitivity));
        ASSERT_TRUE(engine::SetPlayerSetting(*runtime, engine::PlayerSetting::InvertY,
                                             c.invertY ? 1.0f : 0.0f));
        rig.pitch = 0.0f;
        const float yaw = rig.yaw;
        if (c.touch) {
            input.TouchDown(0, c.from);
            runtime->Frame();
            // The drag in two moves, over two frames, then the finger lifts.
            input.TouchMove(0, c.from + c.by * 0.5f);
            runtime->Frame();
            input.TouchMove(0, c.from + c.by);
            runtime->Frame();
            input.TouchUp(0, c.from + c.by, false);
            Frames(2);
        } else {
            input.AddMouseDelta(c.by.x, c.by.y);
            Frames(2);
        }
        EXPECT_NEAR(rig.yaw - yaw, c.yaw, 1e-3f);
        EXPECT_NEAR(rig.pitch, c.pitch, 1e-3f);
    }
    // The look finger keeps looking when its drag goes on over a control and the left half.
    const float yaw = rig.yaw;
    input.TouchDown(1, {1200, 600});
    runtime->Frame();
    input.TouchMove(1, {1700, 300});
    runtime->Frame();
    input.TouchMove(1, {500, 300});
    Frames(2);
    EXPECT_NEAR(rig.yaw - yaw, (500 - 1200) * 0.12f, 1e-3f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, TheViewWidensToTheFieldOfViewSettingAndNarrowsWhileAiming) {
    LoadArena();
    auto& camera = Get<engine::Camera>("Cam");
    ASSERT_TRUE(engine::SetPlayerSetting(*runtime, engine::PlayerSetting::FieldOfView, 85.0f));
    runtime->Frame();
    EXPECT_FLOAT_EQ(camera.fieldOfView, 85.0f);
    Hold(KeyCode::Mouse1, true);
    runtime->Frame();
    EXPECT_FLOAT_EQ(camera.fieldOfView, Get<character::Shooter>("Hero").aimFieldOfView);
    Hold(KeyCode::Mouse1, false);
    runtime->Frame();
    EXPECT_FLOAT_EQ(camera.fieldOfView, 85.0f);
}

TEST_F(PackageTest, AGrenadeGoesOffAtItsFuseItsDamageFallingWithDistanceAndStoppedByWalls) {
    auto body = [](const std::string& name, Vector3 at, Json extra = Json::array()) {
        Json object = {
            {"name", name},
            {"layer", 10},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}, {{"type", "Test.HitLog"}}}}};
        if (!extra.empty()) object["children"] = extra;
        return object;
    };
    // Far from the arena's hero, on open ground; the blast 8 units round at (100, 1, 100).
    LoadArena(Json::array(
        {{{"name", "Blast"},
          {"position", {100, 1, 100}},
          {"components",
           {{{"type", "SphereCollider"}, {"radius", 0.1}},
            {{"type", "Grenade"},
             {"fuseTime", 1},
             {"radius", 8},
             {"maxDamage", 100},
             {"blastSound", {{"clip", "Explosion"}, {"length", 2}}}}}}},
         body("Near", {102, 1, 100}),
         body("Far", {100, 1, 106}),
         body("Beyond", {109, 1, 100}),
         // Two colliders, one body: hit once.
         body("Twice", {97, 1, 100},
              Json::array({{{"name", "Arm"},
                            {"position", {0, 0, 0.5}},
                            {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}}}})),
         // Behind a wall: sheltered.
         body("Sheltered", {100, 1, 96}),
         {{"name", "Wall"},
          {"position", {100, 1, 98}},
          {"components", {{{"type", "BoxCollider"}, {"size", {4, 4, 0.2}}}}}}}));
    const double thrownAt = 0.0;  // its first frame
    RunUntil(thrownAt + 0.9);
    ASSERT_NE(runtime->FindObject("Blast"), nullptr);
    EXPECT_EQ(Get<HitLog>("Near").hits, 0);
    RunUntil(thrownAt + 1.1);
    EXPECT_EQ(runtime->FindObject("Blast"), nullptr);
    // Its sound outlives it, heard from where it went off, and goes once it has played.
    engine::SceneObject* sound = runtime->FindObject("One shot audio");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->transform().position(), Vector3(100, 1, 100));
    auto& blast = *sound->GetComponent<engine::AudioSource>();
    EXPECT_TRUE(blast.isPlaying());
    EXPECT_EQ(blast.playingClip().name, "Explosion");
    EXPECT_EQ(blast.spatialBlend, 1.0f);
    RunUntil(thrownAt + 3.2);
    EXPECT_EQ(runtime->FindObject("One shot audio"), nullptr);
    struct Case {
        const char* body;
        float damage;
        int hits;
    };
    const Case cases[] = {{"Near", 75.0f, 1},
                          {"Far", 25.0f, 1},
                          {"Beyond", 0.0f, 0},
                          {"Twice", 62.5f, 1},
                          {"Sheltered", 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_NEAR(Get<HitLog>(c.body).taken, c.damage, 0.01f);
        EXPECT_EQ(Get<HitLog>(c.body).hits, c.hits);
    }
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, ASmokeCloudHidesThePlayerFromAnAIShooterForItsLifetime) {
    // The shooter looks down -x at the hero, 10 units off; a smoke grenade goes off between them.
    LoadArena(Json::array({Enemy("AI", {6, 0, 0}, -90),
                           {{"name", "Smoke"},
                            {"position", {1, 0.5, 0}},
                            {"components",
                             {{{"type", "Grenade"},
                               {"kind", "Smoke"},
                               {"fuseTime", 100},
                               {"smokeCloud", {{"template", "SmokeCloud"}}}}}}}}));
    auto& ai = Get<character::AIShooter>("AI");
    EXPECT_TRUE(ai.CanSeeTarget());
    Get<character::Grenade>("Smoke").Explode();
    runtime->Frame();
    ASSERT_NE(runtime->FindObject("SmokeCloud"), nullptr);
    const float lifeTime = Get<character::SmokeCloud>("SmokeCloud").lifeTime;
    const double from = runtime->time();
    EXPECT_FALSE(ai.CanSeeTarget());
    RunUntil(from + lifeTime - 0.5);
    EXPECT_FALSE(ai.CanSeeTarget());
    RunUntil(from + lifeTime + 0.5);
    EXPECT_EQ(runtime->FindObject("SmokeCloud"), nullptr);
    EXPECT_TRUE(ai.CanSeeTarget());
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, GAndHTakeAGrenadeInHandTheFireInputThrowsItAndTheGunComesBack) {
    LoadArena();
    auto& thrower = Get<character::GrenadeThrower>("Hero");
    auto& inventory = Get<character::Inventory>("Hero");
    auto& pistol = Object("Hero/Pistol");
    using Held = character::GrenadeThrower::Held;
    ASSERT_TRUE(Get<character::Shooter>("Hero").Equip(6));
    inventory.items = {6, thrower.fragItemId};
    runtime->Frame();
    ASSERT_TRUE(pistol.activeInHierarchy());

    // No smoke grenade held: G changes nothing. H takes the grenade, the gun put away.
    Tap(KeyCode::G);
    EXPECT_EQ(thrower.held, Held::None);
    EXPECT_TRUE(pistol.activeInHierarchy());
    Tap(KeyCode::H);
    EXPECT_EQ(thrower.held, Held::Frag);
    EXPECT_FALSE(pistol.activeInHierarchy());

    // Aiming shows the arc from the hand, falling away ahead.
    Hold(KeyCode::Mouse1, true);
    runtime->Frame();
    auto& arc = Get<engine::LineRenderer>("Hero/Arc");
    EXPECT_TRUE(arc.enabled());
    ASSERT_GT(arc.positionCount(), 3);
    EXPECT_LT(arc.GetPosition(arc.positionCount() - 1).y, arc.GetPosition(0).y);

    // Fire throws it: a body on its way with the throw's speed, one grenade fewer, no shot; the
    // gun comes back once the fire input is let go.
    const int shots = Get<character::ShooterWeapon>("Hero/Pistol").ammo;
    Hold(KeyCode::Mouse0, true);
    runtime->Frame();
    const double thrownAt = runtime->time();
    engine::SceneObject* thrown = runtime->FindObject("FragGrenade");
    ASSERT_NE(thrown, nullptr);
    EXPECT_NEAR(glm::length(thrown->GetComponent<engine::RigidBody>()->velocity()),
                thrower.throwSpeed, 1.0f);
    EXPECT_EQ(thrower.held, Held::None);
    EXPECT_EQ(thrower.Count(Held::Frag), 0);
    EXPECT_FALSE(arc.enabled());
    runtime->Frame();
    EXPECT_FALSE(pistol.activeInHierarchy());
    Hold(KeyCode::Mouse0, false);
    Hold(KeyCode::Mouse1, false);
    runtime->Frame();
    EXPECT_TRUE(pistol.activeInHierarchy());
    EXPECT_EQ(Get<character::ShooterWeapon>("Hero/Pistol").ammo, shots);
    // None left: H keeps the gun.
    Tap(KeyCode::H);
    EXPECT_EQ(thrower.held, Held::None);
    EXPECT_TRUE(pistol.activeInHierarchy());

    // The number keys put a grenade away unthrown.
    inventory.items.push_back(thrower.smokeItemId);
    Tap(KeyCode::G);
    EXPECT_EQ(thrower.held, Held::Smoke);
    Tap(KeyCode::Alpha1);
    EXPECT_EQ(thrower.held, Held::None);
    EXPECT_TRUE(pistol.activeInHierarchy());
    EXPECT_EQ(thrower.Count(Held::Smoke), 1);

    // A weapon drawn by a pick-up while a grenade is in hand stays away until the grenade goes.
    Tap(KeyCode::G);
    ASSERT_EQ(thrower.held, Held::Smoke);
    Get<character::Shooter>("Hero").Equip(6);
    runtime->Frame();
    EXPECT_FALSE(pistol.activeInHierarchy());
    Tap(KeyCode::Alpha2);
    EXPECT_TRUE(pistol.activeInHierarchy());

    // The thrown grenade goes off at its fuse with a flash that is gone soon after.
    RunUntil(thrownAt + 2.9);
    EXPECT_NE(runtime->FindObject("FragGrenade"), nullptr);
    RunUntil(thrownAt + 3.05);
    EXPECT_EQ(runtime->FindObject("FragGrenade"), nullptr);
    EXPECT_NE(runtime->FindObject("GrenadeBlast"), nullptr);
    RunUntil(thrownAt + 3.6);
    EXPECT_EQ(runtime->FindObject("GrenadeBlast"), nullptr);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PackageTest, AnAIShooterGoesFromIdleToChaseToShootAndIsPutAwayAfterDeath) {
    LoadArena(Json::array({Enemy("Foe", {30, 0.05f, 0}, -90, {{"attackRange", 15}}),
                           Enemy("Blind", {0, 0.05f, 30}, 0)}));  // looks away from the hero
    auto& foe = Get<character::AIShooter>("Foe");
    auto& blind = Get<character::AIShooter>("Blind");
    Frames(2);
    EXPECT_EQ(foe.state, character::AIShooter::State::Chase);
    EXPECT_EQ(blind.state, character::AIShooter::State::Idle);
    RunUntil(runtime->time() + 6);
    EXPECT_EQ(foe.state, character::AIShooter::State::Shoot);
    EXPECT_LE(glm::distance(Object("Foe").transform().position(), HeroAt()), 15.5f);
    EXPECT_GT(foe.hits, 0);
    EXPECT_FLOAT_EQ(Health(), 100.0f - 10.0f * static_cast<float>(foe.hits));
    EXPECT_EQ(blind.shotsFired, 0);
    // Every shot is heard: its sound (2 s, shots every 1 s) was played once a shot.
    const auto& heard = Get<engine::AudioSource>("Foe").oneShots();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().serial, static_cast<uint64_t>(foe.shotsFired));
    EXPECT_EQ(heard.back().clip.name, "RifleShot");
    EXPECT_TRUE(Get<engine::AudioSource>("Blind").oneShots().empty());

    foe.TakeHit(1000);
    EXPECT_EQ(foe.state, character::AIShooter::State::Dead);
    EXPECT_EQ(foe.currentHealth, 0.0f);
    const int shots = foe.shotsFired;
    RunUntil(runtime->time() + 0.9);
    EXPECT_TRUE(Object("Foe").activeSelf());
    RunUntil(runtime->time() + 0.2);
    EXPECT_FALSE(Object("Foe").activeSelf());
    EXPECT_EQ(foe.shotsFired, shots);

    // A hit alerts the one looking away.
    blind.TakeHit(1);
    Frames(2);
    EXPECT_NE(blind.state, character::AIShooter::State::Idle);
}

// A shooter that loses sight of the player behind a wall lobs a grenade at where it last saw the
// player once its wait has run out, and no more than it carries; in the open it only shoots.
TEST_F(PackageTest, AnAIShooterLobsAGrenadeOverTheWallThatHidesThePlayer) {
    const Json thrower = {{"grenade", {{"template", "FragGrenade"}}},
                          {"grenades", 2},
                          {"throwCooldownMin", 3},
                          {"throwCooldownMax", 4}};
    struct Case {
        const char* what;
        const char* cover;  // activated a moment after the shooter first sees the hero
        bool throws;
    };
    for (const Case c : {Case{"behind a wall", "Wall", true}, Case{"in smoke", "Smoke", false},
                         Case{"in the open", nullptr, false}}) {
        SCOPED_TRACE(c.what);
        const double loadedAt = runtime->time();
        LoadArena(Json::array(
            {Enemy("AI", {16, 0.05f, 0}, -90, thrower),
             {{"name", "Wall"},
              {"active", false},
              {"position", {8, 1.5, 0}},
              {"components", {{{"type", "BoxCollider"}, {"size", {0.4, 3, 6}}}}}},
             {{"name", "Smoke"},
              {"active", false},
              {"position", {8, 1, 0}},
              {"components", {{{"type", "SmokeCloud"}, {"radius", 3}, {"lifeTime", 100}}}}}}));
        auto& ai = Get<character::AIShooter>("AI");
        auto& health = Get<Cirvane::SimpleHealth>("Hero");
        health.Health = 10000.0f;
        Frames(2);
        ASSERT_GE(ai.lastSeenTime, 0.0f);
        const float waitEnds = ai.nextThrowAt;
        // The wait starts at first sight, between the load and the latest sight.
        EXPECT_GE(waitEnds, loadedAt + 3.0);
        EXPECT_LE(waitEnds, ai.lastSeenTime + 4.0f);
        if (c.cover) Object(c.cover).SetActive(true);

        // Follow every grenade in flight to where it goes off, and the hero's health at that time.
        std::vector<Vector3> blasts;
        std::vector<float> blastDamage;
        Vector3 lastAt{0.0f};
        float healthBefore = health.Health;
        bool inFlight = false;
        int firstThrowFrame = -1;
        const double start = runtime->time();
        for (int frame = 0; runtime->time() < start + 12.0; ++frame) {
            runtime->Frame();
            engine::SceneObject* grenade = runtime->FindObject("FragGrenade");
            if (grenade && !inFlight) {
                inFlight = true;
                if (firstThrowFrame < 0) {
                    firstThrowFrame = frame;
                    EXPECT_GE(runtime->time(), waitEnds - 0.05);
                }
            }
            if (grenade) {
                lastAt = grenade->transform().position();
                healthBefore = health.Health;
            } else if (inFlight) {
                inFlight = false;
                blasts.push_back(lastAt);
                blastDamage.push_back(healthBefore - health.Health);
            }
        }
        if (!c.throws) {
            EXPECT_TRUE(blasts.empty());
            EXPECT_EQ(ai.grenades, 2);
            if (!c.cover) {
                EXPECT_GT(ai.shotsFired, 5);
            }
            continue;
        }
        // Two grenades carried, two thrown, each landing by the hero and hurting it by the blast
        // rule (the hero stands still: its last seen position is where it is).
        EXPECT_EQ(ai.grenades, 0);
        ASSERT_EQ(blasts.size(), 2u);
        const Vector3 hero = HeroAt();
        for (size_t i = 0; i < blasts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(
                glm::distance(Vector3(blasts[i].x, 0, blasts[i].z), Vector3(hero.x, 0, hero.z)),
                2.5f);
            EXPECT_LT(blasts[i].x, 8.0f);  // on the hero's side of the wall
            EXPECT_GT(blastDamage[i], 50.0f);
        }
        // The wall hides the hero: after the first moment no shot lands.
        EXPECT_LE(ai.hits, 3);
        EXPECT_EQ(Errors(), 0u) << AllLog();
    }
}

TEST_F(PackageTest, AShooterThatIsShotToDeathTakesThePlayerDownToo) {
    // Zone-free health: the shots alone bring the player to 0 and destroy the object.
    LoadArena(
        Json::array({Enemy("Foe", {5, 0.05f, 0}, -90, {{"damage", 60}, {"fireInterval", 0.5}})}));
    RunUntil(runtime->time() + 1.2);
    EXPECT_EQ(runtime->FindObject("Hero"), nullptr);
    Frames(5);  // the AI goes idle without a target; nothing fails
    EXPECT_EQ(Get<character::AIShooter>("Foe").state, character::AIShooter::State::Idle);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

}  // namespace
