#pragma once
/// The designer's inspector over the running game (F1 opens and closes it): the hierarchy of the
/// scene's objects, every registered field of the selected object's components, the log, the
/// frame's steps timed, and saving the running scene or an object as scene data.
///
/// It reads components only through the runtime's reflection and changes nothing directly:
/// every edit (a field, an active or enabled flag, an operation called, the time scale) becomes
/// a scripted-input step for the next frame, applied exactly as a script's `set`, `call`,
/// `active`, `enable` or `timeScale` step and recorded as one when the session records. Fields
/// the runtime keeps (read-only) are shown, marked, and never written.
///
/// While it is open it has the mouse (the cursor is free, clicks in the 3D view pick the object
/// under the pointer) and, while one of its text fields is being edited, the keyboard; the game
/// hears neither then.

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"

struct ImFont;

namespace client {

// The inspector's edits of curves and events, on their scene form: what its controls produce is
// set as a scripted `set` step would set it.

/// The curve with one more key: a second past the last, at its value, flat (a key at 0 with value
/// 0 in an empty curve).
engine::Json CurveWithKey(engine::Json curve);
/// The curve without its key at `index` (unchanged when there is none).
engine::Json CurveWithoutKey(engine::Json curve, size_t index);
/// The listener set to call `operation`: an operation with a parameter is given a constant
/// argument of its type's default (where it has one), one without loses its argument.
engine::Json ListenerCalling(engine::Json listener, const engine::OperationInfo& operation);
/// What keeps a value from being set yet ("" when nothing): each listener in it (of an event, or
/// of an event inside a record or a list) must name a loaded object, a component that object has
/// and one of that component's operations.
std::string ListenersIncomplete(const engine::Json& value, const engine::Runtime& runtime);

class Inspector {
  public:
    /// `dumpNow` writes a state dump and says where; `scenesDir` is where saved files go first.
    Inspector(engine::Runtime& runtime, std::function<std::string()> dumpNow,
              std::string scenesDir);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool open() const { return open_; }
    void Toggle();

    /// A window event, before the game hears it: true when the inspector takes it. `height` is
    /// the window's height in pixels.
    bool Hear(const SDL_Event& event, int height);
    /// A scripted device step played in the window, offered as the window's own event would be.
    bool HearScripted(const engine::DeviceEvent& event, int height, Uint32 windowId);

    /// The edits as steps: applied in the frame's input step.
    engine::ScriptedInput& steps() { return steps_; }

    /// Whether the game's frames are held (the window still draws), and whether one frame is
    /// to run now (taken once).
    bool paused() const { return paused_; }
    bool TakeSingleStep();

    /// Inside the window's ImGui frame: its panels, when open. `drawingMs` and `interfaceMs` are
    /// the times the window took to draw the last frame's scene and interface.
    void Draw(int width, int height, double drawingMs, double interfaceMs);
    /// After ImGui's platform frame and before ImGui::NewFrame: the mouse as the inspector heard
    /// it (the window's events and scripted pointer steps alike).
    void BeforeNewFrame();

  private:
    struct Edited {
        std::string path, component, field;
        bool operator<(const Edited& o) const {
            return std::tie(path, component, field) < std::tie(o.path, o.component, o.field);
        }
    };

    void Step(engine::Json step);
    void DrawHierarchy(int width, int height);
    void DrawObjectRow(engine::SceneObject& object);
    void DrawInspector(int width, int height);
    void DrawComponent(engine::Component& component, size_t index);
    void DrawConsole(int width, int height);
    void DrawFrame(int width, int height, double drawingMs, double interfaceMs);
    void DrawSave(int width, int height);
    void Pick(float x, float y, int height);
    void Select(engine::SceneObject* object);
    bool Changed(const std::string& path) const;

    engine::Runtime& runtime_;
    std::function<std::string()> dumpNow_;
    std::string scenesDir_;
    engine::ScriptedInput steps_;
    ImFont* font_ = nullptr;
    bool open_ = false;
    bool paused_ = false, singleStep_ = false;

    // The mouse as heard (window pixels from the top-left).
    float mouseX_ = -1.0f, mouseY_ = -1.0f;
    bool mouseDown_[3] = {false, false, false};
    bool mousePressed_[3] = {false, false, false};
    std::vector<SDL_Scancode> releaseNextFrame_;
    /// Keys that went down while the game had the keyboard (their releases are the game's).
    std::set<SDL_Keycode> gameKeys_;

    engine::Ref<engine::SceneObject> selected_;
    std::string selectedPath_;
    bool scrollToSelected_ = false;
    std::string search_;
    std::set<Edited> edited_;
    std::set<std::string> editedObjects_;
    /// Each operation's argument as entered: its value, or its scene data as typed where its
    /// type has no control of its own.
    struct Argument {
        engine::Json value;
        std::string text;
    };
    std::map<std::string, Argument> arguments_;
    /// Fields whose listeners are being edited and cannot be set yet (a listener that does not
    /// name its object, component and operation), by "path/Type.field".
    std::map<std::string, engine::Json> unsetFields_;

    // The log, as its sink hears it (from any thread).
    int sink_ = 0;
    mutable std::mutex logMutex_;
    std::deque<engine::LogEntry> log_;
    bool showLevel_[3] = {true, true, true};
    std::string logSearch_;

    // The frame's steps, timed while open: the last frame and a running history.
    engine::FrameStepTimes stepTimes_;
    static constexpr size_t kHistory = 240;
    std::vector<std::vector<float>> history_;  // per step, then the interface, in ms
    float timeScale_ = 1.0f;

    std::string savePath_, saveMessage_;
    bool replaceFile_ = false;
    std::string dumpMessage_;
};

}  // namespace client
