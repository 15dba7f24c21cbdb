#include "engine/input/InputState.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {

bool InputState::Valid(KeyCode key) {
    const int code = static_cast<int>(key);
    return code > 0 && code < kKeyCodeCount;
}

void InputState::SetKey(KeyCode key, bool down) {
    assert(Valid(key) && "SetKey: not a key code");
    if (!Valid(key)) return;
    Key& k = keys_[static_cast<int>(key)];
    if (k.raw == down) return;
    k.raw = down;
    (down ? k.pressedSinceLatch : k.releasedSinceLatch) = true;
    QueueKey(static_cast<int>(key));
}

void InputState::QueueKey(int code) {
    Key& k = keys_[static_cast<size_t>(code)];
    if (k.queued) return;
    k.queued = true;
    changingKeys_.push_back(code);
}

void InputState::TapKey(KeyCode key) {
    if (!Valid(key) || keys_[static_cast<int>(key)].raw) return;
    SetKey(key, true);
    SetKey(key, false);
}

void InputState::SetAxis(std::string_view name, float value) {
    pendingOverrides_.insert_or_assign(std::string(name), value);
    overridesChanged_ = true;
}

void InputState::ClearAxisOverride(std::string_view name) {
    if (const auto it = pendingOverrides_.find(name); it != pendingOverrides_.end()) {
        pendingOverrides_.erase(it);
        overridesChanged_ = true;
    }
}

void InputState::AddMouseDelta(float dx, float dy) {
    mouseDx_ += dx;
    mouseDy_ += dy;
}

void InputState::ReleaseKeyboard() {
    for (int code = 1; code < static_cast<int>(KeyCode::Mouse0); ++code)
        SetKey(static_cast<KeyCode>(code), false);
}

InputState::RawTouch* InputState::DownTouch(int fingerId) {
    for (RawTouch& t : rawTouches_) {
        if (t.fingerId == fingerId && !t.ended) return &t;
    }
    return nullptr;
}

void InputState::TouchDown(int fingerId, const Vector2& pixels) {
    if (fingerId < 0 || fingerId >= kMaxTouches) return;
    if (RawTouch* down = DownTouch(fingerId)) {
        // Down twice without leaving: the finger is where the second says.
        down->position = pixels;
        return;
    }
    // A finger that left since the last latch keeps its slot until a frame has seen it leave;
    // a finger that taps the same spot faster than the frames come ends there.
    if (rawTouches_.size() >= 2 * kMaxTouches) return;
    rawTouches_.push_back(RawTouch{fingerId, pixels, pixels});
}

void InputState::TouchMove(int fingerId, const Vector2& pixels) {
    if (RawTouch* down = DownTouch(fingerId)) down->position = pixels;
}

void InputState::TouchUp(int fingerId, const Vector2& pixels, bool canceled) {
    RawTouch* down = DownTouch(fingerId);
    if (!down) return;
    down->position = pixels;
    down->ended = true;
    down->canceled = canceled;
}

void InputState::LatchTouches() {
    touches_.clear();
    if (rawTouches_.empty()) return;
    std::vector<RawTouch> kept;
    kept.reserve(rawTouches_.size());
    for (RawTouch& raw : rawTouches_) {
        Touch touch{raw.fingerId, raw.position, raw.position - raw.seen, TouchPhase::Stationary};
        if (!raw.begun) {
            // It begins where it came down; where it has moved since shows in the next frame,
            // as does the end of a finger that already left.
            touch.phase = TouchPhase::Began;
            touch.position = raw.seen;
            touch.deltaPosition = Vector2(0.0f, 0.0f);
            raw.begun = true;
            kept.push_back(raw);
            touches_.push_back(touch);
            continue;
        }
        if (raw.ended) {
            touch.phase = raw.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        } else if (touch.deltaPosition != Vector2(0.0f, 0.0f)) {
            touch.phase = TouchPhase::Moved;
        }
        touches_.push_back(touch);
        raw.seen = raw.position;
        if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled)
            kept.push_back(raw);
    }
    rawTouches_ = std::move(kept);
}

