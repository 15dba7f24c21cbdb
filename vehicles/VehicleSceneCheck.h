#pragma once
/// What `tarvex check` reports about a scene's vehicles: in a scene whose characters find and
/// enter vehicles (one with a game manager or a TarvexCarManagement), every collider on the
/// "Vehicle" layer must sit on an object with a CarControllerTarvex, and the player's camera
/// (the game manager's `camerax`) must carry a VehicleCamera. A run meets the same problems as
/// they come: logged once, entering nothing.

#include <string>
#include <vector>

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

std::vector<std::string> VehicleSceneProblems(engine::Runtime& runtime,
                                              const std::vector<engine::SceneObject*>& objects);
