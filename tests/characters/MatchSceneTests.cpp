// The match scene as shipped: it loads with every template checked against it, the chosen
// character spawns and is handed the camera and interface, the zone runs a whole cycle and wears
// the idle player down, the HUD says the player is out, and every gun is heard.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "characters/CharacterChoice.h"
#include "characters/EndScreen.h"
#include "characters/HealthBar.h"
#include "characters/HitMarker.h"
#include "characters/LowHealthEdge.h"
#include "characters/MatchFeed.h"
#include "characters/MatchOutcome.h"
#include "characters/Minimap.h"
#include "characters/TarvexActionMode.h"
#include "characters/WeaponHud.h"
#include "engine/input/ScriptedInput.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneLoader.h"
#include "engine/storage/PlayerSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyButton.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"
#include "packages/character/AIShooter.h"
#include "packages/character/DrawHideWeapons.h"
#include "packages/character/Grenade.h"
#include "packages/character/GrenadeThrower.h"
#include "packages/character/Inventory.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterWeapon.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/effects/BrightnessContrastSaturation.h"
#include "packages/effects/WaterDrops.h"
#include "packages/joystick/Joystick.h"
#include "tests/zone/ZoneFixture.h"
#include "zone/SimpleHealth.h"

using Cirvane::Zone;
using Tarvex::GameManager::CharacterIdentifier;

