/*
 * Polls escape once a frame and asks for the menu scene when the key goes down.
 */
#include "frontend/SceneExit.h"

namespace {
constexpr const char* kMenuScene = "SchoolSceneMenu";
}  // namespace

void SceneExit::Update() {
    if (engine::Input::GetKeyDown("escape")) engine::SceneManager::LoadScene(kMenuScene);
}

void SceneExit::Describe(engine::TypeBuilder<SceneExit>& t) {
    t.Name("SceneExit");
}
