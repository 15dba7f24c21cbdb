/*
 * Moves a character between walking and riding by switching a set of components together. A driver
 * entry turns off the character's camera, input and physics, turns on the vehicle's camera and
 * drive flags, and parents the character to the seat; the exit undoes this and leaves the
 * animation action configured for the ability again. Passengers are only parented, with a counter
 * choosing the seat. A scene check reports colliders and cameras that this hand-over could not
 * work with.
 */
#include "vehicles/CarControllerTarvex.h"

#include <fmt/format.h>

#include "characters/TarvexGameManager.h"
#include "engine/media/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "packages/character/GenericAnimationAction.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/VehicleCamera.h"

namespace {
// What the generic action is set to on entry and on exit.
constexpr const char* kDrivingClip = "Driving";
// The driving pose and the ability share one generic action, so the entry writes the first pair of
// values into it and the exit must write the second pair back.
constexpr float kDrivingEnd = 0.2f;
constexpr const char* kAbilityClip = "VaruzurX";
constexpr float kAbilityEnd = 0.9f;
}  // namespace

void CarControllerTarvex::EnterOrExitCar(
    bool x, const engine::Ref<character::ThirdPersonController>& playerWhoWantsToEnter,
    const engine::Ref<character::ShooterMeleeInput>& vShooterMelee,
    const engine::Ref<character::GenericAnimationAction>& genericAnimation,
    const engine::Ref<character::ThirdPersonCamera>& vThirdPerson,
    const engine::Ref<vehicle::VehicleCamera>& vehicleCamera) {
    // Neither branch checks the current state. seatCount moves by one on each call, so it stays
    // balanced only while entries and exits come in pairs.
    if (x) {
        // Driver entry.
        vThirdPerson->SetEnabled(false);
        vShooterMelee->SetLockAllInput(true);
        genericAnimation->SetEnabled(true);
        genericAnimation->animationEnd = kDrivingEnd;
        genericAnimation->animationClip = kDrivingClip;
        // Done before seating, so that the body neither falls nor collides with the vehicle while
        // it is parented inside it.
        playerWhoWantsToEnter->DisableGravityAndCollision();
        vehicleCamera->SetEnabled(true);
        // The camera follows the drive controller but pivots on the object that carries this
        // component; the exit clears both references.
        vehicleCamera->target = variables.vehicleController;
        vehicleCamera->pivot = &gameObject();
        variables.vehicleIsActive = true;
        variables.isDriverDefined = true;
        variables.vehicleController->canControl = true;
        variables.vehicleController->isDriverDefined = true;
        ++variables.seatCount;
        Seat(playerWhoWantsToEnter->transform(), *variables.carDriverFrontSeat);
        // Seated, the character shows the action's state (its events stay silent).
        genericAnimation->animator->Play(genericAnimation->animationClip);
        return;
    }

    // Driver exit.
    vehicleCamera->SetEnabled(false);
    vehicleCamera->target = nullptr;
    vehicleCamera->pivot = nullptr;
    // Detached while still without collision, and with its world placement kept, so the character
    // stays at the seat's position instead of jumping when the parent goes.
    playerWhoWantsToEnter->transform().SetParent(nullptr, true);
    playerWhoWantsToEnter->EnableGravityAndCollision();
    genericAnimation->SetEnabled(false);
    // Without these two lines the next use of the ability would find the driving clip and its
    // early end.
    genericAnimation->animationEnd = kAbilityEnd;
    genericAnimation->animationClip = kAbilityClip;
    vShooterMelee->SetLockAllInput(false);
    variables.vehicleController->canControl = false;
    variables.vehicleIsActive = false;
    variables.isDriverDefined = false;
    variables.vehicleController->isDriverDefined = false;
    --variables.seatCount;
    vThirdPerson->SetEnabled(true);
    // Standing again.
    engine::Animator& animator = *genericAnimation->animator;
    // The first state in the list serves as the standing one. An animator without states is left
    // alone, since front() on an empty list is undefined.
    if (!animator.states().empty()) animator.Play(animator.states().front().name);
}

