#pragma once
/// A menu's button that loads a scene, or quits; holding escape in the menu quits the game.

#include <string>

#include "engine/Engine.h"
#include "engine/scene/SceneName.h"

/// `ButtonClick` loads `SceneName`. While escape is held the game quits, but only for a press
/// that began once the menu was there: a key still held from the scene before (the escape that
/// opened the menu) must be let go first.
class MenuButton : public engine::Component {
  public:
    /// The scene the button loads.
    engine::SceneName SceneName;

    void Start() override;
    void Update() override;

    void ButtonClick();
    /// Quits the game (the menu's Quit button), as holding escape does.
    void Quit();

    static void Describe(engine::TypeBuilder<MenuButton>& t);

  private:
    /// Escape has been up, or went down, since this button started.
    bool _escapeArmed = false;
};
