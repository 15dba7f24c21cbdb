// The character package in one read: an arena written as scene data, a hero with the controller,
// its input, the shooter and one rifle, an AI shooter that fights back, and the frames in which
// the hero walks, fires and wins. Run it with `build/examples/character_package`.

#include <cstdio>

#include "app/Types.h"
#include "engine/Engine.h"
#include "packages/character/AIShooter.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterWeapon.h"
#include "zone/SimpleHealth.h"

using namespace engine;

// The arena: ground, a camera that the third-person rig flies behind the hero, the hero on the
// "Player" layer holding a rifle (item 2), and an AI shooter on the "Enemy" layer 30 m ahead.
constexpr const char* kArena = R"({"name": "Arena", "objects": [
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Camera", "layer": 2, "position": [0, 1.6, -4],
   "components": [{"type": "Camera"},
                  {"type": "ThirdPersonCamera", "target": {"ref": "Hero"},
                   "input": {"ref": "Hero"}, "pitch": 0, "shoulder": 0}]},
  {"name": "Hero", "layer": 8,
   "components": [{"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.4},
                  {"type": "ShooterMeleeInput"},
                  {"type": "ThirdPersonController", "cameraTransform": {"ref": "Camera"}},
                  {"type": "Shooter", "weapons": [{"ref": "Hero/Rifle"}],
                   "aimCamera": {"ref": "Camera"}},
                  {"type": "Cirvane.SimpleHealth", "Health": 100}],
   "children": [{"name": "Rifle", "active": false,
                 "components": [{"type": "ShooterWeapon", "itemId": 2, "damage": 25,
                                 "fireInterval": 0.15}]}]},
  {"name": "Guard", "layer": 10, "position": [0, 0, 30], "rotation": [0, 180, 0],
   "components": [{"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.5},
                  {"type": "AIShooter", "attackRange": 25, "strafeSpeed": 0,
                   "layerMask": {"layers": [0, 8]}}]},
  {"name": "First", "components": [{"type": "Cirvane.ZoneCircle", "Radius": 500}]},
  {"name": "Last", "components": [{"type": "Cirvane.ZoneCircle", "Radius": 400}]},
  {"name": "Zone", "components": [{"type": "Cirvane.Zone",
     "FirstZoneCircle": [{"ref": "First"}], "LastZoneCircle": [{"ref": "Last"}],
     "ZoneCirclesSizeCurve": {"keys": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
                                       {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}]}}]}
]})";

int main() {
    tarvex::RegisterAllTypes();  // the engine's types, the packages' and the game's
    SceneLibrary library;
    library.AddScene("Arena", kArena);
    Runtime runtime(library);  // headless: every frame lasts 1/60 s
    runtime.random().Seed(1);  // the AI's hit chance draws from it: a seeded run repeats
    runtime.LoadScene("Arena");
    runtime.Frame();

    auto& shooter = *runtime.FindObject("Hero")->GetComponent<character::Shooter>();
    auto& guard = *runtime.FindObject("Guard")->GetComponent<character::AIShooter>();
    auto& health = *runtime.FindObject("Hero")->GetComponent<Cirvane::SimpleHealth>();
    shooter.Equip(2);  // what picking the rifle up does

    // Input arrives as a window or a script gives it: walk forward for a second, then fire.
    runtime.input().SetAxis("Vertical", 1.0f);
    while (runtime.time() < 1.0)
        runtime.Frame();
    runtime.input().SetAxis("Vertical", 0.0f);
    std::printf("[%.2f] the hero walked to z = %.1f; the guard is %s\n", runtime.time(),
                runtime.FindObject("Hero")->transform().position().z,
                guard.state == character::AIShooter::State::Idle ? "idle" : "alert");
    runtime.input().SetKey(KeyCode::Mouse0, true);
    while (guard.IsAlive() && runtime.time() < 10.0)
        runtime.Frame();
    runtime.input().SetKey(KeyCode::Mouse0, false);
    std::printf("[%.2f] the guard is down after %d shots of the hero's, %d of its own (%d hit)\n",
                runtime.time(), shooter.Current()->shotsFired, guard.shotsFired, guard.hits);
    std::printf("[%.2f] the hero has %g health left\n", runtime.time(), health.Health);
    return guard.IsAlive() ? 1 : 0;
}
