#pragma once
/// The one place where the window's input enters the runtime: SDL events become raw keys, axes,
/// mouse movement, pointer presses and typing of engine::DeviceInput, the runtime's door for
/// devices. Everything is handed over before the runtime's frame and takes effect in its input
/// step; the session recorder listens at that door, so what passes through Feed is all the
/// runtime ever hears, and all that a recording holds.
///
/// Mapping: keyboard keys by their key codes (letters, digits, arrows, escape, return, space,
/// shift, control...); mouse movement → "Mouse X" / "Mouse Y"; mouse buttons → Mouse0..Mouse2 and,
/// while the cursor is free, presses on the interface; fingers on a touch screen → touches, each
/// numbered with the lowest free finger id and a pointer of its own on the interface (also while
/// the cursor is locked: a finger has no cursor); a game controller's left stick →
/// "Horizontal" / "Vertical", right stick → "Mouse X" / "Mouse Y", A → space, B → escape, X → F,
/// Y → V, the triggers → Mouse0 / Mouse1.
///
/// SDL also makes mouse events of touches, and touches of the mouse where asked to: both copies
/// are dropped, so that a finger is one touch and the mouse one pointer. Fingers still down when
/// the window loses the focus are canceled.

#include <map>

#include <SDL.h>

#include "engine/core/Math.h"

namespace engine {
class Runtime;
}

namespace client {

class InputFeed {
  public:
    /// On a touch screen the on-screen touch controls are drawn from the start.
    explicit InputFeed(engine::Runtime& runtime);

    /// Hands one window event to the runtime. `width` and `height` are the window's size in
    /// pixels (interface points count from the bottom; touches come as fractions of the size);
    /// `cursorLocked` whether the cursor is held.
    void Feed(const SDL_Event& event, int width, int height, bool cursorLocked);
    /// Once a frame before the runtime's frame: the game controller's sticks.
    void PollController();

  private:
    struct Finger {
        int id = 0;
        engine::Vector2 at{0.0f, 0.0f};
    };

    void SetKey(int engineKey, bool down);
    void FeedFinger(const SDL_TouchFingerEvent& finger, int width, int height);
    void CancelFingers();

    engine::Runtime& runtime_;
    SDL_GameController* controller_ = nullptr;
    bool sticksActive_ = false;
    /// The fingers down now, by SDL's finger ids.
    std::map<SDL_FingerID, Finger> fingers_;
};

}  // namespace client
