#include "engine/input/DeviceInput.h"

#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/ui/Interface.h"

namespace engine {

void DeviceInput::Text(std::string utf8) {
    if (utf8.empty()) return;
    DeviceEvent event{DeviceEvent::Kind::Text};
    event.text = std::move(utf8);
    Push(std::move(event));
}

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

void DeviceInput::WindowSize(int width, int height) {
    PushAt(DeviceEvent::Kind::Window, {static_cast<float>(width), static_cast<float>(height)});
}

void DeviceInput::Deliver(Runtime& runtime) {
    // Events pushed while these are handed over (by a handler) wait for the next frame.
    std::vector<DeviceEvent> events;
    events.swap(queue_);
    for (const DeviceEvent& event : events) {
        if (listener_) listener_->OnDeviceEvent(runtime.frameCount(), event);
        using Kind = DeviceEvent::Kind;
        PointerTarget* target = pointerTarget_;
        switch (event.kind) {
            case Kind::Key:
                runtime.input().SetKey(event.key, event.down);
                break;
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
                runtime.input().SetPointer(event.value);
                runtime.Guard(nullptr, "pointer", [&] {
                    if (event.kind == Kind::PointerDown) {
                        target ? target->PointerDown(event.value)
                               : Interface::PointerDown(event.value);
                    } else if (event.kind == Kind::PointerMove) {
                        target ? target->PointerMove(event.value)
                               : Interface::PointerMove(event.value);
                    } else {
                        target ? target->PointerUp(event.value) : Interface::PointerUp(event.value);
                    }
                });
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
                runtime.Quit();
                break;
        }
    }
}

}  // namespace engine
