/*
 * Runs the on-foot side of vehicles as a chain of per-frame steps that share `ray` and `hit`.
 * LateUpdate sets the ray, casts it for items, searches for vehicles around the anchor, then casts
 * the same ray for vehicles. That cast has to come last, since EnterCar takes its vehicle from
 * `hit`. Once imInsideCar is set LateUpdate returns at once, so `hit` stays on the entered vehicle
 * until ExitCar reads it back. CollectLines has to run before any line can be drawn.
 */
#include "vehicles/TarvexCarManagementBase.h"

#include "characters/TarvexHUD.h"
#include "engine/media/LineRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"
#include "packages/character/DrawHideWeapons.h"
#include "packages/character/GenericAnimationAction.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/ItemListData.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/vehicle/VehicleCamera.h"
#include "vehicles/CarControllerTarvex.h"
#include "vehicles/TarvexCarManagement.h"

namespace {
/// How far the item ray reaches.
constexpr float kItemRayLength = 50.0f;
/// A line whose first point lies further along x than this is switched off.
constexpr float kLineCutoffX = 19.8f;

/// Shows or hides a whole prompt.
void Show(engine::SceneObject& prompt, bool shown) {
    prompt.SetActive(shown);
}

/// Puts a prompt at a camera's screen point.
void PlaceAt(engine::SceneObject& prompt, const engine::Vector3& screenPoint) {
    if (auto* rect = prompt.GetComponent<engine::ScreenRect>()) {
        rect->SetScreenPosition(screenPoint);
    } else {
        prompt.transform().SetPosition(screenPoint);
    }
}
}  // namespace

void TarvexCarManagementBase::Awake() {
    // A character template leaves the anchor to the match's start-up, which collects them then.
    if (uiParent) CollectLines();
}

void TarvexCarManagementBase::CollectLines() {
    // Emptied first, because a second call after the anchor is handed over would otherwise list
    // the same renderers twice. The caller must have set uiParent.
    line.clear();
    for (engine::LineRenderer* renderer : uiParent->GetComponentsInChildren<engine::LineRenderer>())
        line.emplace_back(renderer);
}

void TarvexCarManagementBase::Start() {
    // Lines stay off until LateUpdate finds a vehicle for them.
    for (auto& renderer : line)
        renderer->SetEnabled(false);
}

void TarvexCarManagementBase::Update() {
    // V is read here, ahead of LateUpdate, so the on-foot steps already run again in the frame the
    // character leaves.
    if (imInsideCar && engine::Input::GetKeyDown(engine::KeyCode::V)) ExitCar();
}

void TarvexCarManagementBase::LateUpdate() {
    // 1. Inside a vehicle, nothing.
    if (imInsideCar) return;

    // 2. The aim ray through the centre of the screen.
    engine::Camera& camera = *camerax;
    ray = camera.ViewportPointToRay({0.5f, 0.5f, 0.0f});

    // 3. The item prompt.
    ShowItemPrompt();

    // 4. The vehicle search.
    const engine::Vector3 anchor = uiParent->transform().position();
    // Rebuilt each frame, with one entry per collider rather than per vehicle: two colliders of
    // one vehicle on these layers take two entries, and so two lines.
    Vehicle.clear();
    for (engine::Collider* found : engine::Physics::OverlapSphere(
             anchor, sphercastRadius, static_cast<uint32_t>(vehicleMask)))
        Vehicle.emplace_back(found);

    // 5. Lines that start too far along x go off, whatever was found.
    for (auto& renderer : line) {
        // Point 0 is the anchor position stored when the line was last drawn. A line that step 7
        // assigns to a vehicle is switched on again in this same frame, so the cutoff lasts only
        // for lines left without one.
        if (renderer->GetPosition(0).x > kLineCutoffX) renderer->SetEnabled(false);
    }

    // 6. Nothing found: every line off; the car prompt stays as it is.
    if (Vehicle.empty()) {
        for (auto& renderer : line)
            renderer->SetEnabled(false);
        return;
    }

    // 7. A line to each vehicle found, and the car prompt while the aim ray meets a vehicle.
    TarvexHUD& hud = *tarvexHUD;
    for (size_t k = 0; k < Vehicle.size(); ++k) {
        // Entry k uses line k. With three vehicles and two lines, the pass for k = 2 draws nothing
        // but still reaches the ray test below.
        if (k < line.size()) {
            engine::Collider& collider = *Vehicle[k];
            auto* car = collider.GetComponent<CarControllerTarvex>();
            if (!car) {
                ReportOnce(collider.gameObject().Path() +
                           " is on a vehicle layer but has no CarControllerTarvex");
            } else {
                engine::LineRenderer& renderer = *line[k];
                renderer.SetEnabled(true);
                renderer.SetPosition(0, anchor);
                renderer.SetPosition(1, car->variables.myHeadPos->position());
            }
        }
        engine::SceneObject& carText = *hud.carHud.carText;
        // The ray does not depend on k, so each pass asks the same question. Its length is the
        // search radius: with a radius of 5, a vehicle 6 units along the ray brings up no prompt
        // even if its collider reaches into the sphere. A success leaves the vehicle in `hit` for
        // EnterCar.
        if (engine::Physics::Raycast(ray, hit, sphercastRadius,
                                     static_cast<uint32_t>(vehicleMask))) {
            Show(carText, true);
            // The prompt sits at the anchor's screen point, not at the vehicle's.
            PlaceAt(carText, camera.WorldToScreenPoint(anchor));
            if (engine::Input::GetKeyDown(engine::KeyCode::F)) {
                EnterCar();
                // Leaves the loop at once: another pass would switch on lines that EnterCar has
                // just switched off.
                return;
            }
        } else {
            Show(carText, false);
        }
    }
}

