/*
 * Fills the process-wide type registry with the engine's types and then the game's. The scene
 * check and both runners call it before they open a scene library, so that scenes are checked and
 * loaded with the types already known. Register is given just a type, so whatever the registry
 * learns of a class has to come from the class itself. Enums are spelled out here instead, each
 * with a name and its pairs of value name and number, and are entered ahead of the class they
 * belong to.
 */
#include "app/Types.h"

#include "characters/AirConFan.h"
#include "characters/ApplyDamageX.h"
#include "characters/Bullet.h"
#include "characters/CameraFollow.h"
#include "characters/CameraLook.h"
#include "characters/CharacterChoice.h"
#include "characters/DamageIndicator.h"
#include "characters/EndScreen.h"
#include "characters/HealthBar.h"
#include "characters/HitMarker.h"
#include "characters/KeyboardMover.h"
#include "characters/LowHealthEdge.h"
#include "characters/MatchFeed.h"
#include "characters/MatchOutcome.h"
#include "characters/MatchStartup.h"
#include "characters/Minimap.h"
#include "characters/Movement.h"
#include "characters/Rotator.h"
#include "characters/StaticVariableClass.h"
#include "characters/TarvexAction.h"
#include "characters/TarvexActionMode.h"
#include "characters/TarvexButton.h"
#include "characters/TarvexFPSWeaponList.h"
#include "characters/TarvexGameManager.h"
#include "characters/TarvexHUD.h"
#include "characters/WaterCameraFXBase.h"
#include "characters/WaterOnCamera.h"
#include "characters/WeaponHud.h"
#include "engine/Registration.h"
#include "engine/core/Reflection.h"
#include "frontend/Fader.h"
#include "frontend/LoggedInWindowView.h"
#include "frontend/LoginWindowView.h"
#include "frontend/Lowest_Quality_At_Start.h"
#include "frontend/MenuButton.h"
#include "frontend/MenuSelection.h"
#include "frontend/PlayerSettingsPanel.h"
#include "frontend/SceneExit.h"
#include "frontend/SettingManagerTemporary.h"
#include "frontend/ShadowDistance.h"
#include "frontend/SliderRunTo1.h"
#include "packages/character/AIShooter.h"
#include "packages/character/DeathBody.h"
#include "packages/character/DrawHideWeapons.h"
#include "packages/character/Footsteps.h"
#include "packages/character/GenericAnimationAction.h"
#include "packages/character/Grenade.h"
#include "packages/character/GrenadeThrower.h"
#include "packages/character/InputButton.h"
#include "packages/character/Inventory.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/ItemListData.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ShooterWeapon.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/effects/BrightnessContrastSaturation.h"
#include "packages/effects/MuzzleFlashes.h"
#include "packages/effects/Rain.h"
#include "packages/effects/ShotImpacts.h"
#include "packages/effects/WaterDrops.h"
#include "packages/joystick/Joystick.h"
#include "packages/playfab/ProgressBar.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/VehicleCamera.h"
#include "tutorial/AbilityBlast.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStartup.h"
#include "vehicles/CarControllerTarvex.h"
#include "vehicles/DrivingHud.h"
#include "vehicles/TarvexCarManagement.h"
#include "zone/CurrentSafeZoneVisualizer.h"
#include "zone/LookAtCamera.h"
#include "zone/NextSafeZoneVisualizer.h"
#include "zone/ShowZoneTime.h"
#include "zone/SimpleHealth.h"
#include "zone/Zone.h"
#include "zone/ZoneCircle.h"
#include "zone/ZoneWarning.h"

// Game types, by subsystem.

namespace tarvex {

// A new component needs its header above and a line here, with any enum it exposes entered just
// before it. Since the classes are named as C++ types, renaming or removing one breaks the build
// here instead of surfacing when a scene loads.
void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    // Global gives the one shared registry, so what is entered through this reference remains
    // after the function returns.
    [[maybe_unused]] engine::TypeRegistry& registry = engine::TypeRegistry::Global();

    // Safe zone.
    registry.Register<Cirvane::Zone>();
    registry.Register<Cirvane::ZoneCircle>();
    registry.Register<Cirvane::CurrentSafeZoneVisualizer>();
    registry.Register<Cirvane::NextSafeZoneVisualizer>();
    registry.Register<Cirvane::ShowZoneTime>();
    registry.Register<Cirvane::ZoneWarning>();
    registry.Register<Cirvane::LookAtCamera>();
    registry.Register<Cirvane::SimpleHealth>();

