#pragma once
/// Starts the match: spawns the local player's character through the game manager (the run's
/// choice first: the menu's, then `--character`, then the scene's `localPlayer.character`) and
/// hands it the local player's interface and camera: the ability's interface from the
/// `LocalPlayer` record, the camera's follow target, aim and heading, the on-screen buttons, and
/// the vehicle side's camera, HUD, item list and line anchor (in a scene without vehicles, such as
/// the tutorial, the character's TarvexCarManagement is switched off instead).

#include "engine/Engine.h"

class TarvexGameManager;

class MatchStartup : public engine::Component {
  public:
    /// The match's manager (the registered one when left out).
    engine::Ref<TarvexGameManager> gameManager;
    /// The anchor of the character's vehicle lines (with at least one line renderer a car).
    engine::Ref<engine::SceneObject> vehicleLines;
    /// The spawned character, once the match has started.
    engine::Ref<engine::SceneObject> localCharacter;

    void Start() override;

    static void Describe(engine::TypeBuilder<MatchStartup>& t);

  private:
    /// Ties the spawned character to the scene's camera, interface and buttons.
    void HandOver(engine::SceneObject& character, TarvexGameManager& manager);
};