void TarvexCarManagementBase::ShowItemPrompt() {
    TarvexHUD& hud = *tarvexHUD;
    engine::SceneObject& prompt = *hud.actionText;
    character::ItemCollection* collection = nullptr;
    // This cast writes the same `hit` as the vehicle ray, so it must stay ahead of it; run
    // afterwards, it could leave an item where EnterCar expects a vehicle.
    if (engine::Physics::Raycast(ray, hit, kItemRayLength, static_cast<uint32_t>(mask)))
        collection = hit.gameObject().GetComponent<character::ItemCollection>();

    // An item that cannot fill the prompt (no item references, an id outside either list) shows
    // none, as no item does.
    const character::ItemListData::Item* own = nullptr;
    const character::ItemListData::Item* listed = nullptr;
    if (collection && !collection->items.empty() && collection->items.front()) {
        // Only the first item of a collection is shown. Its id is used as an index into two lists:
        // the collection's own list supplies the icon, vItemList the name and description.
        const int id = collection->items.front()->id;
        auto entry =
            [id](const character::ItemListData& list) -> const character::ItemListData::Item* {
            // A list of 10 entries accepts ids 0 to 9. The negative test comes before the cast to
            // size_t, which would turn -1 into a huge index.
            if (id < 0 || id >= static_cast<int>(list.items.size())) return nullptr;
            return list.items[static_cast<size_t>(id)].get();
        };
        own = entry(*collection->itemListData);
        listed = entry(*vItemList);
    }
    if (!own || !listed) {
        hud.iAmOnCamera = false;
        Show(prompt, false);
        return;
    }
    hud.weaponIcon->sprite = own->icon;
    hud.description->SetText(listed->description);
    hud.nameWeapon->SetText(listed->name);
    Show(prompt, true);
    hud.iAmOnCamera = true;
    // Placed at the hit object's own position rather than at the point where the ray struck, so
    // the prompt does not slide as the aim moves across the item.
    PlaceAt(prompt, camerax->WorldToScreenPoint(hit.transform().position()));
}

// Both parts are fetched and reported before the result is formed, so a scene lacking both logs
// both errors in one call. Either pointer may be null when this returns false.
bool TarvexCarManagementBase::LookUp(CarControllerTarvex*& car, vehicle::VehicleCamera*& camera) {
    car = hit.gameObject().GetComponent<CarControllerTarvex>();
    camera = camerax->GetComponent<vehicle::VehicleCamera>();
    if (!car) {
        ReportOnce(hit.gameObject().Path() +
                   " is on a vehicle layer but has no CarControllerTarvex");
    }
    if (!camera) ReportOnce(camerax->gameObject().Path() + " has no VehicleCamera");
    return car && camera;
}

