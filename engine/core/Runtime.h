#pragma once
/// The runtime: one run of the game. It owns the loaded scenes and their objects, the game clock,
/// the frame loop, routines, delayed calls, input, the log, the shared random source and the
/// class-wide state of the game's types. Two runtimes never share anything.

#include <array>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/WakeQueue.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/InputState.h"
#include "engine/render/Environment.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/scene/Template.h"

namespace engine {

struct OperationInfo;
class Runtime;

namespace detail {
/// The runtime running on this thread (read on every engine-wide call such as Time::time()).
inline constinit thread_local Runtime* tCurrentRuntime = nullptr;
}  // namespace detail

/// Where frame times come from: a fixed step headless, the wall clock in a window.
class FrameClock {
  public:
    virtual ~FrameClock() = default;
    /// The real time since the previous frame, in seconds (before the cap and the time scale).
    virtual double NextFrameSeconds() = 0;
    /// The time from now until the next frame is what counts: what passed since the last frame
    /// does not (a window whose game is paused).
    virtual void Hold() {}
};

/// Headless runs: every frame lasts the same (1/60 s unless set).
class FixedFrameClock final : public FrameClock {
  public:
    explicit FixedFrameClock(double seconds = 1.0 / 60.0) : seconds_(seconds) {}
    double NextFrameSeconds() override { return seconds_; }
    void SetFrameSeconds(double seconds) { seconds_ = seconds; }
    double frameSeconds() const { return seconds_; }

  private:
    double seconds_;
};

/// The client: frame times from the monotonic wall clock.
class RealFrameClock final : public FrameClock {
  public:
    double NextFrameSeconds() override;
    void Hold() override;

