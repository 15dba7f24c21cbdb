#pragma once
/// The input a frame sees: keys, axes, mouse movement and the cursor, without any window.
///
/// Raw events (from a window or scripted input) arrive at any time; Latch() turns them into the
/// frame's state once, at the start of the frame, so every reader sees the same input all frame.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

class InputState {
  public:
    /// Speed (units a second) at which a key-driven axis moves towards its target and back to 0.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;
    /// Key-driven axes whose size is below this read 0.
    static constexpr float kAxisDeadZone = 0.001f;
    /// Axis units per unit of mouse movement.
    static constexpr float kMouseSensitivity = 0.1f;

    /// A raw key event. Repeats of the current raw state are ignored.
    void SetKey(KeyCode key, bool down);
    /// Sets an axis directly (scripted input); from the next latch it reads `value` until changed
    /// or cleared, whatever the keys do.
    void SetAxis(std::string_view name, float value);
    /// Gives the axis back to its keys (or to 0 for an axis without keys) from the next latch.
    void ClearAxisOverride(std::string_view name);
    /// Raw mouse movement, positive right and up.
    void AddMouseDelta(float dx, float dy);
    /// Where the pointer is, in window pixels from the bottom-left corner (read at once).
    void SetPointer(const Vector2& pixels) { pointer_ = pixels; }
    Vector2 mousePosition() const { return pointer_; }

    /// Starts a frame: went-down / held / went-up from the events since the last latch, the
    /// key-driven axes moved by `unscaledDeltaTime`, and the mouse movement since the last latch.
    void Latch(float unscaledDeltaTime);

    /// Held this frame (including the frame it went down in).
    bool GetKey(KeyCode key) const;
    /// Went down in this frame.
    bool GetKeyDown(KeyCode key) const;
    /// Went up in this frame.
    bool GetKeyUp(KeyCode key) const;

    /// This frame's value of an axis; 0 for an unknown axis (see IsKnownAxis).
    float GetAxis(std::string_view name) const;
    /// "Horizontal", "Vertical", "Mouse X", "Mouse Y", and any axis set directly this frame.
    bool IsKnownAxis(std::string_view name) const;

    CursorLockMode GetCursorLockMode() const { return cursorLockMode_; }
    void SetCursorLockMode(CursorLockMode mode) { cursorLockMode_ = mode; }
    bool IsCursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

  private:
    struct Key {
        // Raw side, written by events.
        bool raw = false;
        bool pressedSinceLatch = false;
        bool releasedSinceLatch = false;
        // Latched side, read by the frame.
        bool held = false;
        bool down = false;
        bool up = false;
        /// Pressed and released between two latches: held this frame, up the next.
        bool upNextFrame = false;
    };

    /// An axis driven by a pair of keys on each side.
    struct KeyAxis {
        std::string_view name;
        KeyCode positive, positiveAlt, negative, negativeAlt;
        float value = 0.0f;
    };

    static bool Valid(KeyCode key);
    bool Held(KeyCode key) const;
    void LatchKey(Key& key);
    void MoveAxis(KeyAxis& axis, float deltaTime);

    std::array<Key, kKeyCodeCount> keys_{};
    std::array<KeyAxis, 2> keyAxes_{{
        {"Horizontal", KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A},
        {"Vertical", KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S},
    }};
    float mouseDx_ = 0.0f, mouseDy_ = 0.0f;
    float mouseX_ = 0.0f, mouseY_ = 0.0f;
    Vector2 pointer_{0.0f, 0.0f};
    // Direct settings as written, and as the current frame sees them.
    std::map<std::string, float, std::less<>> pendingOverrides_;
    std::map<std::string, float, std::less<>> overrides_;
    CursorLockMode cursorLockMode_ = CursorLockMode::None;
    bool cursorVisible_ = true;
};

}  // namespace engine
