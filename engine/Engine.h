#pragma once
/// The runtime's public face for game code: objects, components, reflection, routines, events,
/// and the engine-wide calls (time, input, random, scenes, the log) of the runtime running now.

#include <string>
#include <string_view>

#include "engine/core/Codecs.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Lock.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputState.h"
#include "engine/scene/Template.h"

namespace engine {

/// The game clock of the running runtime, in single precision as game code reads it.
struct Time {
    /// Seconds of scaled game time at the start of this frame; inside a physics step, the time
    /// of that step (see Runtime::time()).
    static float time() { return static_cast<float>(Runtime::Require().time()); }
    /// This frame's scaled time (0.02 inside physics-step handlers).
    static float deltaTime() { return static_cast<float>(Runtime::Require().deltaTime()); }
    static float fixedDeltaTime() { return static_cast<float>(Runtime::kFixedDeltaTime); }
    static float unscaledTime() { return static_cast<float>(Runtime::Require().unscaledTime()); }
    static float unscaledDeltaTime() {
        return static_cast<float>(Runtime::Require().unscaledDeltaTime());
    }
    static float timeScale() { return Runtime::Require().timeScale(); }
    /// Takes effect from the next frame; 0 stands the game clock still.
    static void SetTimeScale(float scale) { Runtime::Require().SetTimeScale(scale); }
    static int64_t frameCount() { return Runtime::Require().frameCount(); }
};

/// The shared random source of the running runtime.
struct Random {
    /// A uniform integer with min <= k < max.
    static int Range(int min, int max) { return Runtime::Require().random().Range(min, max); }
    /// A uniform float with min <= x <= max.
    static float Range(float min, float max) { return Runtime::Require().random().Range(min, max); }
    static float value() { return Runtime::Require().random().Value(); }
};

/// Keys, axes, the cursor and the touches as the running frame latched them.
struct Input {
    static bool GetKey(KeyCode key) { return Runtime::Require().input().GetKey(key); }
    static bool GetKeyDown(KeyCode key) { return Runtime::Require().input().GetKeyDown(key); }
    static bool GetKeyUp(KeyCode key) { return Runtime::Require().input().GetKeyUp(key); }
    /// By name: "escape", "f"; an unknown name logs an error and reads as not pressed.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    /// "Horizontal", "Vertical", "Mouse X", "Mouse Y"; an unknown axis logs an error and reads 0.
    static float GetAxis(std::string_view name);
    /// The fingers on the screen this frame, and one of them by index (0 .. touchCount - 1; any
    /// other index fails the handler that asks).
    static int touchCount() { return Runtime::Require().input().touchCount(); }
    static Touch GetTouch(int index) { return Runtime::Require().input().GetTouch(index); }
    /// Whether touch is the input in use, so that on-screen touch controls are drawn.
    static bool touchControlsShown() { return Runtime::Require().input().touchControlsShown(); }
    static CursorLockMode cursorLockState() {
        return Runtime::Require().input().GetCursorLockMode();
    }
    static void SetCursorLockState(CursorLockMode mode) {
        Runtime::Require().input().SetCursorLockMode(mode);
    }
};

/// Scene loading and quitting.
struct SceneManager {
    /// Loads a scene by name at the start of the next frame.
    static void LoadScene(std::string name) { Runtime::Require().LoadScene(std::move(name)); }
    static const std::string& activeSceneName() { return Runtime::Require().sceneName(); }
};

struct Application {
    /// Ends the run at the end of this frame (quit handlers first).
    static void Quit() { Runtime::Require().Quit(); }
};

/// Removes an object or component at the end of the frame (or after a delay of game time).
inline void Destroy(SceneObject* object, float delaySeconds = 0.0f) {
    Runtime::Require().Destroy(object, delaySeconds);
}
inline void Destroy(Component* component, float delaySeconds = 0.0f) {
    Runtime::Require().Destroy(component, delaySeconds);
}
/// Keeps a root object alive across scene loads.
inline void DontDestroyOnLoad(SceneObject& object) {
    Runtime::Require().KeepOnLoad(object);
}
/// A clone of a template at a position and rotation.
inline SceneObject& Instantiate(const Template& source, const Vector3& position,
                                const Quaternion& rotation, Transform* parent = nullptr) {
    return Runtime::Require().Instantiate(source, position, rotation, parent);
}
/// The first / every T on active objects of the loaded scenes (every T, on inactive objects
/// too, with `includeInactive`).
template <class T>
T* FindObjectOfType() {
    return Runtime::Require().FindFirst<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Require().FindAll<T>(includeInactive);
}

}  // namespace engine