void CarControllerTarvex::EnterOrExitCarAsPassenger(
    bool x, const engine::Ref<engine::Transform>& playerWhoWantsToEnter) {
    engine::Transform& placement = *playerWhoWantsToEnter;
    if (!x) {
        --variables.passengerSeatCount;
        placement.SetParent(nullptr, true);
        return;
    }
    // The counter holds the index of the last seat taken, not a number of people. With four seats,
    // a counter of -1 gives seat 0 and a counter of 2 gives seat 3; at 3 the next would be 4,
    // which is refused.
    const int next = variables.passengerSeatCount + 1;
    const int seats = static_cast<int>(variables.carSeatsExceptDrivers.size());
    // The lower bound matters because an exit decreases the counter without a limit: at -2 the
    // next index would be -1, which the cast below would turn into a huge one.
    if (next < 0 || next >= seats) {
        runtime().log().Write(engine::LogLevel::Error,
                              fmt::format("{}: no passenger seat {} (the vehicle has {}); nobody "
                                          "was seated",
                                          gameObject().Path(), next, seats));
        return;
    }
    variables.passengerSeatCount = next;
    Seat(placement, *variables.carSeatsExceptDrivers[static_cast<size_t>(next)]);
}

void CarControllerTarvex::Seat(engine::Transform& placement, engine::Transform& seat) {
    placement.SetParent(&seat, true);
    // Only the position snaps to the seat. The rotation keeps the world value that the parenting
    // preserved, so the character is not turned to match the seat.
    placement.SetLocalPosition(engine::Vec3::zero);
}

std::vector<std::string> CarControllerTarvex::CheckScene(
    const CarControllerTarvex& self, const std::vector<engine::SceneObject*>& sceneObjects) {
    std::vector<std::string> problems;
    const TarvexGameManager* manager = nullptr;
    for (const engine::SceneObject* object : sceneObjects) {
        // The check runs for a given vehicle, but only the first in scene order reports. With
        // vehicles A and B, the run for B meets A first and returns an empty list, so no problem
        // is listed twice.
        if (const auto* seats = object->GetComponent<CarControllerTarvex>();
            seats && seats != &self)
            return problems;  // the first one speaks for the scene
        if (object->GetComponent<CarControllerTarvex>()) break;
    }
    const int vehicleLayer = self.gameObject().runtime().settings().LayerOf("Vehicle");
    for (const engine::SceneObject* object : sceneObjects) {
        // Picked up in the same pass as the colliders; if the scene holds several managers, the
        // last one found is used.
        if (auto* found = object->GetComponent<TarvexGameManager>()) manager = found;
        if (object->layer() != vehicleLayer || !object->GetComponent<engine::Collider>()) continue;
        // Looks at the collider's own object only, so a collider on a child of a vehicle is
        // reported even when the parent carries the component.
        if (!object->GetComponent<CarControllerTarvex>()) {
            problems.push_back(object->Path() +
                               ": a collider on the vehicle layer without CarControllerTarvex");
        }
    }
    // A scene without a manager, or a manager without a camera, skips this test and reports
    // nothing about it.
    if (manager) {
        if (const engine::Camera* camera = manager->localPlayer.camerax.Get();
            camera && !camera->GetComponent<vehicle::VehicleCamera>()) {
            problems.push_back(camera->gameObject().Path() +
                               ": the player's camera has no VehicleCamera (vehicles cannot be "
                               "entered)");
        }
    }
    return problems;
}

void CarControllerTarvex::Variables::Describe(engine::RecordBuilder<Variables>& r) {
    r.Field("myHeadPos", &Variables::myHeadPos);
    r.Field("vehicleAactiveOnLoad", &Variables::vehicleAactiveOnLoad);
    r.Field("vehicleController", &Variables::vehicleController);
    r.Field("seatCount", &Variables::seatCount);
    r.Field("carSeatsExceptDrivers", &Variables::carSeatsExceptDrivers);
    r.Field("vehicleIsActive", &Variables::vehicleIsActive);
    r.Field("isDriverDefined", &Variables::isDriverDefined);
    r.Field("carDriverFrontSeat", &Variables::carDriverFrontSeat);
    r.Field("passengerSeatCount", &Variables::passengerSeatCount);
}

void CarControllerTarvex::Describe(engine::TypeBuilder<CarControllerTarvex>& t) {
    t.Name("CarControllerTarvex");
    // The whole record is one field here; the names inside it come from Variables::Describe.
    t.Field("variables", &CarControllerTarvex::variables);
    t.SceneCheck(&CarControllerTarvex::CheckScene);
}