    // Package stand-ins: the on-screen joystick, screen filters, the character package.
    registry.Register<joystick::Joystick>();
    registry.Register<effects::WaterDrops>();
    registry.Register<effects::Rain>();
    registry.Register<effects::BrightnessContrastSaturation>();
    registry.Register<effects::MuzzleFlashes>();
    registry.Register<effects::ShotImpacts>();
    registry.Register<character::ShooterMeleeInput>();
    registry.Register<character::ThirdPersonController>();
    registry.Register<character::Footsteps>();
    registry.Register<character::ShooterWeapon>();
    registry.Register<character::Shooter>();
    registry.Register<character::DrawHideWeapons>();
    registry.Register<character::ItemListData>();
    registry.Register<character::ItemCollection>();
    registry.Register<character::Inventory>();
    registry.Register<character::GenericAnimationAction>();
    registry.Register<character::ThirdPersonCamera>();
    // The pairs restate the C++ enum by hand, so a state that is added or renumbered in AIShooter
    // has to be changed here as well. The class name in front of the dot tells this State apart
    // from a State in another class.
    registry.RegisterEnum<character::AIShooter::State>(
        "AIShooter.State", {{"Idle", 0}, {"Chase", 1}, {"Shoot", 2}, {"Dead", 3}});
    registry.Register<character::AIShooter>();
    registry.Register<character::DeathBody>();
    registry.RegisterEnum<character::Grenade::Kind>("Grenade.Kind", {{"Frag", 0}, {"Smoke", 1}});
    registry.Register<character::Grenade>();
    // SmokeCloud has no header of its own name in the list above; it arrives with another header
    // of the character package.
    registry.Register<character::SmokeCloud>();
    // None takes 0 here, so the numbers run one ahead of those in Grenade.Kind: 1 is Frag as a
    // Held but Smoke as a Kind. A number must not be carried from one enum to the other without
    // shifting it.
    registry.RegisterEnum<character::GrenadeThrower::Held>(
        "GrenadeThrower.Held", {{"None", 0}, {"Frag", 1}, {"Smoke", 2}});
    registry.Register<character::GrenadeThrower>();
    // Each action has its number written out, so the order within the braces carries no meaning. A
    // new action should take 9: shifting the existing numbers would change the meaning of any data
    // that stores them.
    registry.RegisterEnum<character::InputButton::Action>("InputButton.Action", {{"Jump", 0},
                                                                                 {"Crouch", 1},
                                                                                 {"Slide", 2},
                                                                                 {"Run", 3},
                                                                                 {"Fire", 4},
                                                                                 {"Aim", 5},
                                                                                 {"Reload", 6},
                                                                                 {"Ability", 7},
                                                                                 {"PickUp", 8}});
    registry.Register<character::InputButton>();
    // This is a different class from CarControllerTarvex, which is entered with the vehicles
    // below; both need their own line.
    registry.Register<vehicle::CarController>();
    registry.Register<vehicle::VehicleCamera>();

    // Characters and combat.
    registry.RegisterEnum<Tarvex::GameManager::CharacterIdentifier>(
        "Tarvex.GameManager.StaticVariableClass.CharacterIdentifier",
        {{"none", 0}, {"MARIA", 1}, {"ZAIN", 2}, {"VARUZUR", 3}, {"DAMIEN", 4}},
        engine::EnumNumbers::Any);  // SetLocalPlayer spawns nothing for the others
    // The enum just above is entered under a name with a StaticVariableClass part that its C++
    // path does not have. The registry is given that string, so changing it to match the C++ path
    // would change the name the enum is known by.
    registry.Register<Tarvex::GameManager::CharacterSelection>();
    registry.Register<TarvexGameManager>();
    registry.Register<TarvexAction>();
    registry.Register<TarvexActionMode>();
    registry.Register<TarvexButton>();
    registry.Register<TarvexFPSWeaponList>();
    registry.Register<TarvexHUD>();
    registry.Register<WaterCameraFXBase>();
    registry.Register<WaterOnCamera>();
    registry.Register<AirConFan>();
    registry.Register<Rotator>();
    // Movement and the lower-case movement two lines below are separate classes that differ only
    // in the case of one letter. Neither line is a duplicate, and merging them would leave one
    // class unregistered.
    registry.Register<Movement>();
    registry.Register<Bullet>();
    registry.Register<movement>();
    registry.Register<cameraLook>();
    registry.Register<CameraFollow>();
    registry.Register<MatchStartup>();
    registry.Register<MatchOutcome>();
    registry.Register<MatchFeed>();
    registry.Register<EndScreen>();
    registry.Register<WeaponHud>();
    registry.Register<HealthBar>();
    // None is the zero value, so a zeroed Mark reads as no mark and not as a hit.
    registry.RegisterEnum<HitMarker::Mark>("HitMarker.Mark",
                                           {{"None", 0}, {"Hit", 1}, {"Kill", 2}});
    registry.Register<HitMarker>();
    registry.Register<LowHealthEdge>();
    registry.Register<DamageIndicator>();
    registry.Register<Minimap>();
    registry.Register<ApplyDamageX>();

    // Vehicles.
    registry.Register<TarvexCarManagement>();
    registry.Register<CarControllerTarvex>();
    registry.Register<DrivingHud>();

    // Front end.
    registry.Register<SliderRunTo1>();
    registry.Register<Fader>();
    // The header of ProgressBar lies in the PlayFab package, but the class is used without a
    // package namespace and is entered with the front end, not with the package types above.
    registry.Register<ProgressBar>();
    registry.Register<LoginWindowView>();
    registry.Register<LoggedInWindowView>();
    // Passing Any lets through a number that has no name, such as 3. Code that reads the setting
    // therefore cannot assume that it is one of the three listed.
    registry.RegisterEnum<SettingManagerTemporary::Setting>(
        "SettingManagerTemporary.Setting", {{"LOW", 0}, {"MID", 1}, {"HIGH", 2}},
        engine::EnumNumbers::Any);  // SetGraphics does nothing for the others
    registry.Register<SettingManagerTemporary>();
    registry.Register<PlayerSettingsPanel>();
    registry.Register<Lowest_Quality_At_Start>();
    registry.Register<ShadowDistance>();
    registry.Register<MenuButton>();
    // No number policy is passed here, so this enum gets the registry's default, unlike Setting
    // above. A third choice would need its pair added here as well as in MenuSelection.
    registry.RegisterEnum<MenuSelection::Choice>("MenuSelection.Choice",
                                                 {{"Graphics", 0}, {"Character", 1}});
    registry.Register<MenuSelection>();
    registry.Register<SceneExit>();

    // Tutorial.
    registry.Register<TutorialManager>();
    registry.Register<TutorialStartup>();
    registry.Register<AbilityBlast>();
}

}  // namespace tarvex
