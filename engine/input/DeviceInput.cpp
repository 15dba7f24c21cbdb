#include "engine/input/DeviceInput.h"

#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"

namespace engine {

void DeviceInput::Text(std::string utf8) {
    if (utf8.empty()) return;
    DeviceEvent event{DeviceEvent::Kind::Text};
    event.text = std::move(utf8);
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
            case Kind::PointerDown:
                runtime.input().SetPointer(event.value);
                if (target)
                    runtime.Guard(nullptr, "pointer", [&] { target->PointerDown(event.value); });
                break;
            case Kind::PointerMove:
                runtime.input().SetPointer(event.value);
                if (target)
                    runtime.Guard(nullptr, "pointer", [&] { target->PointerMove(event.value); });
                break;
            case Kind::PointerUp:
                runtime.input().SetPointer(event.value);
                if (target)
                    runtime.Guard(nullptr, "pointer", [&] { target->PointerUp(event.value); });
                break;
            case Kind::Wheel:
                if (target) runtime.Guard(nullptr, "wheel", [&] { target->Wheel(event.value.y); });
                break;
            case Kind::Text:
                if (target) runtime.Guard(nullptr, "typing", [&] { target->Type(event.text); });
                break;
            case Kind::Backspace:
                if (target) runtime.Guard(nullptr, "typing", [&] { target->Backspace(); });
                break;
            case Kind::Submit:
                if (target) runtime.Guard(nullptr, "typing", [&] { target->Submit(); });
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
