#pragma once
/// Components: the behaviour attached to scene objects, and the handlers the runtime calls.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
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

/// The passes that visit every component of a type each frame or physics step: per-frame,
/// after-per-frame and physics-step handlers, in the order of HandlerBit.
enum class Pass : uint8_t { Update, LateUpdate, FixedUpdate };
inline constexpr size_t kPassCount = 3;
constexpr HandlerBit PassBit(Pass pass) {
    return static_cast<HandlerBit>(1u << static_cast<unsigned>(pass));
}
std::string_view PassHandlerName(Pass pass);

/// Calls a pass's handler on every runnable component of `items[0 .. count)`, which are all of
/// one concrete type, each call guarded.
using PassRunner = void (*)(Component* const* items, size_t count);

namespace detail {
template <class T, Pass P>
void RunPassOf(Component* const* items, size_t count);
}  // namespace detail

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
    Runtime& runtime() const {
        if (!runtime_) [[unlikely]]
            ThrowDetached();
        return *runtime_;
    }
    /// The name of the object it sits on.
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    /// Enabling or disabling runs OnEnable / OnDisable when the object is active in the
    /// hierarchy; setting the value it already has does nothing.
    void SetEnabled(bool enabled);
    /// Enabled, on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Its place in the runtime's creation sequence: a component made later has a larger one.
    uint64_t creationOrder() const { return order_; }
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
    template <class T, Pass P>
    friend void detail::RunPassOf(Component* const* items, size_t count);

    /// Enabled, started, not destroyed and active in the hierarchy: the per-frame passes read
    /// only this flag. Kept up to date at each of those transitions.
    void UpdateRunnable();
    [[noreturn]] static void ThrowDetached();

    Runtime* runtime_ = nullptr;  // its object's, kept here so that starting a routine needs no
                                  // look at the object
    const TypeInfo* type_ = nullptr;
    uint64_t order_ = 0;    // creation sequence, the order of every pass
    int routineCount_ = 0;  // routines running on it
    uint8_t lacking_ = 0;   // HandlerBits seen not to be overridden (types called virtually)
    bool enabled_ = true;
    bool awoken_ = false;  // Awake has run
    bool live_ = false;    // OnEnable has run and OnDisable not since
    // The base ends with what a pass and a handler read, next to the derived type's own fields:
    // the object (a handler's transform) and the runnable flag, the last byte the pass reads.
    SceneObject* object_ = nullptr;
    bool started_ = false;  // Start has run (or failed)
    bool queuedForStart_ = false;
    bool registered_ = false;  // known to the runtime's passes (woken at least once)
    bool destroying_ = false;  // passed to destroy
    bool destroyed_ = false;   // its OnDestroy has run
    bool runnable_ = false;
};

namespace detail {

/// Whether T's handler of `pass` can be named from here (a type that overrides it in a private
/// section cannot; its components are called through the base instead).
template <class T, Pass P>
concept NamedHandler = (P == Pass::Update && requires { &T::Update; }) ||
                       (P == Pass::LateUpdate && requires { &T::LateUpdate; }) ||
                       (P == Pass::FixedUpdate && requires { &T::FixedUpdate; });

/// Whether T keeps Component's empty handler of `pass`: then its components join no list.
template <class T, Pass P>
constexpr bool KeepsDefaultHandler() {
    if constexpr (!NamedHandler<T, P>) {
        return false;
    } else if constexpr (P == Pass::Update) {
        return std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    } else if constexpr (P == Pass::LateUpdate) {
        return std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    } else {
        return std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    }
}

/// A pass over components whose concrete type is exactly T: the handler is called through T, so
/// there is no virtual call and the compiler may inline it.
template <class T, Pass P>
void RunPassOf(Component* const* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        if (!c->runnable_) continue;
        T* self = static_cast<T*>(c);
        try {
            if constexpr (P == Pass::Update) {
                self->T::Update();
            } else if constexpr (P == Pass::LateUpdate) {
                self->T::LateUpdate();
            } else {
                self->T::FixedUpdate();
            }
        } catch (...) {
            ReportFailure(c, PassHandlerName(P), std::current_exception());
        }
    }
}

/// T's runner of `pass`: nullptr where T cannot be called directly (see NamedHandler).
template <class T, Pass P>
constexpr PassRunner RunnerOf() {
    if constexpr (NamedHandler<T, P> && !std::is_abstract_v<T>) {
        return &RunPassOf<T, P>;
    } else {
        return nullptr;
    }
}

}  // namespace detail

}  // namespace engine
