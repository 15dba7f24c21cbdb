/*
 * Checks a scene's objects in two passes and returns one message per problem, or an empty list.
 * The first pass decides whether the scene uses vehicles at all and picks up the game manager; the
 * second tests the vehicle colliders. The camera test comes last because it needs the results of
 * both.
 */
#include "vehicles/VehicleSceneCheck.h"

#include "characters/TarvexGameManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "packages/vehicle/VehicleCamera.h"
#include "vehicles/CarControllerTarvex.h"
#include "vehicles/TarvexCarManagement.h"

std::vector<std::string> VehicleSceneProblems(engine::Runtime& runtime,
                                              const std::vector<engine::SceneObject*>& objects) {
    std::vector<std::string> problems;
    const int vehicleLayer = runtime.settings().LayerOf("Vehicle");
    const TarvexGameManager* manager = nullptr;
    bool entersVehicles = false;
    for (const engine::SceneObject* object : objects) {
        // With several managers in the list, the last one supplies the camera.
        if (auto* found = object->GetComponent<TarvexGameManager>()) manager = found;
        if (object->GetComponent<TarvexCarManagement>()) entersVehicles = true;
    }
    if (!manager && !entersVehicles) return problems;

    bool vehicles = false;
    for (const engine::SceneObject* object : objects) {
        // Objects on the layer without a collider are passed over, since the vehicle search finds
        // colliders only.
        if (object->layer() != vehicleLayer || !object->GetComponent<engine::Collider>()) continue;
        vehicles = true;
        if (!object->GetComponent<CarControllerTarvex>()) {
            problems.push_back(object->Path() +
                               ": a collider on the vehicle layer without CarControllerTarvex");
        }
    }
    // Without a vehicle collider there is nothing to enter, so the camera is not tested.
    if (vehicles && manager) {
        if (const engine::Camera* camera = manager->localPlayer.camerax.Get();
            camera && !camera->GetComponent<vehicle::VehicleCamera>()) {
            problems.push_back(camera->gameObject().Path() +
                               ": the player's camera has no VehicleCamera (vehicles cannot be "
                               "entered)");
        }
    }
    return problems;
}