namespace {

class MatchSceneTest : public zone_testing::ZoneTest {
  protected:
    void StartMatch(uint64_t seed, CharacterIdentifier choice = CharacterIdentifier::none) {
        runtime = std::make_unique<engine::Runtime>(library);
        engine::UseSettingsInMemory(*runtime);
        SetFrameTime(0.25);
        runtime->random().Seed(seed);
        runtime->ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine = choice;
        runtime->LoadScene("mobileXXX");
        runtime->Frame();
    }
};

TEST_F(MatchSceneTest, LoadsWithItsTemplatesAndSpawnsTheChosenCharacter) {
    auto problems = engine::SceneLoader::Check(library, "mobileXXX", false);
    for (const auto& p : problems)
        ADD_FAILURE() << p.ToString();

    struct Case {
        CharacterIdentifier choice;
        const char* spawned;
    };
    // The scene's own choice is Varuzur.
    const Case cases[] = {{CharacterIdentifier::none, "Varuzur"},
                          {CharacterIdentifier::MARIA, "Maria"},
                          {CharacterIdentifier::ZAIN, "Zain"},
                          {CharacterIdentifier::DAMIEN, "Damien"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawned);
        StartMatch(1, c.choice);
        engine::SceneObject* character = runtime->FindObject(c.spawned);
        ASSERT_NE(character, nullptr);
        EXPECT_NEAR(glm::distance(character->transform().position(),
                                  Object("SpawnPoint").transform().position()),
                    0.0f, 0.1f);
        // Handed over: the camera follows it and reads its ability; it walks by the camera.
        auto* rig = Object("Main Camera").GetComponent<character::ThirdPersonCamera>();
        EXPECT_EQ(rig->target.Get(), &character->transform());
        EXPECT_EQ(rig->tarvexActionMode.Get(), character->GetComponent<TarvexActionMode>());
        EXPECT_EQ(
            character->GetComponent<character::ThirdPersonController>()->cameraTransform.Get(),
            &Object("Main Camera").transform());
        // The ability's interface was found at creation: its ready image is off.
        EXPECT_FALSE(Object("Canvas/Ability/Ready").GetComponent<engine::Image>()->enabled());
        EXPECT_EQ(runtime->FindFirst<character::AIShooter>() != nullptr, true);
        EXPECT_EQ(runtime->FindAll<character::AIShooter>().size(), 12u);
        EXPECT_EQ(Errors(), 0u) << AllLog();
    }
}

// A long match, one seed a case: the seeds' zones end in different places, and each case can run
// beside the others.
class MatchZoneTest : public MatchSceneTest, public testing::WithParamInterface<uint64_t> {};

TEST_P(MatchZoneTest, TheZoneWearsTheIdlePlayerDownAndTheHudSaysSo) {
    StartMatch(GetParam());
    auto* zone = runtime->FindFirst<Zone>();
    ASSERT_NE(zone, nullptr);
    EXPECT_GE(zone->FirstZoneCircle.size(), 2u);
    EXPECT_GE(zone->LastZoneCircle.size(), 2u);
    ASSERT_EQ(zone->ZoneCircles.size(), 6u);
    const float firstRadius = zone->CurrentSafeZone.Radius;
    auto& countdown = *Object("Canvas/ZoneTime").GetComponent<engine::Text>();
    EXPECT_EQ(countdown.text(), "ZONE SHRINKS IN: \n<b><color=red>20</color></b>");
    EXPECT_EQ(Object("Canvas/HealthLabel").GetComponent<engine::Text>()->text(),
              "Health: <color=green>100</color>");

    RunUntil(100);
    EXPECT_LT(zone->CurrentSafeZone.Radius, firstRadius);
    RunUntil(600);
    EXPECT_EQ(zone->CurStep(), 5);
    EXPECT_EQ(zone->CurrentSafeZone.Radius, zone->ZoneCircles[5].PositionAndRadius.Radius);
    EXPECT_EQ(countdown.text(), "");
    auto& model = Object("CurrentZoneCircle").transform();
    EXPECT_EQ(model.position(), zone->CurrentSafeZone.Position);
    EXPECT_EQ(model.localScale().x, 2 * zone->CurrentSafeZone.Radius);
    // Every last circle lies far from the spawn point: caught outside, the player is gone,
    // the label shows the last value in red, and the camera stays on the scene.
    EXPECT_EQ(runtime->FindObject("Varuzur"), nullptr);
    EXPECT_NE(Object("Canvas/HealthLabel").GetComponent<engine::Text>()->text().find("red"),
              std::string::npos);
    EXPECT_EQ(Object("Canvas/Outcome").GetComponent<engine::Text>()->text(), "YOU ARE OUT");
    EXPECT_NE(runtime->FindObject("Main Camera"), nullptr);
    // Nobody else fell: last of thirteen, ended by the zone.
    auto& feed = *Object("GameManager").GetComponent<MatchFeed>();
    auto& end = *Object("GameManager").GetComponent<EndScreen>();
    EXPECT_EQ(feed.eliminatedBy, "the zone");
    EXPECT_EQ(feed.aliveCount, 12);
    EXPECT_TRUE(end.shown);
    EXPECT_TRUE(Object("Canvas/EndScreen").activeInHierarchy());
    EXPECT_EQ(Object("Canvas/EndScreen/Placement").GetComponent<engine::Text>()->text(),
              "#13 of 13");
    EXPECT_EQ(end.kills, 0);
    EXPECT_GT(end.timeSurvived, 20.0f);  // the first wait is 20 s
    EXPECT_LT(end.timeSurvived, 600.0f);
    // AI shooters take no zone damage.
    for (auto* ai : runtime->FindAll<character::AIShooter>())
        EXPECT_EQ(ai->currentHealth, ai->maxHealth) << ai->gameObject().Path();
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MatchZoneTest, testing::Values(1u, 2u, 3u, 4u));

// The player shoots two AI shooters down and is then shot dead: the counter, the feed and the
// end screen follow, and the end screen's two buttons lead to a fresh match or to the menu.
TEST_F(MatchSceneTest, EliminationsReachTheHudAndTheEndScreenAddsThemUp) {
    StartMatch(7, CharacterIdentifier::ZAIN);
    engine::SceneObject& hero = Object("Zain");
    auto& shooter = *hero.GetComponent<character::Shooter>();
    ASSERT_TRUE(shooter.Equip(2));
    character::ShooterWeapon& ak = *shooter.Current();
    auto& feed = *Object("GameManager").GetComponent<MatchFeed>();
    auto& end = *Object("GameManager").GetComponent<EndScreen>();
    auto text = [&](const char* path) { return Object(path).GetComponent<engine::Text>()->text(); };
    auto& marker = *Object("GameManager").GetComponent<HitMarker>();
    auto& markerImage = *Object("Canvas/Crosshair/HitMarker").GetComponent<engine::Image>();
    feed.entryTime = 100.0f;
    EXPECT_EQ(feed.playerCount, 13);
    EXPECT_EQ(text("Canvas/Alive"), "Alive: 13");

    const float spawnedAt = runtime->time();
    for (const char* name : {"Enemies/Enemy 4", "Enemies/Enemy 9"}) {
        SCOPED_TRACE(name);
        engine::SceneObject& enemy = Object(name);
        auto& ai = *enemy.GetComponent<character::AIShooter>();
        enemy.transform().SetPosition(hero.transform().position() +
                                      hero.transform().forward() * 8.0f);
        runtime->Frame();
        for (int shot = 0; shot < 40 && ai.IsAlive(); ++shot) {
            const engine::Vector3 from = ak.muzzle->position();
            const engine::Vector3 at = enemy.transform().position() + engine::Vec3::up * 1.0f;
            ak.Fire({from, glm::normalize(at - from)});
            // Each landed shot marks the crosshair, the last one as a kill.
            EXPECT_EQ(marker.shown, ai.IsAlive() ? HitMarker::Mark::Hit : HitMarker::Mark::Kill);
            EXPECT_TRUE(markerImage.enabled());
            EXPECT_EQ(markerImage.color, ai.IsAlive() ? marker.hitColor : marker.killColor);
            runtime->Frame();
        }
        ASSERT_FALSE(ai.IsAlive());
        EXPECT_EQ(marker.shown, HitMarker::Mark::Kill);  // a kill's mark lasts longer
        RunUntil(runtime->time() + marker.killTime);
        EXPECT_EQ(marker.shown, HitMarker::Mark::None);
        EXPECT_FALSE(markerImage.enabled());
    }
    Frames(1);
    EXPECT_EQ(feed.aliveCount, 11);
    EXPECT_EQ(text("Canvas/Alive"), "Alive: 11");
    EXPECT_EQ(feed.kills, 2);

    // Enemy 5's shot takes the rest of the player's health.
    const float diedAt = runtime->time();
    character::LandShot(*hero.GetComponent<Cirvane::SimpleHealth>(), Object("Enemies/Enemy 5"), "",
                        1000.0f);
    Frames(2);
    const std::vector<std::string> entries = {"You eliminated Enemy 4 (AK-47)",
                                              "You eliminated Enemy 9 (AK-47)",
                                              "Enemy 5 eliminated you"};
    EXPECT_EQ(feed.killFeed, entries);
    EXPECT_EQ(text("Canvas/KillFeed"), entries[0] + "\n" + entries[1] + "\n" + entries[2]);
    EXPECT_EQ(feed.aliveCount, 10);

    // Ten AI shooters outlived the player: eleventh of thirteen.
    ASSERT_TRUE(end.shown);
    EXPECT_EQ(end.placement, 11);
    EXPECT_EQ(text("Canvas/EndScreen/Placement"), "#11 of 13");
    EXPECT_EQ(end.kills, 2);
    EXPECT_EQ(end.damageDealt, ak.damage * static_cast<float>(ak.hits));
    EXPECT_EQ(feed.hitsLanded, ak.hits);
    EXPECT_NEAR(end.timeSurvived, diedAt - spawnedAt, 0.26f);
    EXPECT_EQ(text("Canvas/EndScreen/Stats"),
              "Kills: 2\nDamage dealt: " + std::to_string(25 * ak.hits) +
                  "\nTime survived: 0:" + (end.timeSurvived < 10 ? "0" : "") +
                  std::to_string(static_cast<int>(end.timeSurvived)));
    // Entries leave once their time is up; the end screen stays.
    RunUntil(runtime->time() + feed.entryTime);
    EXPECT_TRUE(feed.killFeed.empty());
    EXPECT_EQ(text("Canvas/KillFeed"), "");
    EXPECT_TRUE(Object("Canvas/EndScreen").activeInHierarchy());

    // Play again: the match anew, with its own zone and a full count.
    Object("Canvas/EndScreen/PlayAgain").GetComponent<engine::Button>()->Click();
    Frames(2);
    ASSERT_NE(runtime->FindObject("Zain"), nullptr);
    auto& again = *Object("GameManager").GetComponent<MatchFeed>();
    EXPECT_EQ(again.aliveCount, 13);
    EXPECT_TRUE(again.killFeed.empty());
    EXPECT_EQ(again.kills, 0);
    EXPECT_FALSE(Object("GameManager").GetComponent<EndScreen>()->shown);
    EXPECT_FALSE(Object("Canvas/EndScreen").activeInHierarchy());
    auto* zone = runtime->FindFirst<Zone>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->CurStep(), 0);
    EXPECT_EQ(text("Canvas/ZoneTime"), "ZONE SHRINKS IN: \n<b><color=red>20</color></b>");
    EXPECT_TRUE(Object("Enemies/Enemy 4").GetComponent<character::AIShooter>()->IsAlive());

