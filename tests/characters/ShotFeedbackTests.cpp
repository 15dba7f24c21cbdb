// What a shot shows in the match scene: the muzzle's flash and the impacts from pools that stay
// the same size however much is fired, the hit character's flash left exactly as it found it, the
// damage arcs' bearings, and the view's recoil and jolt, which turn the picture but never the aim.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "characters/CharacterChoice.h"
#include "characters/DamageIndicator.h"
#include "engine/core/Pool.h"
#include "engine/media/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRect.h"
#include "packages/character/AIShooter.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterWeapon.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/effects/MuzzleFlashes.h"
#include "packages/effects/ShotImpacts.h"
#include "tests/zone/ZoneFixture.h"
#include "zone/SimpleHealth.h"

using Tarvex::GameManager::CharacterIdentifier;

namespace {

class ShotFeedbackTest : public zone_testing::ZoneTest {
  protected:
    /// The match as Zain with the AK-47 drawn, at 60 frames a second.
    void StartMatch() {
        runtime = std::make_unique<engine::Runtime>(library);
        engine::UseSettingsInMemory(*runtime);
        SetFrameTime(1.0 / 60.0);
        runtime->random().Seed(3);
        runtime->ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine =
            CharacterIdentifier::ZAIN;
        runtime->LoadScene("mobileXXX");
        // The character spawns as the match starts.
        for (int i = 0; i < 30 && !runtime->FindObject("Zain"); ++i)
            runtime->Frame();
        hero = &Object("Zain");
        ASSERT_TRUE(hero->GetComponent<character::Shooter>()->Equip(2));
        ak = hero->GetComponent<character::Shooter>()->Current();
        runtime->Frame();
    }

    /// A shot of the AK-47 from its muzzle at a world point.
    bool FireAt(const engine::Vector3& at) {
        const engine::Vector3 from = ak->muzzle->position();
        return ak->Fire({from, glm::normalize(at - from)});
    }

    /// An AI shooter standing `distance` away from the player along `direction` (flat), holding
    /// its fire; a frame runs, so that shots meet it there.
    engine::SceneObject& PlaceEnemy(const char* name, const engine::Vector3& direction,
                                    float distance = 10.0f) {
        engine::SceneObject& enemy = Object(name);
        enemy.GetComponent<character::AIShooter>()->SetEnabled(false);
        enemy.transform().SetPosition(hero->transform().position() + direction * distance);
        runtime->Frame();
        return enemy;
    }

    engine::SceneObject* hero = nullptr;
    character::ShooterWeapon* ak = nullptr;
};

TEST_F(ShotFeedbackTest, ManyShotsMakeNoObjectAndTakeNoMemory) {
    StartMatch();
    ak->fireInterval = 0.0f;
    ak->damage = 0.0f;
    ak->magazineSize = ak->ammo = 1 << 20;
    engine::SceneObject& enemy = PlaceEnemy("Enemies/Enemy 4", hero->transform().forward(), 8.0f);
    auto& flashes = *Object("ShotEffects").GetComponent<effects::MuzzleFlashes>();
    auto& impacts = *Object("ShotEffects").GetComponent<effects::ShotImpacts>();
    // Every frame a shot, at the shooter (a hit flash) and at the ground (a spark) in turn.
    auto shoot = [&](int shots) {
        for (int i = 0; i < shots; ++i) {
            const engine::Vector3 at =
                i % 2 ? enemy.transform().position() + engine::Vec3::up
                      : hero->transform().position() + hero->transform().forward() * 3.0f;
            ASSERT_TRUE(FireAt(at));
            runtime->Frame();
        }
    };
    shoot(40);
    const size_t objects = runtime->AllObjects().size();
    const size_t blocks = engine::detail::CurrentPoolUsage().blockBytes;
    const int flashesBefore = flashes.flashes, sparksBefore = impacts.sparks;
    shoot(400);
    EXPECT_GE(flashes.flashes - flashesBefore, 400);
    EXPECT_GE(impacts.sparks - sparksBefore, 200);  // and the AI shooters' misses
    EXPECT_GE(impacts.hitFlashes, 200);
    EXPECT_EQ(runtime->AllObjects().size(), objects);
    EXPECT_EQ(engine::detail::CurrentPoolUsage().blockBytes, blocks);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(ShotFeedbackTest, AHitFlashLightsTheVictimAndLeavesItExactlyAsItWas) {
    StartMatch();
    engine::SceneObject& enemy = PlaceEnemy("Enemies/Enemy 4", hero->transform().forward(), 8.0f);
    // One renderer already had a light of its own; each must end as it began.
    std::vector<engine::Renderer*> renderers =
        enemy.GetComponentsInChildren<engine::Renderer>(true);
    ASSERT_FALSE(renderers.empty());
    renderers.front()->highlight = engine::Color(0.1f, 0.2f, 0.3f, 0.0f);
    std::vector<engine::Color> before;
    for (auto* r : renderers)
        before.push_back(r->highlight);

    ASSERT_TRUE(FireAt(enemy.transform().position() + engine::Vec3::up));
    runtime->Frame();
    for (auto* r : renderers)
        EXPECT_GT(r->highlight.r, 0.3f) << r->gameObject().Path();
    RunUntil(runtime->time() +
             Object("ShotEffects").GetComponent<effects::ShotImpacts>()->hitFlashTime);
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(renderers[i]->highlight, before[i]) << renderers[i]->gameObject().Path();
}

TEST_F(ShotFeedbackTest, DamageArcsPointToWhereTheShotsCameFrom) {
    StartMatch();
    auto& indicator = *Object("GameManager").GetComponent<DamageIndicator>();
    auto& health = *hero->GetComponent<Cirvane::SimpleHealth>();
    // The camera's flat facing, and its right.
    engine::Vector3 ahead = Object("Main Camera").transform().forward();
    ahead.y = 0.0f;
    ahead = glm::normalize(ahead);
    const engine::Vector3 right(ahead.z, 0.0f, -ahead.x);

    struct Case {
        const char* shooter;
        engine::Vector3 direction;
        float angle;
    };
    const Case cases[] = {{"Enemies/Enemy 4", ahead, 0.0f},
                          {"Enemies/Enemy 5", right, 90.0f},
                          {"Enemies/Enemy 6", -right, -90.0f},
                          {"Enemies/Enemy 7", -ahead, 180.0f}};
    // All four at once: each takes an arc of its own.
    for (const Case& c : cases) {
        PlaceEnemy(c.shooter, c.direction);
        character::LandShot(health, Object(c.shooter), "", 1.0f);
    }
    runtime->Frame();
    ASSERT_EQ(indicator.angles.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].shooter);
        // Behind reads as 180 or -180.
        const float off = std::remainder(indicator.angles[i] - cases[i].angle, 360.0f);
        EXPECT_NEAR(off, 0.0f, 1.0f);
        EXPECT_GT(indicator.alphas[i], 0.9f);
        const auto& arc = *indicator.arcs[i];
        const engine::Vector2 towards = glm::normalize(arc.screenPosition - indicator.crosshair);
        const float a = glm::radians(cases[i].angle);
        EXPECT_NEAR(towards.x, std::sin(a), 0.02f);
        EXPECT_NEAR(towards.y, std::cos(a), 0.02f);
        EXPECT_NEAR(std::remainder(arc.rotation + cases[i].angle, 360.0f), 0.0f, 1.0f);
    }