  private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

/// The shared random source.
class RandomSource {
  public:
    RandomSource();  // unseeded: a different sequence every run
    void Seed(uint64_t seed) { engine_.seed(seed); }
    /// A uniform integer with min <= k < max (min when max <= min).
    int Range(int min, int max);
    /// A uniform float with min <= x <= max.
    float Range(float min, float max);
    /// A uniform float in 0..1, both ends included.
    float Value() { return Range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

/// The steps of one frame, in their order (a profiler's names for them).
enum class FrameStep {
    SceneLoad,
    Input,
    Starts,
    Physics,
    Update,
    DelayedCallsAndRoutines,
    LateUpdate,
    Destroys,
    Drawing,
};
inline constexpr size_t kFrameStepCount = 9;
/// "Scene load", "Input", ... as a profiler shows them.
std::string_view FrameStepName(FrameStep step);

/// How long each step of the last timed frame took, in seconds (the start handlers that run
/// again before later steps count to Starts).
struct FrameStepTimes {
    std::array<double, kFrameStepCount> seconds{};
    double operator[](FrameStep step) const { return seconds[static_cast<size_t>(step)]; }
};

class Runtime {
  public:
    /// Per-frame work the runtime calls from outside the game: physics and drawing.
    using StepHook = std::function<void(float fixedDeltaTime)>;

    explicit Runtime(SceneLibrary scenes = SceneLibrary{});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime running on this thread (the latest constructed or the one inside Frame()).
    static Runtime* Current() { return detail::tCurrentRuntime; }
    /// As Current(), asserting that there is one.
    static Runtime& Require() {
        assert(detail::tCurrentRuntime &&
               "no runtime runs on this thread: construct an engine::Runtime first");
        return *detail::tCurrentRuntime;
    }

    // ---- the frame ----

    /// Runs one frame, in this order: scene load, input, starts, physics steps, per-frame
    /// handlers, delayed calls and routines, after-per-frame handlers, destroys, drawing.
    void Frame();
    /// Times each step of every frame from now on into `times` (nullptr: no timing, the
    /// default; then a frame pays one untaken branch a step).
    void SetStepTiming(FrameStepTimes* times) { stepTimes_ = times; }

    /// Whether the application has quit (the run is over).
    bool HasQuit() const { return hasQuit_; }
    /// Whether a scene load or the quit is tearing objects down now (a destroyed handler can
    /// tell the end of its scene from a destroy in play).
    bool IsUnloading() const { return unloading_; }
    /// Ends the run at the end of this frame: quit handlers, then everything is destroyed.
    void Quit() { quitRequested_ = true; }

    // ---- time ----
    //
    // The game clock is the sum of the scaled frame times up to the start of the frame, and it
    // reads the same throughout the frame, with one exception: inside a physics step (its
    // handlers, the simulation's trigger and collision callbacks, routines waiting for a step) it
    // reads the time at which that step falls, a multiple of the fixed step. A long frame that
    // runs several steps thus shows each of them its own time, 0.02 s apart, and the last one at
    // most the frame's clock. The frame time likewise reads the fixed step there. Delayed calls,
    // timed waits and timed destroys always count from the frame's clock.

    /// The game clock: scaled seconds at the start of the frame, or inside a physics step the
    /// time of that step.
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    /// The frame's scaled time (the fixed step inside physics-step handlers).
    double deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    /// Takes effect from the next frame.
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    /// Frames started so far, counting the running one; the first frame is 0.
    int64_t frameCount() const { return frame_; }
    void SetFrameClock(std::unique_ptr<FrameClock> clock) { clock_ = std::move(clock); }
    FrameClock& frameClock() { return *clock_; }

    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    // ---- objects ----

    /// A new empty object at the scene root (under `parent` when given).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Removes an object (with its children and components) at the end of the frame, or at the
    /// end of the first frame whose clock has reached now + delay.
    void Destroy(SceneObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component, float delaySeconds = 0.0f);
    /// Keeps a root object (and its children) alive across scene loads.
    void KeepOnLoad(SceneObject& object);
    /// A clone of a template at a position and rotation (under `parent` when given).
    SceneObject& Instantiate(const Template& source, const Vector3& position,
                             const Quaternion& rotation, Transform* parent = nullptr);

    /// Root objects: the loaded scene's, then those kept across loads.
    std::vector<SceneObject*> RootObjects() const;
    /// The loaded scene's root objects; and the roots kept across loads.
    std::vector<SceneObject*> SceneRootObjects() const;
    std::vector<SceneObject*> KeptRootObjects() const;
    /// Every live object, depth first from the roots (the dump order).
    std::vector<SceneObject*> AllObjects() const;
    /// An object by its path of names from the root ("Canvas/Label"), or nullptr.
    SceneObject* FindObject(std::string_view path) const;

    /// The first / every T on active objects, in creation order (disabled components included);
    /// with `includeInactive`, also those on inactive objects.
    template <class T>
    T* FindFirst() const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;

    // ---- scenes ----

    /// Loads a scene at the start of the next frame. The name is checked then.
    void LoadScene(std::string name);
    /// Counts re-parentings, so that systems which follow the hierarchy notice a change.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    /// The loaded scene's name ("" before the first load).
    const std::string& sceneName() const { return sceneName_; }
    SceneLibrary& scenes() { return scenes_; }
    /// The project settings read when the runtime started (layers, tags, the collision matrix,
    /// quality levels). A broken settings file is logged as an error and the built-in settings
    /// hold instead.
    ProjectSettings& settings() { return settings_; }
    const ProjectSettings& settings() const { return settings_; }
    /// The loaded scene's ambient light, sky and fog (every default before the first load).
    Environment& environment() { return environment_; }

    // ---- routines and delayed calls ----

    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(Component& owner);
    void Invoke(Component& target, const OperationInfo& operation, float delaySeconds);

    // ---- services ----

    Logger& log() { return log_; }
    RandomSource& random() { return random_; }
    InputState& input() { return input_; }
    /// The door for raw device input (the window, a replayed recording).
    DeviceInput& devices() { return devices_; }
    MainThreadQueue& MainThread() { return mainThread_; }
    /// Headless runs: before handing over posted work each frame, wait (up to `limit`) for the
    /// announced background work in flight, so that an answer arrives in the frame after its
    /// request whatever the machine's speed. Off (0) by default: a window never waits.
    void SetAwaitPostedWork(std::chrono::milliseconds limit) { awaitPostedWork_ = limit; }

    /// State that a game type keeps for the whole run (a singleton's instance, a manager's
    /// Instance): made on first use, one per runtime.
    template <class T>
    [[gnu::always_inline]] inline T& ClassState();

    /// Called in every physics step after the physics-step handlers (the simulation and its
    /// callbacks).
    void SetPhysicsStep(StepHook step) { physicsStep_ = std::move(step); }
    /// Called every frame after the routines, before the after-per-frame handlers: animators
    /// write their poses onto the bones. Called with true by WriteEveryPose.
    void SetPoseStep(std::function<void(bool everyAnimator)> step) { poseStep_ = std::move(step); }
    /// Poses every animator now, those left unposed because nothing showed them included (a
    /// state dump, which must not depend on what a window saw).
    void WriteEveryPose() {
        if (poseStep_) Guard(nullptr, "pose step", [this] { poseStep_(true); });
    }
    /// Whether a window draws this run's frames.
    bool draws() const { return static_cast<bool>(draw_); }
    /// Called at the start of the frame, before input is latched (scripted input, the window).
    void SetBeforeInput(std::function<void()> hook) { beforeInput_ = std::move(hook); }
    /// Called last in every frame (the client's drawing).
    void SetDraw(std::function<void()> hook) { draw_ = std::move(hook); }
    /// Called whenever an object's layer changes (the physics world's queries follow at once).
    void SetLayerChanged(std::function<void(SceneObject&)> hook) {
        layerChanged_ = std::move(hook);
    }
    /// Called once when a quit takes effect, before any quit handler runs and anything is torn
    /// down: the last look at the run's state (the final dump).
    void SetBeforeQuit(std::function<void()> hook) { beforeQuit_ = std::move(hook); }
    /// Called each time a scene load takes effect, after the old scene's objects are destroyed
    /// and before the new scene's objects wake (class-wide state that lasts one scene).
    void AddSceneChangeHook(std::function<void()> hook) {
        sceneChangeHooks_.push_back(std::move(hook));
    }

    /// Runs `call` guarded: a failure is logged naming the component and `what`.
    /// Returns false when it failed.
    template <class F>
    bool Guard(const Component* component, std::string_view what, F&& call);

  private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class SceneLoader;

    template <class T>
    [[gnu::noinline]] T& MakeClassState();
    friend class SceneBuilder;

    /// A started routine's state: its promise, inside its frame.
    using RoutineState = Routine::promise_type;
    struct DelayedCall {
        Ref<Component> target;
        const OperationInfo* operation;
        double due;
        int64_t frameIssued;
        uint64_t sequence;
    };
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double due;
    };
    struct Scene {
        std::string name;
        std::vector<SceneObject*> roots;
    };

    // The steps of Frame().
    /// Under step timing: adds the time since the last mark to `step`.
    void MarkStep(FrameStep step) {
        if (stepTimes_) [[unlikely]]
            AddStepTime(step);
    }
    void AddStepTime(FrameStep step);
    void AdvanceClock();
    void ApplySceneLoad();
    void LatchInput();
    /// Headless: waits for announced background work and keeps what it posted for this frame.
    void AwaitPosted();
    void DeliverPosted();
    void RunStarts();
    void RunPhysicsSteps();
    /// One pass: each type's list in turn, in the types' rank.
    void RunPass(Pass pass);
    /// A list of components called through the base: the type's runner could not name its
    /// handler, or the component's type was never registered.
    struct PassList;
    void RunThroughBase(PassList& list, Pass pass);
    void RunDelayedCalls();
    void ResumeRoutines(std::vector<RoutineState*>& waiting);
    /// Every routine not running: waiting, or taken out to resume in this step.
    template <class F>
    void ForEachWaitingRoutine(F&& visit);
    void ResumeTimedRoutines();
    /// Resumes resuming_ in order; a routine that an earlier one stops meanwhile is skipped.
    void ResumeBatch();
    void FlushDestroys();
    void FinishQuit();

    // Objects and components.
    SceneObject& NewObject(std::string name, Transform* parent, int scene);
    void Register(Component& component);
    /// Puts a registered component on the lists of the passes its type has handlers for.
    void JoinPasses(Component& component);
    /// At a scene load: types without a component left lose their rank; the rest keep theirs.
    void RerankPassTypes();
    void Wake(const std::vector<SceneObject*>& objects);
    void WakeComponent(Component& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void DetachRoot(SceneObject& object);
    void AttachRoot(SceneObject& object);
    void Resume(RoutineState* state);

    SceneLibrary scenes_;
    Logger log_;
    ProjectSettings settings_;
    uint64_t hierarchyVersion_ = 0;
    RandomSource random_;
    InputState input_;
    DeviceInput devices_;
    MainThreadQueue mainThread_;
    std::unique_ptr<FrameClock> clock_;

    // Clock.
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    double fixedTime_ = 0.0;
    int64_t fixedSteps_ = 0;
    float timeScale_ = 1.0f;
    int64_t frame_ = -1;
    bool inFixedStep_ = false;

    // Objects, in creation order.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;  // creation order; nullptr once destroyed
    std::vector<Component*> startQueue_;
    // The passes. For each pass, one list per concrete type with a handler for it: the types in
    // the order in which their first component was created since the last scene load (those
    // that survive a load first, in their earlier order), each list in creation order.
    struct PassList {
        PassRunner run = nullptr;  // nullptr: called through the base (RunThroughBase)
        bool lacking = false;      // called through the base and found to keep the default
        std::vector<Component*> items;
    };
    struct PassType {
        const std::type_info* type = nullptr;
        std::array<int32_t, kPassCount> list{-1, -1, -1};  // index into passes_[pass], or -1
    };
    std::array<std::vector<PassList>, kPassCount> passes_;
    std::vector<PassType> passTypes_;                               // in rank order
    std::unordered_map<const std::type_info*, size_t> passTypeOf_;  // index into passTypes_
    std::vector<Component*> joining_;  // created during a pass: join the lists after it
    int passDepth_ = 0;
    uint64_t nextOrder_ = 1;
    Scene scene_;
    Scene kept_{"DontDestroyOnLoad", {}};
    std::string sceneName_;
    std::optional<std::string> pendingScene_;
    Environment environment_;

    // Destroys and deferred work.
    std::vector<PendingDestroy> destroyQueue_;
    bool destroyedSinceSweep_ = false;  // lists and objects hold destroyed entries
    std::vector<DelayedCall> delayedCalls_;
    uint64_t nextCallSequence_ = 0;
    // Routines. Each state is in one place at a time: a waiting list, resuming_, or running. A
    // routine that is stopped leaves its list at once and its frame goes; one stopped from inside
    // its own step goes when the step returns.
    std::vector<RoutineState*> frameWaiters_, fixedWaiters_;
    WakeQueue<RoutineState*> timedWaiters_;
    uint64_t nextWaitSequence_ = 0;
    uint64_t frameFirstWaitSequence_ = 0;         // the first timed wait that began in this frame
    std::vector<RoutineState*> runningRoutines_;  // routines inside a step, innermost last
    std::vector<RoutineState*> resuming_;         // taken out of a list to resume now
    size_t resumingNext_ = 0;                     // resuming_[..resumingNext_) are done
    std::vector<RoutineState*> stillWaiting_;     // ResumeRoutines' scratch
    std::vector<WakeQueue<RoutineState*>::Entry> beganThisFrame_;  // ResumeTimedRoutines' scratch

    std::vector<std::shared_ptr<void>> classState_;  // by detail::ClassStateSlot<T>()
    const uint64_t serial_;                          // this runtime's number in the process
    StepHook physicsStep_;
    std::function<void(bool)> poseStep_;
    std::function<void()> beforeInput_, draw_, beforeQuit_;
    std::function<void(SceneObject&)> layerChanged_;
    std::vector<std::function<void()>> sceneChangeHooks_;
    std::chrono::milliseconds awaitPostedWork_{0};
    std::vector<std::function<void()>> awaited_;  // posted work this frame hands over
    bool quitRequested_ = false;
    bool hasQuit_ = false;
    bool unloading_ = false;
    FrameStepTimes* stepTimes_ = nullptr;
    std::chrono::steady_clock::time_point lastStepMark_;
    Runtime* previous_ = nullptr;
    Logger* previousLogger_ = nullptr;
};

// ---- templates ----

namespace detail {
/// Whether a component is a T, remembered for each concrete type: the scene-wide searches test
/// every component, and a dynamic_cast that fails walks the component's whole class hierarchy.
/// A small table of the concrete types seen, one slot each by address; two types that share a
/// slot take turns in it.
template <class T>
bool IsA(const Component& c) {
    struct Known {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    thread_local std::array<Known, 256> known{};
    const std::type_info* concrete = &typeid(c);
    const auto address = reinterpret_cast<std::uintptr_t>(concrete);
    Known& slot = known[((address >> 4) ^ (address >> 12)) & 255];
    if (slot.type != concrete) slot = {concrete, dynamic_cast<const T*>(&c) != nullptr};
    return slot.is;
}
}  // namespace detail

template <class T>
T* Runtime::FindFirst() const {
    for (Component* c : components_) {
        if (!c || c->destroyed_ || !c->object_->activeInHierarchy()) continue;
        if (detail::IsA<T>(*c)) return dynamic_cast<T*>(c);
    }
    return nullptr;
}

template <class T>
std::vector<T*> Runtime::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_) {
        if (!c || c->destroyed_ || (!includeInactive && !c->object_->activeInHierarchy())) continue;
        if (detail::IsA<T>(*c)) out.push_back(dynamic_cast<T*>(c));
    }
    return out;
}

namespace detail {
/// A new index for a type's class-wide state (one per type per process).
size_t NextClassStateSlot();
template <class T>
size_t ClassStateSlot() {
    static const size_t slot = NextClassStateSlot();
    return slot;
}
/// The last class-wide state of type T that this thread reached, and the runtime it belongs to.
template <class T>
struct ClassStateCache {
    uint64_t serial = 0;  // no runtime has serial 0
    T* state = nullptr;
};
template <class T>
inline constinit thread_local ClassStateCache<T> tClassStateCache{};
}  // namespace detail

template <class T>
T& Runtime::ClassState() {
    // Readers such as the scene singleton's accessor come here for every component every frame:
    // a per-thread cache answers them, keyed on the runtime's serial, which is never reused.
    const auto& cache = detail::tClassStateCache<T>;
    if (cache.serial == serial_) [[likely]]
        return *cache.state;
    return MakeClassState<T>();
}

template <class T>
T& Runtime::MakeClassState() {
    const size_t index = detail::ClassStateSlot<T>();
    if (index >= classState_.size()) classState_.resize(index + 1);
    if (!classState_[index]) classState_[index] = std::make_shared<T>();
    T* state = static_cast<T*>(classState_[index].get());
    detail::tClassStateCache<T> = {serial_, state};
    return *state;
}

template <class F>
bool Runtime::Guard(const Component* component, std::string_view what, F&& call) {
    try {
        call();
        return true;
    } catch (...) {
        ReportFailure(component, what, std::current_exception());
        return false;
    }
}

}  // namespace engine
