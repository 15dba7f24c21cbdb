#pragma once
/// Scripted input for headless runs: a JSON array of steps, each applied at step 2 of the first
/// frame whose game clock has reached its `at`:
///
///     {"at": 1.0, "key": "F", "down": true}            a key goes down (false: released)
///     {"at": 2, "axis": "Horizontal", "value": 0.7}   an axis is set directly (it masks the
///                                                     keys until released)
///     {"at": 2, "axis": "Horizontal", "release": true}  the axis goes back to its keys
///     {"at": 3, "joystick": "Path", "x": 0.8, "y": 0, "held": true}
///     {"at": 4, "click": "Path/To/Button"}
///     {"at": 4, "text": "Path/To/InputField", "value": "a@b.c"}
///     {"at": 5, "toggle": "Path", "value": true}
///     {"at": 6, "call": "Path", "component": "Type", "method": "Name", "arg": 1}
///     {"at": 7, "set": "Path", "component": "Type", "field": "Name", "value": 0}
///     {"at": 8, "dt": 0.5}                            the frame time from then on
///     {"at": 9, "quit": true}
///     {"at": 1, "load": "SceneName"}                  as the game's scene load
///     {"at": 1, "timeScale": 0}                       from the next frame on
///     {"at": 1, "active": "Path", "value": false}     an object's own active flag
///     {"at": 1, "enable": "Path", "component": "Type", "value": false}
///     {"at": 1, "animator": "Path", "bool": "isHide", "value": true}
///     {"at": 1, "animator": "Path", "trigger": "playSet"}
///     {"at": 1, "material": "Glow", "keyword": "_EMISSION", "value": false}
///                                                     a shared material's keyword on or off

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Runtime;
class FixedFrameClock;

/// What an on-screen joystick accepts from a script (the joystick component implements it).
class ScriptedJoystick {
  public:
    virtual ~ScriptedJoystick() = default;
    virtual void SetScriptedInput(const Vector2& value, bool held) = 0;
};

class ScriptedInput {
  public:
    /// Reads a script; throws LoadError naming the file and the step's JSON path.
    static ScriptedInput FromFile(const std::string& path);
    static ScriptedInput FromJson(const Json& steps, const std::string& fileName);

    /// Applies the steps that have come due by the runtime's clock. Problems found only at run
    /// time (no object at a path) are logged as errors; the run goes on.
    void Apply(Runtime& runtime, FixedFrameClock* clock);

    bool Finished() const { return next_ >= steps_.size(); }

    /// Where a window plays the script: click steps press the pointer over the button through
    /// `press` (the window's own input path) rather than clicking the button directly.
    void SetPointerPress(std::function<void(SceneObject& button)> press) {
        pointerPress_ = std::move(press);
    }

  private:
    enum class Kind {
        Key,
        Axis,
        Joystick,
        Click,
        Text,
        Toggle,
        Call,
        Set,
        FrameTime,
        Quit,
        Load,
        TimeScale,
        Active,
        Enable,
        Animator,
        Material,
    };
    struct Step {
        double at = 0.0;
        Kind kind = Kind::Key;
        std::string path;  // the object (or the axis name)
        KeyCode key = KeyCode::None;
        bool flag = false;
        float x = 0.0f, y = 0.0f;
        std::string component, member;
        Json value;
        size_t index = 0;  // in the file, for messages
    };

    void ApplyStep(Runtime& runtime, FixedFrameClock* clock, const Step& step);

    std::string fileName_;
    std::function<void(SceneObject&)> pointerPress_;
    std::vector<Step> steps_;  // in order of `at`, file order among equal times
    size_t next_ = 0;
};

}  // namespace engine
