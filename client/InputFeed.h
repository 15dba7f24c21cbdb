#pragma once
/// The one place where the window's input enters the runtime: SDL events become raw keys, axes,
/// mouse movement, pointer presses and typing of engine::DeviceInput, the runtime's door for
/// devices. Everything is handed over before the runtime's frame and takes effect in its input
/// step; the session recorder listens at that door, so what passes through Feed is all the
/// runtime ever hears, and all that a recording holds.
///
/// Mapping: keyboard keys by their key codes (letters, digits, arrows, escape, return, space,
/// shift, control...); mouse movement → "Mouse X" / "Mouse Y"; mouse buttons → Mouse0..Mouse2 and,
/// while the cursor is free, presses on the interface; a game controller's left stick →
/// "Horizontal" / "Vertical", right stick → "Mouse X" / "Mouse Y", A → space, B → escape, X → F,
/// Y → V, the triggers → Mouse0 / Mouse1.

#include <SDL.h>

namespace engine {
class Runtime;
}

namespace client {

class InputFeed {
  public:
    explicit InputFeed(engine::Runtime& runtime) : runtime_(runtime) {}

    /// Hands one window event to the runtime. `height` is the window's height in pixels
    /// (interface points count from the bottom); `cursorLocked` whether the cursor is held.
    void Feed(const SDL_Event& event, int height, bool cursorLocked);
    /// Once a frame before the runtime's frame: the game controller's sticks.
    void PollController();

  private:
    void SetKey(int engineKey, bool down);

    engine::Runtime& runtime_;
    SDL_GameController* controller_ = nullptr;
    bool sticksActive_ = false;
};

}  // namespace client