    // Half a second on, the one from the right hits again: its own arc is renewed, the others fade.
    RunUntil(runtime->time() + 0.5);
    character::LandShot(health, Object("Enemies/Enemy 5"), "", 1.0f);
    runtime->Frame();
    EXPECT_GT(indicator.alphas[1], 0.95f);
    EXPECT_LT(indicator.alphas[0], 0.55f);
    EXPECT_EQ(indicator.shown, 5);
    RunUntil(runtime->time() + indicator.fadeTime);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(indicator.alphas[i], 0.0f);
        EXPECT_FALSE(indicator.arcs[i]->gameObject().GetComponent<engine::Image>()->enabled());
    }
}

TEST_F(ShotFeedbackTest, RecoilAndJoltTurnThePictureNotTheAimAndComeBackToRest) {
    StartMatch();
    auto& rig = *Object("Main Camera").GetComponent<character::ThirdPersonCamera>();
    auto& camera = *Object("Main Camera").GetComponent<engine::Camera>();
    auto& shooter = *hero->GetComponent<character::Shooter>();
    auto aimUntouched = [&] {
        const engine::Quaternion view = engine::Euler(rig.pitch, rig.yaw, 0.0f);
        EXPECT_LT(glm::length(camera.transform().forward() - view * engine::Vec3::forward), 1e-5f);
        EXPECT_LT(glm::length(shooter.AimRay().direction - camera.transform().forward()), 1e-5f);
    };

    ASSERT_TRUE(FireAt(hero->transform().position() + hero->transform().forward() * 30.0f));
    runtime->Frame();
    EXPECT_GT(rig.recoil, 0.5f * ak->recoil);
    EXPECT_EQ(camera.shakeAngles, engine::Vector3(-rig.recoil, 0.0f, 0.0f));
    aimUntouched();
    RunUntil(runtime->time() + 1.0);
    EXPECT_EQ(rig.recoil, 0.0f);
    EXPECT_EQ(camera.shakeAngles, engine::Vector3(0.0f));

    // A hit from the right jolts the picture to the left first, then dies out.
    engine::Vector3 right = Object("Main Camera").transform().right();
    right.y = 0.0f;
    character::LandShot(*hero->GetComponent<Cirvane::SimpleHealth>(),
                        PlaceEnemy("Enemies/Enemy 5", glm::normalize(right)), "", 1.0f);
    runtime->Frame();
    EXPECT_GT(rig.kick, 0.0f);
    EXPECT_LT(camera.shakeAngles.y, 0.0f);
    aimUntouched();
    RunUntil(runtime->time() + rig.hitKickTime);
    EXPECT_EQ(rig.kick, 0.0f);
    EXPECT_EQ(camera.shakeAngles, engine::Vector3(0.0f));
}

}  // namespace
