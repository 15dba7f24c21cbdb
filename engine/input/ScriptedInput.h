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
///
/// Raw device input, as a window delivers it (handed over through DeviceInput):
///
///     {"at": 1, "mouse": [4, -2]}                     mouse movement, x right and y up
///     {"at": 1, "pointer": "down", "x": 640, "y": 360}  also "move" and "up"; window pixels
///                                                     from the bottom-left corner
///     {"at": 1, "touch": "down", "finger": 0, "x": 220, "y": 220}
///                                                     also "move", "up" and "cancel"; each
///                                                     finger (0..9) is a pointer of its own
///     {"at": 1, "wheel": 1}
///     {"at": 1, "type": "a@b.c"}                      typing into the focused text field
///     {"at": 1, "edit": "backspace"}                  or "submit"
///     {"at": 1, "window": [1280, 720]}                the window's size
///
/// Instead of "at", a step may give "frame": it applies at step 2 of that frame (the first frame
/// is 0), also while the clock stands still. A recording (see Recording.h) is the object form
/// {"recording": {...}, "frameTimes": [...], "steps": [...]}; its keys and quitting by frame
/// come through DeviceInput too, and its {"frame", "answer", "path", "outcome"} steps are the
/// back end's answers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <cstdint>
#include <map>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Recording.h"

namespace engine {

class Runtime;
class FixedFrameClock;

/// What an on-screen joystick accepts from a script (the joystick component implements it).
class ScriptedJoystick {
  public:
    virtual ~ScriptedJoystick() = default;
    virtual void SetScriptedInput(const Vector2& value, bool held) = 0;
};

/// What a recording holds beside its steps.
struct RecordingInfo {
    Json header = Json::object();    // scene, seed, window, the run's options
    std::vector<double> frameTimes;  // of frames 1, 2, ...
};

class ScriptedInput {
  public:
    /// Reads a script; throws LoadError naming the file and the step's JSON path.
    static ScriptedInput FromFile(const std::string& path);
    static ScriptedInput FromJson(const Json& steps, const std::string& fileName);

    /// A script that starts empty and grows by Add: the steps a tool takes while the game runs
    /// (the window's inspector), named `fileName` in messages.
    static ScriptedInput Live(const std::string& fileName);
    /// One more step, read as a script's step is (it needs "frame" or "at"); applied once due,
    /// and recorded as the run's other steps are. Throws LoadError for a step that cannot be read.
    void Add(const Json& step);

    /// Applies the steps that have come due by the runtime's clock. Problems found only at run
    /// time (no object at a path) are logged as errors; the run goes on.
    void Apply(Runtime& runtime, FixedFrameClock* clock);

    bool Finished() const { return next_ >= steps_.size() && nextFrameStep_ >= frameSteps_.size(); }

    /// The recording's header and frame times; nullptr for a plain script.
    const RecordingInfo* recording() const { return recording_ ? &*recording_ : nullptr; }
    /// The back end's answers, by request number.
    const std::map<uint64_t, RecordedAnswers::Answer>& answers() const { return answers_; }
    /// The last frame that the file says something about (a recorded frame time, a step or an
    /// answer by frame).
    int64_t LastFrame() const;

    /// Where a window plays the script: click steps press the pointer over the button through
    /// `press` (the window's own input path) rather than clicking the button directly.
    void SetPointerPress(std::function<void(SceneObject& button)> press) {
        pointerPress_ = std::move(press);
    }

    /// Where a window plays the script: each raw device step is first offered to `take` (the
    /// window's own tools); one it takes does not reach the game.
    void SetDeviceStep(std::function<bool(const DeviceEvent&)> take) {
        deviceStep_ = std::move(take);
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
        Device,
    };
    struct Step {
        double at = 0.0;
        int64_t frame = -1;  // set instead of `at`
        Kind kind = Kind::Key;
        std::string path;  // the object (or the axis name)
        KeyCode key = KeyCode::None;
        bool flag = false;
        float x = 0.0f, y = 0.0f;
        std::string component, member;
        Json value;
        DeviceEvent device;
        Json source;       // the step as the file gives it
        size_t index = 0;  // in the file, for messages
    };

    void ApplyStep(Runtime& runtime, FixedFrameClock* clock, const Step& step);
    /// Notes an applied step in the run's recording, if it records.
    void Record(Runtime& runtime, const Step& step) const;

    std::string fileName_;
    std::function<void(SceneObject&)> pointerPress_;
    std::function<bool(const DeviceEvent&)> deviceStep_;
    std::vector<Step> steps_;  // in order of `at`, file order among equal times
    size_t next_ = 0;
    std::vector<Step> frameSteps_;  // in order of `frame`, file order among equal frames
    size_t nextFrameStep_ = 0;
    std::optional<RecordingInfo> recording_;
    std::map<uint64_t, RecordedAnswers::Answer> answers_;
    size_t added_ = 0;  // steps taken by Add
};

}  // namespace engine