void TarvexCarManagementBase::EnterCar() {
    // A vehicle or camera the scene got wrong enters nothing (and changes nothing).
    CarControllerTarvex* car = nullptr;
    vehicle::VehicleCamera* camera = nullptr;
    // Must stay ahead of every change below, so that a failed lookup leaves the weapons, lines and
    // flag as they were.
    if (!LookUp(car, camera)) return;

    for (auto& renderer : line) {
        // LateUpdate does no work while the character is inside, so a line left on here would stay
        // on for the whole ride.
        renderer->SetEnabled(false);
        Show(*tarvexHUD->carHud.carText, false);
    }
    vDrawHide->HideWeapons(true);
    car->EnterOrExitCar(true, playerWhoWantsToEnter, vShooterMelee, genericAnimation, vThirdPerson,
                        camera);
    // From here on LateUpdate keeps its hands off `hit`, Update listens for V, and DrivingHud may
    // show the car.
    imInsideCar = true;
}

void TarvexCarManagementBase::ExitCar() {
    // Cleared ahead of the lookup, so the on-foot steps resume even when the vehicle or its camera
    // can no longer be found.
    imInsideCar = false;
    CarControllerTarvex* car = nullptr;
    vehicle::VehicleCamera* camera = nullptr;
    if (!LookUp(car, camera)) return;
    car->EnterOrExitCar(false, playerWhoWantsToEnter, vShooterMelee, genericAnimation, vThirdPerson,
                        camera);
}

void TarvexCarManagementBase::ReportOnce(const std::string& what) {
    // insert() yields false in `second` for a text already in the set. The text includes the
    // object's path, so two faulty vehicles get one entry each, while a problem met again every
    // frame is logged once.
    if (!reported_.insert(what).second) return;
    runtime().log().Write(engine::LogLevel::Error, gameObject().Path() + ": " + what);
}

// T is the concrete component, so the builder registers these base members under that type. The
// body is visible only in this source file, which is why each concrete type needs an explicit
// instantiation at the end.
template <class T>
void TarvexCarManagementBase::DescribeBase(engine::TypeBuilder<T>& t) {
    t.Field("vDrawHide", &TarvexCarManagementBase::vDrawHide);
    t.Field("camerax", &TarvexCarManagementBase::camerax);
    t.Field("ui", &TarvexCarManagementBase::ui);
    t.Field("i", &TarvexCarManagementBase::i);
    t.Field("line", &TarvexCarManagementBase::line);
    t.Field("Vehicle", &TarvexCarManagementBase::Vehicle);
    t.Field("followLineUi", &TarvexCarManagementBase::followLineUi);
    t.Field("startPos", &TarvexCarManagementBase::startPos);
    t.Field("vItemList", &TarvexCarManagementBase::vItemList);
    // Exposed as two vectors, origin first and then direction, and only for reading, since
    // LateUpdate recomputes the ray.
    t.template ReadOnly<std::vector<engine::Vector3>>("ray", [](const T& c) {
        return std::vector<engine::Vector3>{c.ray.origin, c.ray.direction};
    });
    t.Field("itemCollection", &TarvexCarManagementBase::itemCollection);
    // Of the whole hit, only the collider is exposed.
    t.template ReadOnly<engine::Ref<engine::Collider>>("hit",
                                                       [](const T& c) { return c.hit.collider; });
    t.Field("mask", &TarvexCarManagementBase::mask);
    t.Field("vehicleMask", &TarvexCarManagementBase::vehicleMask);
    t.Field("tarvexHUD", &TarvexCarManagementBase::tarvexHUD);
    t.Field("uiParent", &TarvexCarManagementBase::uiParent);
    t.Field("looking", &TarvexCarManagementBase::looking);
    t.Field("sphercastRadius", &TarvexCarManagementBase::sphercastRadius);
    t.Field("playerWhoWantsToEnter", &TarvexCarManagementBase::playerWhoWantsToEnter);
    t.Field("vShooterMelee", &TarvexCarManagementBase::vShooterMelee);
    t.Field("genericAnimation", &TarvexCarManagementBase::genericAnimation);
    t.Field("vThirdPerson", &TarvexCarManagementBase::vThirdPerson);
    t.Field("imInsideCar", &TarvexCarManagementBase::imInsideCar);
    t.Operation("EnterCar", &TarvexCarManagementBase::EnterCar);
    t.Operation("ExitCar", &TarvexCarManagementBase::ExitCar);
}

template void TarvexCarManagementBase::DescribeBase(engine::TypeBuilder<TarvexCarManagement>& t);
