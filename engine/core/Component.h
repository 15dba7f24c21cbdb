#pragma once
/// Components: the behaviour attached to scene objects, and the handlers the runtime calls.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class SceneObject;
class Transform;
class Runtime;
class TypeInfo;
class Routine;
class Collider;
struct Collision;

/// Logs a contained failure of game code at error level, naming the object, the component and
/// what was running (a handler, a routine, a listener); `component` may be nullptr.
void ReportFailure(const Component* component, std::string_view what, std::exception_ptr error);

/// Handlers that the runtime only visits on components that override them.
enum HandlerBit : uint32_t {
    kHandlerUpdate = 1u << 0,
    kHandlerLateUpdate = 1u << 1,
    kHandlerFixedUpdate = 1u << 2,
};

/// Base of every component. A component belongs to one scene object; the runtime calls its
/// handlers (empty by default) in the frame order, each call guarded: a failure is logged with the
/// object, component and handler, and the rest of that call does not run.
///
/// Fields that scene files and dumps see are listed in the type's registration (Describe).
class Component : public Tracked {
  public:
    Component() = default;
    ~Component() override = default;

    SceneObject& gameObject() const;
    Transform& transform() const;
    Runtime& runtime() const;
    /// The name of the object it sits on.
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    /// Enabling or disabling runs OnEnable / OnDisable when the object is active in the
    /// hierarchy; setting the value it already has does nothing.
    void SetEnabled(bool enabled);
    /// Enabled, on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// The registered type (nullptr for a type that was never registered).
    const TypeInfo* Type() const { return type_; }
    /// The registered type name, or "Component" for unregistered types.
    std::string TypeName() const;

    // Handlers, in the order a component first meets them.
    /// Once, when the component is created on an active object (or when its object first becomes
    /// active).
    virtual void Awake() {}
    /// Each time it becomes enabled and active in the hierarchy.
    virtual void OnEnable() {}
    /// Once, before its first per-frame handler.
    virtual void Start() {}
    /// Every physics step (fixed 0.02 s of game time).
    virtual void FixedUpdate() { lacking_ |= kHandlerFixedUpdate; }
    /// Every frame.
    virtual void Update() { lacking_ |= kHandlerUpdate; }
    /// Every frame, after every component's per-frame handler and the routines.
    virtual void LateUpdate() { lacking_ |= kHandlerLateUpdate; }
    /// Each time it stops being enabled and active in the hierarchy.
    virtual void OnDisable() {}
    /// Once, when it or its object is destroyed.
    virtual void OnDestroy() {}
    /// When the application quits, before everything is destroyed.
    virtual void OnApplicationQuit() {}
    /// Physics: another collider began or ended overlapping a trigger on this object or this
    /// object's trigger. Delivered to disabled components too.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// Physics: first contact of two solid colliders.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Helpers that game code uses on itself.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren() const;

    /// Starts a routine on this component: it runs at once up to its first wait.
    void StartRoutine(Routine routine);
    /// Starts the registered operation `operationName` (one that returns a routine).
    void StartRoutine(std::string_view operationName);
    /// Ends every routine started on this component.
    void StopAllRoutines();
    /// Calls the registered operation `operationName` after `delaySeconds` of game time (at the
    /// earliest the next frame). Pending calls are never cancelled, but never reach a destroyed
    /// component.
    void Invoke(std::string_view operationName, float delaySeconds);

  private:
    friend class Runtime;
    friend class SceneObject;
    friend class SceneBuilder;

    /// Enabled, started, not destroyed and active in the hierarchy: the per-frame passes read
    /// only this flag. Kept up to date at each of those transitions.
    void UpdateRunnable();
    [[noreturn]] static void ThrowDetached();

    bool runnable_ = false;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t order_ = 0;    // creation sequence, the order of every pass
    uint32_t lacking_ = 0;  // handlers seen not to be overridden
    int routineCount_ = 0;  // routines running on it
    bool enabled_ = true;
    bool awoken_ = false;   // Awake has run
    bool live_ = false;     // OnEnable has run and OnDisable not since
    bool started_ = false;  // Start has run (or failed)
    bool queuedForStart_ = false;
    bool registered_ = false;  // known to the runtime's passes (woken at least once)
    bool destroying_ = false;  // passed to destroy
    bool destroyed_ = false;   // its OnDestroy has run
};

}  // namespace engine
