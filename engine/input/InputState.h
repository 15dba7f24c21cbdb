#pragma once
/// The input a frame sees: keys, axes, mouse movement, the cursor and the fingers on a touch
/// screen, without any window.
///
/// Raw events (from a window or scripted input) arrive at any time; Latch() turns them into the
/// frame's state once, at the start of the frame, so every reader sees the same input all frame.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

/// The pointer id of the mouse for the screen interface; a finger's pointer id is its finger id.
inline constexpr int kMousePointerId = -1;

/// What a finger did since the last frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen as a frame sees it.
struct Touch {
    /// Stays the same while the finger stays down; the lowest free number when it comes down.
    int fingerId = 0;
    /// Window pixels from the bottom-left corner.
    Vector2 position{0.0f, 0.0f};
    /// Movement since the last frame (zero in the frame it began).
    Vector2 deltaPosition{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;
};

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
    /// A press and release of `key` before the next latch (an on-screen key): down in the next
    /// latched frame, up in the one after. Nothing while the key is held already.
    void TapKey(KeyCode key);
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

    /// Releases every held keyboard key (mouse buttons stay): a text field takes the keyboard.
    void ReleaseKeyboard();

    /// Fingers allowed down at once; finger ids are 0 .. kMaxTouches - 1.
    static constexpr int kMaxTouches = 10;
    /// A finger comes down, moves and leaves (canceled: the system took it away). Events of a
    /// finger id out of range, or that make no sense for the finger's state (a move of a finger
    /// that is not down), are ignored.
    void TouchDown(int fingerId, const Vector2& pixels);
    void TouchMove(int fingerId, const Vector2& pixels);
    void TouchUp(int fingerId, const Vector2& pixels, bool canceled);

    /// Starts a frame: went-down / held / went-up from the events since the last latch, the
    /// key-driven axes moved by `unscaledDeltaTime`, the mouse movement since the last latch, and
    /// the touches. A finger that came down and left between two latches is seen as begun in
    /// one frame and ended in the next.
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

    /// The fingers of this frame, in the order they came down.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touch `index` (0 .. touchCount() - 1); throws std::out_of_range for any other index.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    CursorLockMode GetCursorLockMode() const { return cursorLockMode_; }
    void SetCursorLockMode(CursorLockMode mode) { cursorLockMode_ = mode; }
    bool IsCursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

    /// Whether the on-screen touch controls are drawn (see TouchControls): the device input
    /// keeps it by TouchControlsShownAfter; a window on a touch device starts it on.
    bool touchControlsShown() const { return touchControlsShown_; }
    void SetTouchControlsShown(bool shown) { touchControlsShown_ = shown; }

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
        /// On the list of keys the next latch visits.
        bool queued = false;
        /// Whether the next latch changes anything: an event since the last, or an edge (down,
        /// up, a tap's release) that the next latch ends.
        bool Changing() const {
            return pressedSinceLatch || releasedSinceLatch || down || up || upNextFrame;
        }
    };

    /// An axis driven by a pair of keys on each side.
    struct KeyAxis {
        std::string_view name;
        KeyCode positive, positiveAlt, negative, negativeAlt;
        float value = 0.0f;
    };

    /// A finger as the events left it.
    struct RawTouch {
        int fingerId = 0;
        Vector2 position{0.0f, 0.0f};
        /// Where the last frame saw it.
        Vector2 seen{0.0f, 0.0f};
        bool begun = false;  // a frame has seen it begin
        bool ended = false;
        bool canceled = false;
    };

    static bool Valid(KeyCode key);
    RawTouch* DownTouch(int fingerId);
    void LatchTouches();
    bool Held(KeyCode key) const;
    void LatchKey(Key& key);
    /// Puts `code` on the list of keys the next latch visits (once).
    void QueueKey(int code);
    void MoveAxis(KeyAxis& axis, float deltaTime);

    std::array<Key, kKeyCodeCount> keys_{};
    /// The keys the next latch visits; every other key reads the same as in this frame.
    std::vector<int> changingKeys_;
    std::array<KeyAxis, 2> keyAxes_{{
        {"Horizontal", KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A},
        {"Vertical", KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S},
    }};
    float mouseDx_ = 0.0f, mouseDy_ = 0.0f;
    float mouseX_ = 0.0f, mouseY_ = 0.0f;
    Vector2 pointer_{0.0f, 0.0f};
    std::vector<RawTouch> rawTouches_;
    std::vector<Touch> touches_;
    // Direct settings as written, and as the current frame sees them.
    std::map<std::string, float, std::less<>> pendingOverrides_;
    std::map<std::string, float, std::less<>> overrides_;
    bool overridesChanged_ = false;  // since the last latch
    CursorLockMode cursorLockMode_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    bool touchControlsShown_ = false;
};

}  // namespace engine