    // The menu button, once this match ends too.
    Object("Zain").GetComponent<Cirvane::SimpleHealth>()->TakeHit(1000.0f);
    Frames(2);
    Object("Canvas/EndScreen/Menu").GetComponent<engine::Button>()->Click();
    Frames(2);
    EXPECT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// The health bar follows the player's health and flashes for a moment at each hit; at low health
// the screen's edge turns red, deeper as health falls.
TEST_F(MatchSceneTest, TheHealthBarFlashesAtEachHitAndTheEdgeReddensAtLowHealth) {
    StartMatch(2, CharacterIdentifier::DAMIEN);
    auto& bar = *Object("GameManager").GetComponent<HealthBar>();
    auto& fill = *Object("Canvas/HealthBar/Fill").GetComponent<engine::Image>();
    runtime->Frame();
    EXPECT_FALSE(bar.flashing);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);
    Object("Damien").GetComponent<Cirvane::SimpleHealth>()->TakeHit(30.0f);
    runtime->Frame();
    EXPECT_TRUE(bar.flashing);
    EXPECT_EQ(fill.color, bar.flashColor);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.7f);
    RunUntil(runtime->time() + bar.flashTime + 0.25);
    EXPECT_FALSE(bar.flashing);
    EXPECT_EQ(fill.color, bar.normalColor);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.7f);

    auto& edge = *Object("GameManager").GetComponent<LowHealthEdge>();
    auto& edgeImage = *Object("Canvas/LowHealthEdge").GetComponent<engine::Image>();
    EXPECT_FALSE(edgeImage.enabled());
    float lastAlpha = 0.0f;
    for (float hit : {45.0f, 10.0f, 10.0f}) {  // down to 25, 15, 5
        Object("Damien").GetComponent<Cirvane::SimpleHealth>()->TakeHit(hit);
        runtime->Frame();
        EXPECT_TRUE(edgeImage.enabled());
        EXPECT_GT(edge.alpha, lastAlpha);
        EXPECT_FLOAT_EQ(edgeImage.color.a, edge.alpha);
        lastAlpha = edge.alpha;
    }
    EXPECT_LE(lastAlpha, edge.maxAlpha);
}

