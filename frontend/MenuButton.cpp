#include "frontend/MenuButton.h"

namespace {
constexpr const char* kQuitKey = "escape";

/// The key is up, or went down in this very frame: a press of the player's that is not left
/// over from before.
bool FreshOrUp() {
    return !engine::Input::GetKey(kQuitKey) || engine::Input::GetKeyDown(kQuitKey);
}
}  // namespace

void MenuButton::Start() {
    _escapeArmed = FreshOrUp();
}

void MenuButton::Update() {
    if (!_escapeArmed) _escapeArmed = FreshOrUp();
    if (_escapeArmed && engine::Input::GetKey(kQuitKey)) engine::Application::Quit();
}

void MenuButton::ButtonClick() {
    engine::SceneManager::LoadScene(SceneName);
}

void MenuButton::Quit() {
    engine::Application::Quit();
}

void MenuButton::Describe(engine::TypeBuilder<MenuButton>& t) {
    t.Name("MenuButton");
    t.Field("SceneName", &MenuButton::SceneName);
    t.Working("_escapeArmed", &MenuButton::_escapeArmed);
    t.Operation("ButtonClick", &MenuButton::ButtonClick);
    t.Operation("Quit", &MenuButton::Quit);
}
