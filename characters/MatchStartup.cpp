/*
 * Has the game manager spawn the local player's character, finds the new object in the scene and
 * connects it to what the scene already holds. `Start` does the spawning and the search, then
 * `HandOver` does the wiring: ability interface, camera, vehicles and buttons. `localCharacter` is
 * the result other components wait for. Parts that the character or the scene lacks are skipped
 * one by one, so a missing component does not stop the rest.
 */
#include "characters/MatchStartup.h"

#include <algorithm>

#include "characters/CharacterChoice.h"
#include "characters/TarvexActionMode.h"
#include "characters/TarvexButton.h"
#include "characters/TarvexGameManager.h"
#include "characters/TarvexHUD.h"
#include "engine/media/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "packages/character/DrawHideWeapons.h"
#include "packages/character/InputButton.h"
#include "packages/character/Inventory.h"
#include "packages/character/ItemListData.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "vehicles/CarControllerTarvex.h"
#include "vehicles/DrivingHud.h"
#include "vehicles/TarvexCarManagement.h"

namespace {
/// Where the vehicle lines start on the character.
const engine::Vector3 kVehicleLinesHeight{0.0f, 1.2f, 0.0f};
}  // namespace

void MatchStartup::Start() {
    // A manager assigned in the scene takes precedence over the registered instance. The next line
    // dereferences the result, so one of the two must exist.
    if (!gameManager) gameManager = TarvexGameManager::Instance();
    TarvexGameManager& manager = *gameManager;
    const auto character =
        Tarvex::GameManager::RunCharacterChoice::Current().For(manager.localPlayer.character);

    // The manager returns nothing: the new root object is the character.
    const std::vector<engine::SceneObject*> before = runtime().RootObjects();
    // The list of root objects has to be taken before this call, since the character is recognised
    // by its absence from that list.
    manager.SetLocalPlayer(character);
    for (engine::SceneObject* root : runtime().RootObjects()) {
        if (std::find(before.begin(), before.end(), root) == before.end()) {
            // Only the first new root is taken, and it is stored before the wiring starts. If no
            // new root turns up, `localCharacter` stays unset and the components that check
            // `WasSet()` keep waiting.
            localCharacter = root;
            HandOver(*root, manager);
            return;
        }
    }
}

// Connects in both directions: the character's components get references to scene objects, and the
// camera rig, driving HUDs and buttons get references to the character.
void MatchStartup::HandOver(engine::SceneObject& character, TarvexGameManager& manager) {
    const TarvexGameManager::LocalPlayer& player = manager.localPlayer;

    // The ability's interface: the record's elements where it names them.
    if (auto* ability = character.GetComponent<TarvexActionMode>()) {
        // Each element is replaced only if the record names one; otherwise the character keeps the
        // reference it came with.
        if (player.uiForActions) ability->uiForActions = player.uiForActions;
        if (player.uiFill) ability->uiFill = player.uiFill;
        if (player.abilityIcon) ability->abilityIcon = player.abilityIcon;
        if (player.uiCanvas) ability->uiCanvas = player.uiCanvas;
        if (player.uiLock) ability->uiLock = player.uiLock;
    }

    // The camera: it follows and aims for this character.
    engine::Camera* camera = player.camerax.Get();
    // Looked up outside the camera block because the buttons at the end need it even when there is
    // no camera.
    auto* input = character.GetComponent<character::ShooterMeleeInput>();
    if (camera) {
        // The rig follows the character's transform. The mode and input references may be null if
        // the character lacks those components.
        if (auto* rig = camera->gameObject().GetComponent<character::ThirdPersonCamera>()) {
            rig->target = &character.transform();
            rig->tarvexActionMode = character.GetComponent<TarvexActionMode>();
            rig->input = input;
        }
        // These depend on the camera but not on the rig, so a camera without a `ThirdPersonCamera`
        // still serves movement, aiming and the inventory.
        if (auto* controller = character.GetComponent<character::ThirdPersonController>())
            controller->cameraTransform = &camera->transform();
        if (auto* shooter = character.GetComponent<character::Shooter>())
            shooter->aimCamera = camera;
        if (auto* inventory = character.GetComponent<character::Inventory>())
            inventory->camera = camera;
    }

    // Vehicles: what the character side reaches in the scene.
    if (auto* cars = character.GetComponent<TarvexCarManagement>()) {
        // Without a car in the scene the component is switched off, and none of the vehicle wiring
        // below is done.
        if (engine::FindObjectsOfType<CarControllerTarvex>().empty()) {
            cars->SetEnabled(false);
        } else {
            cars->camerax = camera;
            cars->tarvexHUD = engine::FindObjectOfType<TarvexHUD>();
            if (player.vItemList) cars->vItemList = player.vItemList;
            // The record's component comes first, with the character's own `DrawHideWeapons` as
            // the fallback.
            cars->vDrawHide = player.vDrawHide
                                  ? player.vDrawHide.Get()
                                  : character.GetComponent<character::DrawHideWeapons>();
            if (vehicleLines) {
                // The lines start at the character's chest and go where it goes.
                vehicleLines->transform().SetParent(&character.transform(), false);
                // Set after parenting, because a local position is relative to the parent: the
                // anchor ends up 1.2 above the character's origin wherever it stood in the scene.
                vehicleLines->transform().SetLocalPosition(kVehicleLinesHeight);
                cars->uiParent = vehicleLines;
                // Called once `uiParent` points at the anchor and the anchor is in place.
                cars->CollectLines();
            }
            for (auto* hud : engine::FindObjectsOfType<DrivingHud>())
                hud->carManagement = cars;
        }
    }

    // The on-screen buttons feed this character's input, those hidden now (the ability's, until
    // it is first ready) as well.
    if (input) {
        constexpr bool kIncludeInactive = true;
        for (auto* button : engine::FindObjectsOfType<character::InputButton>(kIncludeInactive)) {
            // A button that already has an input keeps it; only unassigned ones are given this
            // character's. The `TarvexButton` loop below follows the same rule.
            if (!button->input) button->input = input;
        }
        for (auto* button : engine::FindObjectsOfType<TarvexButton>(kIncludeInactive)) {
            if (!button->shooterMeleeInput) button->shooterMeleeInput = input;
        }
    }
}

void MatchStartup::Describe(engine::TypeBuilder<MatchStartup>& t) {
    t.Name("MatchStartup");
    t.Field("gameManager", &MatchStartup::gameManager);
    t.Field("vehicleLines", &MatchStartup::vehicleLines);
    t.Field("localCharacter", &MatchStartup::localCharacter);
}
