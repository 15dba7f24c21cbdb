#pragma once
/// Raw device input as a window delivers it: keys, mouse movement, the pointer in window pixels,
/// fingers on a touch screen, the wheel, typed text, the window's size and its closing. This is the
/// one door through which device input enters the runtime. Events are queued as they come and
/// handed to the game when the next frame latches its input (step 2), so that a session recorded
/// here and replayed from its file sees every event in the same frame, in the same order.
///
/// The pointer, each finger and typing go to the screen interface (buttons, switches, sliders,
/// text fields, on-screen sticks), or to a pointer target set in its place; keys, axes, mouse
/// movement and the fingers go to InputState. While a text field has the keyboard, the keyboard's
/// key presses are the field's: the game does not see them (see Interface::TakeKey).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Runtime;

/// One raw event.
struct DeviceEvent {
    enum class Kind {
        Key,
        Mouse,
        Axis,         // a game controller's stick sets an axis (`text` names it, `value.x`)
        AxisRelease,  // and hands it back to its keys
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,  // a finger (`finger`) at `value`
        TouchMove,
        TouchUp,
        TouchCancel,
        Wheel,
        Text,
        Backspace,
        Submit,
        Window,
        Quit
    };
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    bool down = false;
    /// Mouse movement (x right, y up), pointer pixels from the bottom-left corner, the wheel's
    /// turn in y, or the window's size.
    Vector2 value{0.0f, 0.0f};
    std::string text;
    /// The finger of a touch event (0 .. InputState::kMaxTouches - 1).
    int finger = 0;
};

/// Whether the on-screen touch controls are drawn after `event`, given whether they were before:
/// a finger coming down shows them; a key pressed, the mouse moved or pressed, or a game
/// controller's stick hides them; anything else (a release, a finger moving or lifting, typing)
/// leaves them as they were.
bool TouchControlsShownAfter(bool shown, const DeviceEvent& event);

/// What the pointers and typing reach (the screen interface implements it). `pointer` is
/// kMousePointerId for the mouse and the finger id for a finger.
class PointerTarget {
  public:
    virtual ~PointerTarget() = default;
    virtual void PointerDown(const Vector2& pixels, int pointer) = 0;
    virtual void PointerMove(const Vector2& pixels, int pointer) = 0;
    virtual void PointerUp(const Vector2& pixels, int pointer) = 0;
    /// The pointer is gone without a release (a finger the system took away): no click.
    virtual void PointerCancel(const Vector2& pixels, int pointer) = 0;
    virtual void Wheel(float amount) = 0;
    virtual void Type(const std::string& utf8) = 0;
    virtual void Backspace() = 0;
    virtual void Submit() = 0;
    /// A keyboard key went down: true when typing takes it, and the game must not see it.
    virtual bool TakeKey(KeyCode key) = 0;
};

/// Sees every event as it is handed to the game, with the frame it is handed to (a recorder).
class DeviceListener {
  public:
    virtual ~DeviceListener() = default;
    virtual void OnDeviceEvent(int64_t frame, const DeviceEvent& event) = 0;
};

class DeviceInput {
  public:
    // ---- from the window, at any time between frames ----

    void Key(KeyCode key, bool down) { Push({DeviceEvent::Kind::Key, key, down}); }
    /// Relative mouse movement in pixels, x right and y up.
    void MouseMotion(float dx, float dy) { Push({DeviceEvent::Kind::Mouse, {}, false, {dx, dy}}); }
    void PointerDown(const Vector2& pixels) { PushAt(DeviceEvent::Kind::PointerDown, pixels); }
    void PointerMove(const Vector2& pixels) { PushAt(DeviceEvent::Kind::PointerMove, pixels); }
    void PointerUp(const Vector2& pixels) { PushAt(DeviceEvent::Kind::PointerUp, pixels); }
    /// A finger on a touch screen, in window pixels from the bottom-left corner.
    void TouchDown(int finger, const Vector2& pixels) {
        PushTouch(DeviceEvent::Kind::TouchDown, finger, pixels);
    }
    void TouchMove(int finger, const Vector2& pixels) {
        PushTouch(DeviceEvent::Kind::TouchMove, finger, pixels);
    }
    void TouchUp(int finger, const Vector2& pixels) {
        PushTouch(DeviceEvent::Kind::TouchUp, finger, pixels);
    }
    void TouchCancel(int finger, const Vector2& pixels) {
        PushTouch(DeviceEvent::Kind::TouchCancel, finger, pixels);
    }
    void Wheel(float amount) { PushAt(DeviceEvent::Kind::Wheel, {0.0f, amount}); }
    void Axis(const std::string& name, float value);
    void ReleaseAxis(const std::string& name);
    void Text(std::string utf8);
    void Backspace() { Push({DeviceEvent::Kind::Backspace}); }
    void Submit() { Push({DeviceEvent::Kind::Submit}); }
    /// The window's drawable size in pixels (Screen.width and height from the next frame).
    void WindowSize(int width, int height);
    /// The window was closed: the run quits at the end of the frame.
    void Quit() { Push({DeviceEvent::Kind::Quit}); }

    /// Any event (a replay pushes what it read).
    void Push(DeviceEvent event) { queue_.push_back(std::move(event)); }

    // ---- the runtime ----

    /// Step 2: hands the queued events to the game, in order (the runtime calls this).
    void Deliver(Runtime& runtime);

    /// Where pointer and typing events go in place of the screen interface (tests, tools).
    void SetPointerTarget(PointerTarget* target) { pointerTarget_ = target; }
    void SetListener(DeviceListener* listener) { listener_ = listener; }

  private:
    void PushAt(DeviceEvent::Kind kind, const Vector2& value) { Push({kind, {}, false, value}); }
    /// Hands a pointer's down, move, up or cancel (TouchCancel) to the target or the interface.
    static void Point(Runtime& runtime, PointerTarget* target, DeviceEvent::Kind kind,
                      const Vector2& pixels, int pointer);
    void PushTouch(DeviceEvent::Kind kind, int finger, const Vector2& value) {
        Push({kind, {}, false, value, {}, finger});
    }

    std::vector<DeviceEvent> queue_;
    PointerTarget* pointerTarget_ = nullptr;
    DeviceListener* listener_ = nullptr;
};

}  // namespace engine
