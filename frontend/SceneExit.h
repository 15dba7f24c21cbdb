#pragma once
/// Escape in a match returns to the menu.

#include "engine/Engine.h"

/// On the frame in which escape goes down, loads "SchoolSceneMenu" (holding the key loads it
/// once).
class SceneExit : public engine::Component {
  public:
    void Update() override;

    static void Describe(engine::TypeBuilder<SceneExit>& t);
};