// The minimap draws both circles round the player to its own scale and, outside the live circle,
// the pointer to it, the distance and the warning, while the zone takes the player's health.
TEST_F(MatchSceneTest, TheMinimapShowsBothCirclesAndTheWayBackFromOutside) {
    StartMatch(4, CharacterIdentifier::MARIA);
    runtime->Frame();
    auto& minimap = *Object("GameManager").GetComponent<Minimap>();
    auto* zone = runtime->FindFirst<Zone>();
    ASSERT_NE(zone, nullptr);
    const auto& map = *Object("Canvas/Minimap").GetComponent<engine::ScreenRect>();
    const float scale = minimap.fill * 0.5f * map.size.x / zone->CurrentSafeZone.Radius;
    // North up: a world point lies east and north of the map's centre as it lies of the player.
    auto onMap = [&](const engine::Vector3& world) {
        const engine::Vector3 from = Object("Maria").transform().position();
        return map.screenPosition + engine::Vector2(world.x - from.x, world.z - from.z) * scale;
    };
    EXPECT_EQ(minimap.playerPoint, map.screenPosition);
    EXPECT_NEAR(glm::distance(minimap.currentCentre, onMap(zone->CurrentSafeZone.Position)), 0.0f,
                1e-3f);
    EXPECT_FLOAT_EQ(minimap.currentRadius, minimap.fill * 0.5f * map.size.x);
    EXPECT_FLOAT_EQ(minimap.nextRadius, zone->NextSafeZone.Radius * scale);
    EXPECT_NEAR(glm::distance(minimap.nextCentre, onMap(zone->NextSafeZone.Position)), 0.0f, 1e-3f);
    EXPECT_EQ(Object("Canvas/Minimap/NextCircle").GetComponent<engine::ScreenRect>()->size.x,
              2 * minimap.nextRadius);
    EXPECT_FALSE(minimap.outside);
    EXPECT_FALSE(Object("Canvas/ZonePointer").activeSelf());
    EXPECT_EQ(Object("Canvas/ZoneWarning").GetComponent<engine::Text>()->text(), "");

    // 40 m past the edge, east of the centre: the way back is west, as the camera sees it.
    engine::SceneObject& hero = Object("Maria");
    const engine::Vector3 centre = zone->CurrentSafeZone.Position;
    hero.transform().SetPosition(
        {centre.x + zone->CurrentSafeZone.Radius + 40.0f, 0.05f, centre.z});
    const float health = hero.GetComponent<Cirvane::SimpleHealth>()->Health;
    Frames(8);
    EXPECT_TRUE(minimap.outside);
    EXPECT_NEAR(minimap.distance, 40.0f, 0.5f);
    EXPECT_LT(hero.GetComponent<Cirvane::SimpleHealth>()->Health, health);
    const engine::Transform& view = Object("Main Camera").transform();
    const engine::Vector2 right = glm::normalize(engine::Vector2(view.right().x, view.right().z));
    const engine::Vector2 ahead =
        glm::normalize(engine::Vector2(view.forward().x, view.forward().z));
    EXPECT_NEAR(minimap.pointer.x, -right.x, 0.05f);
    EXPECT_NEAR(minimap.pointer.y, -ahead.x, 0.05f);
    EXPECT_TRUE(Object("Canvas/ZonePointer").activeSelf());
    const engine::Vector2 pointerAt =
        Object("Canvas/ZonePointer").GetComponent<engine::ScreenRect>()->screenPosition;
    EXPECT_NEAR(glm::distance(pointerAt, minimap.crosshair), minimap.pointerRadius, 1e-3f);
    EXPECT_EQ(
        Object("Canvas/ZoneWarning").GetComponent<engine::Text>()->text(),
        "OUTSIDE THE ZONE: " + std::to_string(static_cast<int>(std::lround(minimap.distance))) +
            " m\n<color=red>Taking damage</color>");
    // The player stays at the centre; the live circle lies west of the map's frame, which clips it.
    EXPECT_EQ(minimap.playerPoint, map.screenPosition);
    EXPECT_NEAR(minimap.currentCentre.x,
                map.screenPosition.x - (zone->CurrentSafeZone.Radius + 40.0f) * scale, 0.05f);
    EXPECT_NEAR(minimap.currentCentre.y, map.screenPosition.y, 0.05f);
    EXPECT_TRUE(Object("Canvas/Minimap").GetComponent<engine::RectMask2D>()->enabled());
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// The ground under the circles shows the square of the world round the player at the circles'
// scale: north up by default, turned with the view when the player's setting asks for it.
TEST_F(MatchSceneTest, TheMinimapGroundFollowsThePlayerAndTurnsWithTheView) {
    StartMatch(4, CharacterIdentifier::MARIA);
    runtime->Frame();
    auto& minimap = *Object("GameManager").GetComponent<Minimap>();
    auto& ground = *Object("Canvas/Minimap/Ground").GetComponent<engine::RawImage>();
    const auto& map = *Object("Canvas/Minimap").GetComponent<engine::ScreenRect>();
    auto* zone = runtime->FindFirst<Zone>();
    ASSERT_NE(zone, nullptr);
    engine::SceneObject& hero = Object("Maria");
    // The texture covers x -200..200 and z -90..310.
    struct Case {
        engine::Vector2 at;  // x, z
        engine::Vector2 uv;  // the texture point under the map's centre
    };
    const Case cases[] = {{{0, 110}, {0.5f, 0.5f}},
                          {{-200, -90}, {0, 0}},
                          {{100, 10}, {0.75f, 0.25f}},
                          {{-150, 290}, {0.125f, 0.95f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        hero.transform().SetPosition({c.at.x, 0.05f, c.at.y});
        Frames(2);
        const float metresAcross =
            map.size.x * zone->CurrentSafeZone.Radius / (minimap.fill * 0.5f * map.size.x);
        EXPECT_NEAR(ground.uvRect.center().x, c.uv.x, 1e-4f);
        EXPECT_NEAR(ground.uvRect.center().y, c.uv.y, 1e-4f);
        EXPECT_NEAR(ground.uvRect.width, metresAcross / 400.0f, 1e-4f);
        EXPECT_NEAR(ground.uvRect.height, metresAcross / 400.0f, 1e-4f);
        EXPECT_FLOAT_EQ(ground.uvRotation, 0.0f);
    }

    // Turning with the view: the camera's heading is up, on the ground and for the circles.
    ASSERT_TRUE(engine::SetPlayerSetting(*runtime, engine::PlayerSetting::MinimapRotation, 1));
    runtime->input().AddMouseDelta(300, 0);
    Frames(3);
    const engine::Transform& view = Object("Main Camera").transform();
    const engine::Vector2 ahead =
        glm::normalize(engine::Vector2(view.forward().x, view.forward().z));
    const float heading = glm::degrees(std::atan2(ahead.x, ahead.y));
    EXPECT_GT(std::abs(heading), 10.0f);
    EXPECT_NEAR(minimap.heading, heading, 0.01f);
    EXPECT_NEAR(ground.uvRotation, heading, 0.01f);
    // The next circle's centre: ahead of the player shows up, its right shows right.
    const engine::Vector3 from = hero.transform().position();
    const engine::Vector2 offset(zone->NextSafeZone.Position.x - from.x,
                                 zone->NextSafeZone.Position.z - from.z);
    const engine::Vector2 side(ahead.y, -ahead.x);
    const float scale = minimap.fill * 0.5f * map.size.x / zone->CurrentSafeZone.Radius;
    EXPECT_NEAR(minimap.nextCentre.x, map.screenPosition.x + glm::dot(offset, side) * scale, 0.05f);
    EXPECT_NEAR(minimap.nextCentre.y, map.screenPosition.y + glm::dot(offset, ahead) * scale,
                0.05f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// A grenade's blast counts as its thrower's: the player's grenade eliminates an AI shooter in the
// player's name, an AI shooter's grenade eliminates the player in its own.
TEST_F(MatchSceneTest, AGrenadeKillIsTheThrowers) {
    StartMatch(7, CharacterIdentifier::MARIA);
    runtime->Frame();
    auto& feed = *Object("GameManager").GetComponent<MatchFeed>();
    const engine::Template& frag =
        Object("Maria").GetComponent<character::GrenadeThrower>()->fragGrenade;
    auto blastBeside = [&](const std::string& victim, const std::string& thrower) {
        const engine::Vector3 at =
            Object(victim).transform().position() + engine::Vector3(1, 0.5f, 0);
        engine::SceneObject& grenade =
            runtime->Instantiate(frag, at, engine::Quaternion(1, 0, 0, 0));
        grenade.GetComponent<character::Grenade>()->thrower = &Object(thrower);
        grenade.GetComponent<character::Grenade>()->Explode();
        runtime->Frame();
    };
    Object("Enemies/Enemy 3").GetComponent<character::AIShooter>()->currentHealth = 10;
    blastBeside("Enemies/Enemy 3", "Maria");
    EXPECT_EQ(feed.kills, 1);
    EXPECT_EQ(feed.killFeed.back(), "You eliminated Enemy 3 (Grenade)");

    Object("Maria").GetComponent<Cirvane::SimpleHealth>()->Health = 10;
    blastBeside("Maria", "Enemies/Enemy 5");
    EXPECT_EQ(feed.eliminatedBy, "Enemy 5");
    EXPECT_EQ(feed.killFeed.back(), "Enemy 5 eliminated you");
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// A player caught in their own blast is hurt with no hit, mark or kill counted, and one that dies
// of it is told so, not that the zone did it.
TEST_F(MatchSceneTest, OnesOwnGrenadeIsNoHitAndEndsOneAsOnesOwn) {
    StartMatch(7, CharacterIdentifier::MARIA);
    runtime->Frame();
    auto& feed = *Object("GameManager").GetComponent<MatchFeed>();
    auto& marker = *Object("GameManager").GetComponent<HitMarker>();
    auto& health = *Object("Maria").GetComponent<Cirvane::SimpleHealth>();
    const engine::Template& frag =
        Object("Maria").GetComponent<character::GrenadeThrower>()->fragGrenade;
    auto ownBlast = [&] {
        const engine::Vector3 at =
            Object("Maria").transform().position() + engine::Vector3(1, 0.5f, 0);
        engine::SceneObject& grenade =
            runtime->Instantiate(frag, at, engine::Quaternion(1, 0, 0, 0));
        grenade.GetComponent<character::Grenade>()->thrower = &Object("Maria");
        grenade.GetComponent<character::Grenade>()->Explode();
        runtime->Frame();
    };
    health.Health = 1000;
    ownBlast();
    EXPECT_LT(health.Health, 1000);
    EXPECT_EQ(feed.hitsLanded, 0);
    EXPECT_EQ(feed.damageDealt, 0.0f);
    EXPECT_EQ(marker.hitMarks, 0);

    health.Health = 10;
    ownBlast();
    runtime->Frame();
    EXPECT_EQ(feed.kills, 0);
    EXPECT_EQ(feed.eliminatedBy, "Maria");
    EXPECT_EQ(feed.killFeed.back(), "You eliminated yourself (Grenade)");
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// The HUD's grenade counts follow the inventory: up at a pick-up, down at a throw; the on-screen
// buttons take grenades in hand as G and H do; an ammunition box raises the drawn gun's reserve.
TEST_F(MatchSceneTest, TheHudCountsGrenadesAndAnAmmoBoxRaisesTheReserve) {
    StartMatch(5, CharacterIdentifier::MARIA);
    runtime->Frame();
    auto& hud = *Object("GameManager").GetComponent<WeaponHud>();
    auto& inventory = *Object("Maria").GetComponent<character::Inventory>();
    auto& thrower = *Object("Maria").GetComponent<character::GrenadeThrower>();
    const auto& label = *Object("Canvas/Weapon/Grenades").GetComponent<engine::Text>();
    auto pickUp = [&](const std::string& item) {
        ASSERT_TRUE(
            inventory.PickUp(Object("Pickups/" + item).GetComponent<character::ItemCollection>()));
        runtime->Frame();
    };
    EXPECT_EQ(label.text(), "Frag 0  Smoke 0");

    pickUp("Grenades");
    pickUp("SmokeGrenades");
    EXPECT_EQ(hud.frags, 2);
    EXPECT_EQ(hud.smokes, 2);
    EXPECT_EQ(label.text(), "Frag 2  Smoke 2");
    using Held = character::GrenadeThrower::Held;
    struct Case {
        const char* button;
        Held held;
    };
    for (const Case& c :
         {Case{"Canvas/Buttons/Smoke", Held::Smoke}, Case{"Canvas/Buttons/Frag", Held::Frag}}) {
        SCOPED_TRACE(c.button);
        Object(c.button).GetComponent<engine::KeyButton>()->Tap();
        runtime->Frame();
        EXPECT_EQ(thrower.held, c.held);
    }
    ASSERT_NE(thrower.Throw(), nullptr);
    runtime->Frame();
    EXPECT_EQ(hud.frags, 1);
    EXPECT_EQ(label.text(), "Frag 1  Smoke 2");

    pickUp("AK-47");
    ASSERT_EQ(hud.weaponName, "AK-47");
    const int reserve = hud.reserve;
    pickUp("Ammo Box");
    EXPECT_EQ(hud.reserve, reserve + 60);
    EXPECT_EQ(Object("Canvas/Weapon/Ammo").GetComponent<engine::Text>()->text(),
              std::to_string(hud.magazine) + " / " + std::to_string(reserve + 60));
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(MatchSceneTest, WadingIntoThePondWetsTheCameraLens) {
    StartMatch(6, CharacterIdentifier::DAMIEN);
    auto& lens = *Object("Main Camera").GetComponent<effects::WaterDrops>();
    EXPECT_FALSE(lens.enabled());
    const engine::Vector3 pond = Object("World/Pond").transform().position();
    Object("Damien").transform().SetPosition({pond.x, 0.05f, pond.z});
    Frames(4);
    EXPECT_TRUE(lens.enabled());
    EXPECT_TRUE(
        Object("Main Camera").GetComponent<effects::BrightnessContrastSaturation>()->enabled());
    Object("Damien").transform().SetPosition(Object("SpawnPoint").transform().position());
    Frames(4);
    EXPECT_FALSE(lens.enabled());
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(MatchSceneTest, ASeededFightRepeatsAndAnotherSeedDiffers) {
    // The sentry ahead of the spawn point is hit once (so it turns and fights back), then the
    // player stands in its fire: what lands is drawn from the run's random source.
    auto fight = [&](uint64_t seed) {
        StartMatch(seed, CharacterIdentifier::ZAIN);
        auto& sentry = *Object("Enemies/Enemy 1").GetComponent<character::AIShooter>();
        sentry.TakeHit(1);
        RunUntil(runtime->time() + 20);
        return std::make_pair(sentry.hits, sentry.shotsFired);
    };
    const auto first = fight(21);
    EXPECT_GT(first.second, 5);
    EXPECT_EQ(fight(21), first);
    bool differs = false;
    for (uint64_t seed : {22u, 23u, 24u})
        differs = differs || fight(seed).first != first.first;
    EXPECT_TRUE(differs);
}

TEST_F(MatchSceneTest, TheLastOneStandingIsTold) {
    StartMatch(5, CharacterIdentifier::MARIA);
    for (auto* ai : runtime->FindAll<character::AIShooter>())
        ai->TakeHit(ai->currentHealth);
    Frames(2);
    EXPECT_EQ(Object("Canvas/Outcome").GetComponent<engine::Text>()->text(), "LAST ONE STANDING");
    // Two seconds later the dead are put away; the outcome stays.
    RunUntil(runtime->time() + 2.5);
    EXPECT_TRUE(runtime->FindAll<character::AIShooter>().empty());
    EXPECT_EQ(Object("GameManager").GetComponent<MatchOutcome>()->outcome, 2);
    EXPECT_EQ(Object("Canvas/EndScreen/Placement").GetComponent<engine::Text>()->text(),
              "#1 of 13");
    EXPECT_EQ(Object("Canvas/Alive").GetComponent<engine::Text>()->text(), "Alive: 1");
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(MatchSceneTest, OneFingerWalksOnTheStickWhileAnotherJumps) {
    // As on a phone, in the HUD's own pixels (1920 x 1080): the left thumb pushes the stick up
    // and keeps it there, the right thumb taps jump, then the left lets go.
    auto script = engine::ScriptedInput::FromJson(engine::Json::parse(R"([
        {"frame": 0, "window": [1920, 1080]},
        {"frame": 2, "touch": "down", "finger": 0, "x": 220, "y": 230},
        {"frame": 3, "touch": "move", "finger": 0, "x": 220, "y": 340},
        {"frame": 10, "touch": "down", "finger": 1, "x": 1780, "y": 120},
        {"frame": 11, "touch": "up", "finger": 1, "x": 1782, "y": 118},
        {"frame": 40, "touch": "up", "finger": 0, "x": 220, "y": 340}])"),
                                                  "thumbs.json");
    StartMatch(3, CharacterIdentifier::MARIA);
    SetFrameTime(1.0 / 30.0);
    runtime->SetBeforeInput([&] { script.Apply(*runtime, nullptr); });
    auto& stick = *Object("Canvas/MoveJoystick").GetComponent<joystick::Joystick>();
    auto& walker = *Object("Maria").GetComponent<character::ThirdPersonController>();
    const engine::Vector3 start = Object("Maria").transform().position();
    bool jumped = false;
    for (int frame = 1; frame < 40; ++frame) {
        runtime->Frame();
        if (frame >= 4) {
            ASSERT_TRUE(stick.IsHeld()) << "frame " << frame;
        }
        jumped = jumped || walker.verticalSpeed > 0.0f;
    }
    EXPECT_NEAR(stick.Vertical(), 1.0f, 1e-4f);
    EXPECT_TRUE(jumped);
    const engine::Vector3 moved = Object("Maria").transform().position() - start;
    EXPECT_GT(glm::length(engine::Vector2(moved.x, moved.z)), 2.0f);  // about 4 m/s for a second
    Frames(2);
    EXPECT_FALSE(stick.IsHeld());
    EXPECT_EQ(stick.Direction(), engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// The on-screen ability button, hidden until the ability is first ready, plays the ability when
// tapped, and each state looks like itself: ready shows the icon and no lock, spent the growing
// fill alone.
TEST_F(MatchSceneTest, TheAbilityButtonPlaysTheReadyAbilityAndShowsItsState) {
    StartMatch(1);
    auto& ability = *Object("Varuzur").GetComponent<TarvexActionMode>();
    auto image = [&](const char* path) { return Object(path).GetComponent<engine::Image>(); };
    ability.actionCoolTime = ability.actionRestoreTime - 0.1f;
    Frames(2);
    ASSERT_TRUE(Object("Canvas/Ability").activeInHierarchy());
    EXPECT_TRUE(image("Canvas/Ability/Ready")->enabled());
    EXPECT_EQ(image("Canvas/Ability/Ready")->sprite, "ui/ability-icon");
    EXPECT_FLOAT_EQ(image("Canvas/Ability/Fill")->fillAmount(), 1.0f);
    EXPECT_FALSE(Object("Canvas/Ability/Lock").activeInHierarchy());

    Object("Canvas/Ability").GetComponent<engine::Button>()->Click();
    runtime->Frame();
    EXPECT_TRUE(ability.isUsingAbility);
    RunUntil(runtime->time() + 2);  // the animation, 1.5 s, ends at 0.9 of it
    EXPECT_FALSE(ability.isUsingAbility);
    EXPECT_TRUE(ability.startCountDown);
    EXPECT_TRUE(Object("Canvas/Ability").activeInHierarchy());
    EXPECT_FALSE(image("Canvas/Ability")->enabled());
    EXPECT_FALSE(image("Canvas/Ability/Ready")->enabled());
    EXPECT_FALSE(Object("Canvas/Ability/Icon").activeInHierarchy());
    EXPECT_FALSE(Object("Canvas/Ability/Lock").activeInHierarchy());
    EXPECT_TRUE(Object("Canvas/Ability/Fill").activeInHierarchy());
    EXPECT_LT(image("Canvas/Ability/Fill")->fillAmount(), 0.1f);
    EXPECT_TRUE(image("Canvas/Ability/Face")->isActiveAndEnabled());  // the fill grows on it
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// The camera frames the character over a shoulder: the ray through the screen's centre, the aim,
// never meets the character's own collider, standing or crouched, aiming or not, looking up, level
// or down, over either shoulder, with its back or a shoulder to a wall.
TEST_F(MatchSceneTest, TheAimRayNeverMeetsThePlayersOwnCharacter) {
    StartMatch(1);
    SetFrameTime(1.0 / 60.0);
    engine::SceneObject& hero = Object("Varuzur");
    auto& rig = *Object("Main Camera").GetComponent<character::ThirdPersonCamera>();
    auto& shooter = *hero.GetComponent<character::Shooter>();
    auto& walker = *hero.GetComponent<character::ThirdPersonController>();
    auto tap = [&](engine::KeyCode key) {
        runtime->input().SetKey(key, true);
        runtime->Frame();
        runtime->input().SetKey(key, false);
        runtime->Frame();
    };
    struct Pose {
        const char* what;
        engine::Vector3 at;
        float yaw;
        bool crouched, aiming, leftShoulder;
    };
    // The school's north face is at z = 160: looking north it is behind the character, looking
    // east it is at its right.
    const engine::Vector3 open = Object("SpawnPoint").transform().position();
    const engine::Vector3 wall{40, 0.05f, 160.45f};
    const Pose poses[] = {
        {"standing", open, 180, false, false, false},
        {"crouched", open, 180, true, false, false},
        {"aiming", open, 180, false, true, false},
        {"crouched and aiming", open, 180, true, true, false},
        {"over the left shoulder", open, 180, false, false, true},
        {"back to a wall", wall, 0, false, false, false},
        {"back to a wall, crouched and aiming", wall, 0, true, true, false},
        {"right shoulder to a wall", wall, 90, false, false, false},
        {"right shoulder to a wall, aiming", wall, 90, false, true, false},
        {"left shoulder to a wall, over the left shoulder", wall, -90, false, false, true},
    };
    for (const Pose& pose : poses) {
        hero.transform().SetPosition(pose.at);
        if (walker.isCrouching != pose.crouched) tap(engine::KeyCode::C);
        if (rig.rightShoulder == pose.leftShoulder) tap(engine::KeyCode::X);
        runtime->input().SetKey(engine::KeyCode::Mouse1, pose.aiming);
        ASSERT_EQ(walker.isCrouching, pose.crouched) << pose.what;
        for (float pitch : {rig.minPitch, 0.0f, rig.maxPitch}) {
            SCOPED_TRACE(std::string(pose.what) + ", pitch " + std::to_string(pitch));
            rig.yaw = pose.yaw;
            rig.pitch = pitch;
            Frames(2);
            const engine::Ray aim = shooter.AimRay();
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(aim, hit, 500.0f, engine::LayerMask::kEverything)) {
                EXPECT_NE(&hit.gameObject(), &hero) << "at " << hit.distance;
            }
            EXPECT_FALSE(engine::Physics::Raycast(aim.origin, aim.direction, 500.0f,
                                                  engine::LayerMask::Of(hero.layer())));
        }
    }
    runtime->input().SetKey(engine::KeyCode::Mouse1, false);
}

// Mouse look turns at most 0.15 degrees a pixel.
TEST_F(MatchSceneTest, MouseLookTurnsByASmallAngleAPixel) {
    StartMatch(1);
    auto& rig = *Object("Main Camera").GetComponent<character::ThirdPersonCamera>();
    const float before = rig.yaw;
    runtime->input().AddMouseDelta(100, 0);
    runtime->Frame();
    EXPECT_GT(rig.yaw - before, 1.0f);
    EXPECT_LE(rig.yaw - before, 15.0f);
}

// Every gun is heard: the player's own in both ears, the AI's from where they stand, each from a
// sound file that is there, and the camera listens.
TEST_F(MatchSceneTest, EveryGunHasAShotSoundWithItsFile) {
    StartMatch(1);
    EXPECT_EQ(engine::AudioListener::main(),
              Object("Main Camera").GetComponent<engine::AudioListener>());
    int weapons = 0, shooters = 0;
    auto check = [&](engine::AudioSource* sound, float spatialBlend, const std::string& path) {
        SCOPED_TRACE(path);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->spatialBlend, spatialBlend);
        EXPECT_FALSE(sound->playOnAwake);
        EXPECT_TRUE(std::filesystem::is_regular_file("scenes/audio/" + sound->clip.name + ".wav"));
    };
    for (engine::SceneObject* object : runtime->AllObjects()) {
        if (auto* weapon = object->GetComponent<character::ShooterWeapon>()) {
            ++weapons;
            check(weapon->shotSound.Get(), 0.0f, object->Path());
        }
        if (auto* shooter = object->GetComponent<character::AIShooter>()) {
            ++shooters;
            check(shooter->shotSound.Get(), 1.0f, object->Path());
        }
    }
    EXPECT_EQ(weapons, 10);
    EXPECT_EQ(shooters, 12);
}

}  // namespace

// The character's body follows the controller and the shooter: standing still it idles, walking
// and running blend by its speed, and crouching, aiming, jumping and firing each play their own
// clip; the bones are where the clip puts them (the feet leave their rest place while it runs).
TEST_F(MatchSceneTest, TheCharactersAnimatorFollowsTheControllerAndTheShooter) {
    StartMatch(1);
    SetFrameTime(1.0 / 60.0);
    runtime->SetDraw([] {});  // as a window does: what the camera sees is posed
    engine::SceneObject& hero = Object("Varuzur");
    auto& animator = *Object("Varuzur/Body").GetComponent<engine::Animator>();
    auto hold = [&](engine::KeyCode key, bool down, int frames) {
        runtime->input().SetKey(key, down);
        Frames(frames);
    };
    Frames(120);  // it lands from its spawn point first
    EXPECT_EQ(animator.currentState(), "Move");
    EXPECT_EQ(animator.BlendWeights("Move"), (std::vector<float>{1, 0, 0})) << "idle at rest";

    hold(engine::KeyCode::W, true, 30);
    EXPECT_EQ(animator.BlendWeights("Move"), (std::vector<float>{0, 1, 0})) << "walking";
    hold(engine::KeyCode::LeftShift, true, 30);
    EXPECT_EQ(animator.BlendWeights("Move"), (std::vector<float>{0, 0, 1})) << "running";
    // The left foot swings through the stride: where it is, seen from the character, moves.
    auto foot = [&] {
        return hero.transform().InverseTransformPoint(
            Object("Varuzur/Body/Armature/Hips/UpperLeg.L/LowerLeg.L/Foot.L")
                .transform()
                .position());
    };
    const engine::Vector3 before = foot();
    Frames(9);
    EXPECT_GT(glm::distance(before, foot()), 0.1f);
    hold(engine::KeyCode::LeftShift, false, 1);
    hold(engine::KeyCode::W, false, 30);

    struct Step {
        engine::KeyCode key;
        bool hold;  // held through the check, else tapped
        const char* state;
    };
    for (const Step& s :
         {Step{engine::KeyCode::C, false, "Crouch"}, Step{engine::KeyCode::C, false, "Move"},
          Step{engine::KeyCode::Mouse1, true, "Aim"},
          Step{engine::KeyCode::Space, false, "Jump"}}) {
        SCOPED_TRACE(s.state);
        runtime->input().SetKey(s.key, true);
        Frames(s.hold ? 20 : 1);
        if (!s.hold) runtime->input().SetKey(s.key, false);
        Frames(s.hold ? 0 : 5);
        EXPECT_EQ(animator.currentState(), s.state);
        if (s.hold) runtime->input().SetKey(s.key, false);
        Frames(60);
    }
    // A shot from the gun in hand plays the fire clip.
    ASSERT_TRUE(hero.GetComponent<character::Shooter>()->Equip(
        hero.GetComponent<character::Shooter>()->weapons[1]->itemId));
    runtime->input().SetKey(engine::KeyCode::Mouse0, true);
    Frames(2);
    runtime->input().SetKey(engine::KeyCode::Mouse0, false);
    EXPECT_EQ(animator.currentState(), "Fire");
}

// Out of health, the player's object goes and a body of its own stays in its place, playing the
// death clip: the hips sink towards the ground. An AI shooter plays its own before it goes. A
// scene that unloads leaves no body behind.
TEST_F(MatchSceneTest, TheFallenLeaveABodyThatPlaysTheDeathClip) {
    StartMatch(1);
    SetFrameTime(1.0 / 60.0);
    Frames(120);
    const engine::Vector3 place = Object("Varuzur").transform().position();
    Object("Varuzur").GetComponent<Cirvane::SimpleHealth>()->TakeHit(1000);
    Frames(2);
    EXPECT_EQ(runtime->FindObject("Varuzur"), nullptr);
    engine::SceneObject* body = runtime->FindObject("Varuzur (body)");
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(glm::distance(body->transform().position(), place), 0.0f, 1e-3f);
    auto& animator = *body->GetComponent<engine::Animator>();
    EXPECT_EQ(animator.currentState(), "Die");
    auto hipsHeight = [&] { return Object("Varuzur (body)/Hips").transform().position().y; };
    const float standing = hipsHeight();
    Frames(120);
    EXPECT_LT(hipsHeight(), standing - 0.3f);
    EXPECT_GE(animator.normalizedTime(), 1.0f);

    auto* ai = runtime->FindFirst<character::AIShooter>();
    ai->TakeHit(ai->currentHealth);
    Frames(1);
    EXPECT_EQ(ai->gameObject().GetComponentInChildren<engine::Animator>()->currentState(), "Die");

    runtime->LoadScene("mobileXXX");
    Frames(1);
    EXPECT_EQ(runtime->FindObject("Varuzur (body)"), nullptr);
    EXPECT_NE(runtime->FindObject("Varuzur"), nullptr);
}

// The gun drawn hangs in the right hand (the rig on the hand's grip) and changes with the weapon
// keys, pick-ups, the grenade keys and putting the weapons away; a shot leaves its muzzle where
// the aim pose holds it, though no window poses the body.
TEST_F(MatchSceneTest, TheDrawnGunIsInTheRightHandAndSwitchesWithTheWeapon) {
    StartMatch(1, CharacterIdentifier::ZAIN);
    SetFrameTime(1.0 / 60.0);
    const std::string hand =
        "Zain/Body/Armature/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R";
    const std::string rig = hand + "/Grip.R/FPSRig/";
    engine::SceneObject& hero = Object("Zain");
    auto& shooter = *hero.GetComponent<character::Shooter>();
    auto& hide = *hero.GetComponent<character::DrawHideWeapons>();
    hero.GetComponent<character::Inventory>()->items = {12};
    auto tap = [&](engine::KeyCode key) {
        runtime->input().SetKey(key, true);
        runtime->Frame();
        runtime->input().SetKey(key, false);
        runtime->Frame();
    };
    // What is drawn: the one active object of the rig's guns and grenades.
    auto drawn = [&]() {
        std::string shown;
        for (const char* name : {"scarl", "ak47", "m416", "m16a1", "vector", "glock17", "revolver",
                                 "shotgun", "ww2Gun", "sniper", "grenades"}) {
            if (Object(rig + name).activeInHierarchy())
                shown += shown.empty() ? name : "+" + std::string(name);
        }
        return shown;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* shown;
    };
    const Step steps[] = {
        {"at the start", [] {}, ""},
        {"the AK-47 drawn", [&] { shooter.Equip(2); }, "ak47"},
        {"the sniper drawn", [&] { shooter.Equip(10); }, "sniper"},
        {"G takes the smoke grenade in hand", [&] { tap(engine::KeyCode::G); }, "grenades"},
        {"1 puts it away", [&] { tap(engine::KeyCode::Alpha1); }, "sniper"},
        {"put away", [&] { hide.HideWeapons(true); }, ""},
        {"G while put away", [&] { tap(engine::KeyCode::G); }, ""},
        {"drawn again",
         [&] {
             hide.DrawWeapons();
             tap(engine::KeyCode::Alpha1);
         },
         "sniper"},
    };
    for (const Step& step : steps) {
        step.act();
        Frames(2);
        EXPECT_EQ(drawn(), step.shown) << step.what;
        if (*step.shown) {
            const engine::Vector3 held = Object(rig + step.shown).transform().position();
            const float away = glm::length(held - Object(hand).transform().position());
            EXPECT_LT(away, 0.15f) << step.what << ": " << away << " m from the hand";
        }
    }
    // Aimed and fired: the tracer starts at the muzzle, whose gun points along the camera.
    auto& sniper = *Object(rig + "sniper").GetComponent<character::ShooterWeapon>();
    runtime->input().SetKey(engine::KeyCode::Mouse1, true);
    Frames(30);
    runtime->input().SetKey(engine::KeyCode::Mouse0, true);
    Frames(1);
    runtime->input().SetKey(engine::KeyCode::Mouse0, false);
    runtime->input().SetKey(engine::KeyCode::Mouse1, false);
    ASSERT_EQ(sniper.shotsFired, 1);
    const engine::Transform& muzzle = Object(rig + "sniper/Muzzle").transform();
    const auto* tracer = Object(rig + "sniper").GetComponent<engine::LineRenderer>();
    EXPECT_LT(glm::length(tracer->GetPosition(0) - muzzle.position()), 1e-4f);
    const engine::Vector3 look = Object("Main Camera").transform().forward();
    EXPECT_GT(glm::dot(muzzle.forward(), look), std::cos(glm::radians(15.0f)))
        << "the aimed gun points along the camera";
}