const Touch& InputState::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        throw std::out_of_range(
            fmt::format("GetTouch({}): index out of bounds ({} touches)", index, touchCount()));
    }
    return touches_[static_cast<size_t>(index)];
}

void InputState::LatchKey(Key& k) {
    k.down = false;
    k.up = false;
    if (k.upNextFrame) {
        // The tap of the last gap ends now; a new press since then starts again at once.
        k.upNextFrame = false;
        k.up = true;
        k.held = false;
        if (k.pressedSinceLatch) {
            k.down = true;
            k.held = true;
            k.upNextFrame = !k.raw;
        }
    } else if (k.held) {
        if (k.releasedSinceLatch) {
            k.up = true;
            // Released and pressed again within the gap: up and down in the same frame.
            k.held = k.raw;
            k.down = k.raw;
        }
    } else if (k.pressedSinceLatch) {
        k.down = true;
        k.held = true;
        k.upNextFrame = !k.raw;
    }
    k.pressedSinceLatch = false;
    k.releasedSinceLatch = false;
}

bool InputState::Held(KeyCode key) const {
    return keys_[static_cast<int>(key)].held;
}

void InputState::MoveAxis(KeyAxis& axis, float deltaTime) {
    const float target = (Held(axis.positive) || Held(axis.positiveAlt) ? 1.0f : 0.0f) -
                         (Held(axis.negative) || Held(axis.negativeAlt) ? 1.0f : 0.0f);
    if (target != 0.0f) {
        // Pressing the opposite way snaps to 0 before moving on.
        if (axis.value * target < 0.0f) axis.value = 0.0f;
        const float step = kAxisSensitivity * deltaTime;
        axis.value = target > 0.0f ? std::min(target, axis.value + step)
                                   : std::max(target, axis.value - step);
    } else {
        const float step = kAxisGravity * deltaTime;
        axis.value = axis.value > 0.0f ? std::max(0.0f, axis.value - step)
                                       : std::min(0.0f, axis.value + step);
    }
}

void InputState::Latch(float unscaledDeltaTime) {
    // Only the keys that an event or an edge of the last latch touched: the rest hold still.
    // The list is walked by index, as keys whose edge this latch makes go back on it.
    const size_t changing = changingKeys_.size();
    for (size_t i = 0; i < changing; ++i) {
        Key& k = keys_[static_cast<size_t>(changingKeys_[i])];
        LatchKey(k);
        k.queued = k.Changing();
    }
    std::erase_if(changingKeys_,
                  [this](int code) { return !keys_[static_cast<size_t>(code)].queued; });
    for (KeyAxis& axis : keyAxes_)
        MoveAxis(axis, unscaledDeltaTime);

    mouseX_ = mouseDx_ * kMouseSensitivity;
    mouseY_ = mouseDy_ * kMouseSensitivity;
    mouseDx_ = 0.0f;
    mouseDy_ = 0.0f;

    if (overridesChanged_) {
        overrides_ = pendingOverrides_;
        overridesChanged_ = false;
    }
    LatchTouches();
}

bool InputState::GetKey(KeyCode key) const {
    return Valid(key) && Held(key);
}

bool InputState::GetKeyDown(KeyCode key) const {
    return Valid(key) && keys_[static_cast<int>(key)].down;
}

bool InputState::GetKeyUp(KeyCode key) const {
    return Valid(key) && keys_[static_cast<int>(key)].up;
}

float InputState::GetAxis(std::string_view name) const {
    if (const auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    for (const KeyAxis& axis : keyAxes_) {
        if (axis.name == name) return std::fabs(axis.value) < kAxisDeadZone ? 0.0f : axis.value;
    }
    if (name == "Mouse X") return mouseX_;
    if (name == "Mouse Y") return mouseY_;
    return 0.0f;
}

bool InputState::IsKnownAxis(std::string_view name) const {
    return name == "Horizontal" || name == "Vertical" || name == "Mouse X" || name == "Mouse Y" ||
           overrides_.contains(name);
}

}  // namespace engine
