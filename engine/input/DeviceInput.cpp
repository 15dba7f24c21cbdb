/*
 * Turns window input into queued DeviceEvent values and, once a frame, drains that queue into the
 * game. The producers here pack their arguments into an event's shared fields, so Deliver has to
 * read each kind back from the same fields. For each event Deliver first tells the listener, then
 * updates the touch-controls flag, then routes by kind to InputState, the screen, the runtime, or
 * the pointer target with Interface as the fallback. Calls into the target or Interface run inside
 * runtime.Guard.
 */
#include "engine/input/DeviceInput.h"

#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/ui/Interface.h"

namespace engine {

// Empty text is dropped before it is queued, so neither the listener nor a text field gets an
// event for it.
void DeviceInput::Text(std::string utf8) {
    if (utf8.empty()) return;
    DeviceEvent event{DeviceEvent::Kind::Text};
    event.text = std::move(utf8);
    Push(std::move(event));
}

// The axis name travels in `text` and its value in `value.x`; `value.y` stays 0.
void DeviceInput::Axis(const std::string& name, float value) {
    DeviceEvent event{DeviceEvent::Kind::Axis, KeyCode::None, false, {value, 0.0f}};
    event.text = name;
    Push(std::move(event));
}

void DeviceInput::ReleaseAxis(const std::string& name) {
    DeviceEvent event{DeviceEvent::Kind::AxisRelease};
    event.text = name;
    Push(std::move(event));
}

// The size travels as floats in `value` and is cast back to int on delivery; whole numbers up to
// 16777216 survive that unchanged.
void DeviceInput::WindowSize(int width, int height) {
    PushAt(DeviceEvent::Kind::Window, {static_cast<float>(width), static_cast<float>(height)});
}

// A null `target` means the static Interface functions take the call. `kind` must already be a
// pointer kind, or TouchCancel for a cancel: any other value, TouchDown included, would land in
// the default branch and cancel the pointer, which is why Deliver translates finger kinds first.
void DeviceInput::Point(Runtime& runtime, PointerTarget* target, DeviceEvent::Kind kind,
                        const Vector2& pixels, int pointer) {
    using Kind = DeviceEvent::Kind;
    runtime.Guard(nullptr, "pointer", [&] {
        switch (kind) {
            case Kind::PointerDown:
                target ? target->PointerDown(pixels, pointer)
                       : Interface::PointerDown(pixels, pointer);
                break;
            case Kind::PointerMove:
                target ? target->PointerMove(pixels, pointer)
                       : Interface::PointerMove(pixels, pointer);
                break;
            case Kind::PointerUp:
                target ? target->PointerUp(pixels, pointer) : Interface::PointerUp(pixels, pointer);
                break;
            default:  // a canceled finger
                target ? target->PointerCancel(pixels, pointer)
                       : Interface::PointerCancel(pixels, pointer);
                break;
        }
    });
}

bool TouchControlsShownAfter(bool shown, const DeviceEvent& event) {
    using Kind = DeviceEvent::Kind;
    switch (event.kind) {
        case Kind::TouchDown:
            return true;
        case Kind::Key:
            return event.down ? false : shown;
        case Kind::Mouse:
            // A movement of exactly (0, 0) is no sign of a mouse in use, so it keeps the flag; (1,
            // 0) hides the controls.
            return event.value == Vector2(0.0f, 0.0f) ? shown : false;
        case Kind::PointerDown:
        case Kind::Axis:
            return false;
        default:
            return shown;
    }
}

void DeviceInput::Deliver(Runtime& runtime) {
    if (queue_.empty()) return;
    // Events pushed while these are handed over (by a handler) wait for the next frame.
    std::vector<DeviceEvent> events;
    // The swap leaves `queue_` empty and the loop on a local vector, so a Push from a handler
    // cannot reallocate the storage being iterated.
    events.swap(queue_);
    for (const DeviceEvent& event : events) {
        if (listener_) listener_->OnDeviceEvent(runtime.frameCount(), event);
        // The flag is carried from event to event: a batch of TouchDown then a key press ends with
        // the controls hidden, the reverse order with them shown.
        runtime.input().SetTouchControlsShown(
            TouchControlsShownAfter(runtime.input().touchControlsShown(), event));
        using Kind = DeviceEvent::Kind;
        // Read again for each event: a target replaced by a handler takes effect from the next
        // event, while the current one stays with the target it started with.
        PointerTarget* target = pointerTarget_;
        switch (event.kind) {
            case Kind::Key: {
                // A text field that has the keyboard takes its key presses; releases always
                // reach the game, so that nothing held before stays held.
                bool taken = false;
                // Key codes from Mouse0 upward are never offered to typing. `taken` starts false,
                // so a press reaches the game unless TakeKey returns true.
                if (event.down && static_cast<int>(event.key) < static_cast<int>(KeyCode::Mouse0)) {
                    runtime.Guard(nullptr, "typing", [&] {
                        taken = target ? target->TakeKey(event.key) : Interface::TakeKey(event.key);
                    });
                }
                if (!taken) runtime.input().SetKey(event.key, event.down);
                break;
            }
            case Kind::Mouse:
                runtime.input().AddMouseDelta(event.value.x, event.value.y);
                break;
            case Kind::Axis:
                runtime.input().SetAxis(event.text, event.value.x);
                break;
            case Kind::AxisRelease:
                runtime.input().ClearAxisOverride(event.text);
                break;
            case Kind::PointerDown:
            case Kind::PointerMove:
            case Kind::PointerUp:
                // InputState gets the position first, so a handler run by Point finds it already
                // updated.
                runtime.input().SetPointer(event.value);
                Point(runtime, target, event.kind, event.value, kMousePointerId);
                break;
            case Kind::TouchDown:
                runtime.input().TouchDown(event.finger, event.value);
                Point(runtime, target, Kind::PointerDown, event.value, event.finger);
                break;
            case Kind::TouchMove:
                runtime.input().TouchMove(event.finger, event.value);
                Point(runtime, target, Kind::PointerMove, event.value, event.finger);
                break;
            case Kind::TouchUp:
            case Kind::TouchCancel:
                runtime.input().TouchUp(event.finger, event.value, event.kind == Kind::TouchCancel);
                // A lifted finger becomes PointerUp, while TouchCancel passes through unchanged to
                // reach Point's default branch.
                Point(runtime, target,
                      event.kind == Kind::TouchUp ? Kind::PointerUp : Kind::TouchCancel,
                      event.value, event.finger);
                break;
            case Kind::Wheel:
                // Nothing on the screen scrolls yet: the wheel is heard only by a target.
                if (target) runtime.Guard(nullptr, "wheel", [&] { target->Wheel(event.value.y); });
                break;
            case Kind::Text:
                runtime.Guard(nullptr, "typing", [&] {
                    target ? target->Type(event.text) : Interface::Type(event.text);
                });
                break;
            case Kind::Backspace:
                runtime.Guard(nullptr, "typing",
                              [&] { target ? target->Backspace() : Interface::Backspace(); });
                break;
            case Kind::Submit:
                runtime.Guard(nullptr, "typing",
                              [&] { target ? target->Submit() : Interface::Submit(); });
                break;
            case Kind::Window:
                Screen::SetResolution(static_cast<int>(event.value.x),
                                      static_cast<int>(event.value.y));
                break;
            case Kind::Quit:
                // The loop does not stop here: events queued behind the quit are still delivered
                // in this call.
                runtime.Quit();
                break;
        }
    }
}

}  // namespace engine
