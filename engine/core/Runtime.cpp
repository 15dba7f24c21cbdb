/*
 * Drives a game world frame by frame on one thread: clock, scene load, input, starts, physics,
 * handler passes, delayed calls, routines, destroys and drawing, in a fixed order. Objects own
 * their components; the runtime's other lists hold plain pointers to them, so destruction first
 * marks and calls handlers, and memory goes only in the sweep of FlushDestroys. New components
 * pass through Wake, which registers them in the pass lists and the start queue before their first
 * handlers run. Waiting routines sit in lists by kind of wait, and Resume moves each one on to its
 * next list or ends it. Handlers may create, stop or destroy things at nearly any point, so most
 * loops work on lists taken aside or walk by index.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/Reflection.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

namespace {
// Clock comparisons allow for the rounding of summed frame times.
constexpr double kClockEpsilon = 1e-9;

// Atomic, so runtimes made on different threads still get different serials. Counting starts at 1.
uint64_t NextRuntimeSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

namespace {
// The lists store pointers to promises only; the handle is worked out from the promise's address,
// since the promise lies inside the coroutine frame.
Routine::Handle HandleOf(Routine::promise_type* state) {
    return Routine::Handle::from_promise(*state);
}
}  // namespace

// Visits the routines that are suspended and owned by the runtime, including the part of the
// current batch not yet resumed. Entries of the batch before resumingNext_ are skipped: they have
// moved to another list or their frames are gone.
template <class F>
void Runtime::ForEachWaitingRoutine(F&& visit) {
    for (auto* list : {&frameWaiters_, &fixedWaiters_}) {
        for (RoutineState* state : *list)
            visit(*state);
    }
    timedWaiters_.ForEach([&](auto& wait) { visit(*wait.payload); });
    for (size_t i = resumingNext_; i < resuming_.size(); ++i)
        visit(*resuming_[i]);
}

// ---- clocks and random ----

double RealFrameClock::NextFrameSeconds() {
    // The first call has no earlier mark to measure from and returns 0. The clock is steady, so a
    // change of the system time can't make a frame negative or huge.
    auto now = std::chrono::steady_clock::now();
    double seconds = last_ ? std::chrono::duration<double>(now - *last_).count() : 0.0;
    last_ = now;
    return seconds;
}

// Moves the mark up to now, so the time since the last frame isn't counted in the next one. Before
// the first frame there is no mark to move.
void RealFrameClock::Hold() {
    if (last_) last_ = std::chrono::steady_clock::now();
}

RandomSource::RandomSource() : engine_(std::random_device{}()) {}

// The upper end is left out: Range(0, 3) gives 0, 1 or 2. An empty or reversed range gives min,
// which also keeps max - 1 from falling below min.
int RandomSource::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(engine_);
}

float RandomSource::Range(float min, float max) {
    if (max <= min) return min;
    // Both ends included: draw on a fine integer grid.
    constexpr uint32_t kSteps = 1u << 24;
    // Both 0 and kSteps can be drawn, so both ends can come up. A float holds every whole number
    // up to 2^24 exactly, so no k is rounded: for Range(0, 1), k = 4194304 gives exactly 0.25.
    uint32_t k = std::uniform_int_distribution<uint32_t>(0, kSteps)(engine_);
    return min + (max - min) * (static_cast<float>(k) / static_cast<float>(kSteps));
}

// ---- life of the runtime ----

Runtime::Runtime(SceneLibrary scenes)
    : scenes_(std::move(scenes)),
      clock_(std::make_unique<FixedFrameClock>()),
      serial_(NextRuntimeSerial()) {
    // The earlier runtime and logger of this thread are remembered so that the destructor can put
    // them back. The logger is switched before the settings are read, so a failure there lands in
    // this runtime's log.
    previous_ = detail::tCurrentRuntime;
    detail::tCurrentRuntime = this;
    previousLogger_ = detail::SetThreadLogger(&log_);
    try {
        settings_ = ProjectSettings::ForLibrary(scenes_);
    } catch (const LoadError& error) {
        log_.Write(LogLevel::Error,
                   fmt::format("The project settings couldn't be read; the built-in ones hold: {}",
                               error.what()));
    }
}

Runtime::~Runtime() {
    // Routine frames go first: they may hold pointers into components.
    ForEachWaitingRoutine([](RoutineState& state) { HandleOf(&state).destroy(); });
    objects_.clear();
    // Restores the thread only if this runtime is still the current one. If another has taken its
    // place since, that one stays current.
    if (detail::tCurrentRuntime == this) {
        detail::tCurrentRuntime = previous_;
        detail::SetThreadLogger(previousLogger_);
    }
}

size_t detail::NextClassStateSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

// ---- the frame ----

void Runtime::Frame() {
    // Once the quit is finished, further calls do nothing. Otherwise this runtime and its log
    // become current for the length of the frame, and the outer ones come back at the end.
    if (hasQuit_) return;
    Runtime* outer = detail::tCurrentRuntime;
    detail::tCurrentRuntime = this;
    Logger* outerLogger = detail::SetThreadLogger(&log_);

    AdvanceClock();
    // Waits numbered from here on began in this frame. ResumeTimedRoutines relies on it, so it
    // must be set before any handler can start a routine.
    frameFirstWaitSequence_ = nextWaitSequence_;
    AwaitPosted();
    if (stepTimes_) [[unlikely]] {
        *stepTimes_ = FrameStepTimes{};
        lastStepMark_ = std::chrono::steady_clock::now();
    }
    ApplySceneLoad();  // 1
    MarkStep(FrameStep::SceneLoad);
    LatchInput();  // 2
    DeliverPosted();
    MarkStep(FrameStep::Input);
    RunStarts();  // 3
    MarkStep(FrameStep::Starts);
    RunPhysicsSteps();  // 4
    MarkStep(FrameStep::Physics);
    // Components made or activated during the physics steps get their Start here, before the
    // Update pass. The call after the routines does the same ahead of LateUpdate.
    RunStarts();
    MarkStep(FrameStep::Starts);
    RunPass(Pass::Update);  // 5
    MarkStep(FrameStep::Update);
    RunDelayedCalls();  // 6
    ResumeRoutines(frameWaiters_);
    ResumeTimedRoutines();
    if (poseStep_) Guard(nullptr, "pose step", [this] { poseStep_(false); });  // the bones
    MarkStep(FrameStep::DelayedCallsAndRoutines);
    RunStarts();
    MarkStep(FrameStep::Starts);
    RunPass(Pass::LateUpdate);  // 7
    MarkStep(FrameStep::LateUpdate);
    // Destroys come after the last handlers and before drawing, so what was destroyed during the
    // frame is no longer among the objects when it is drawn.
    FlushDestroys();  // 8
    MarkStep(FrameStep::Destroys);
    if (draw_) draw_();  // 9
    MarkStep(FrameStep::Drawing);
    if (quitRequested_) FinishQuit();

    detail::SetThreadLogger(outerLogger);
    detail::tCurrentRuntime = outer;
}

std::string_view FrameStepName(FrameStep step) {
    static constexpr std::string_view kNames[kFrameStepCount] = {
        "Scene load",  "Input",    "Starts", "Physics", "Update", "Delayed calls and routines",
        "Late update", "Destroys", "Drawing"};
    return kNames[static_cast<size_t>(step)];
}

// Adds to the step's time instead of setting it, because Starts is marked three times in a frame.
// The mark then moves on, so each stretch of time is counted for one step only.
void Runtime::AddStepTime(FrameStep step) {
    auto now = std::chrono::steady_clock::now();
    stepTimes_->seconds[static_cast<size_t>(step)] +=
        std::chrono::duration<double>(now - lastStepMark_).count();
    lastStepMark_ = now;
}

// Frame 0 passes with no time and doesn't ask the clock. Later frames cap the real time first and
// scale it afterwards: at a time scale of 0.5, a real frame of 0.02 s under the cap moves the game
// by 0.01 s. The unscaled clock takes the full real time, even after a long stall.
void Runtime::AdvanceClock() {
    ++frame_;
    if (frame_ == 0) {
        deltaTime_ = unscaledDeltaTime_ = 0.0;
    } else {
        double real = std::max(0.0, clock_->NextFrameSeconds());
        unscaledDeltaTime_ = real;
        unscaledTime_ += real;
        deltaTime_ = std::min(real, kMaximumDeltaTime) * timeScale_;
        time_ += deltaTime_;
    }
    log_.SetClock(frame_, time_);
}

// Scripted input and device events must come in before the latch, or they would be seen a frame
// late. The latch gets unscaled time, so a time scale of 0 doesn't stop it.
void Runtime::LatchInput() {
    if (beforeInput_) Guard(nullptr, "scripted input", beforeInput_);
    devices_.Deliver(*this);
    input_.Latch(static_cast<float>(unscaledDeltaTime_));
}

void Runtime::AwaitPosted() {
    // A zero wait means no waiting: nothing is taken here, and DeliverPosted empties the queue
    // itself. If the wait runs out, the work that has arrived by then is still taken.
    if (awaitPostedWork_.count() == 0) return;
    if (!mainThread_.WaitForWork(awaitPostedWork_)) {
        log_.Write(LogLevel::Warning,
                   fmt::format("Background work still in flight after {} ms; the frame goes on",
                               awaitPostedWork_.count()));
    }
    // Only what was there when the frame began: work that this frame starts answers in the next.
    awaited_ = mainThread_.TakeAll();
}

void Runtime::DeliverPosted() {
    auto posted = awaitPostedWork_.count() > 0 ? std::move(awaited_) : mainThread_.TakeAll();
    awaited_.clear();
    for (auto& work : posted)
        Guard(nullptr, "posted callback", work);
}

void Runtime::RunStarts() {
    if (startQueue_.empty()) return;
    // Starts may create components that become eligible at once: run until none is left.
    while (true) {
        // The queue is swapped out because a Start may register components, which adds to
        // startQueue_ during the walk.
        std::vector<Component*> queue;
        queue.swap(startQueue_);
        bool ranAny = false;
        std::vector<Component*> waiting;
        for (Component* c : queue) {
            // Destroyed or already started components leave the queue for good. Inactive ones stay
            // in it, so their Start comes in whichever later round first finds them active and
            // enabled.
            if (c->destroyed_ || c->started_) {
                c->queuedForStart_ = false;
                continue;
            }
            if (!c->isActiveAndEnabled()) {
                waiting.push_back(c);
                continue;
            }
            // Marked as started before the call, so that a nested run of the queue can't start the
            // component twice. UpdateRunnable follows at once because the flag has changed.
            c->started_ = true;
            c->queuedForStart_ = false;
            c->UpdateRunnable();
            ranAny = true;
            Guard(c, "Start", [c] { c->Start(); });
        }
        // Keep creation order: the ones still waiting come before those queued meanwhile.
        waiting.insert(waiting.end(), startQueue_.begin(), startQueue_.end());
        startQueue_.swap(waiting);
        if (!ranAny) return;
        // Looks at the whole queue, not just the newcomers: the Start of one component may have
        // activated another that was set aside in this round. That one then starts in the same
        // frame.
        bool anyEligible = std::any_of(startQueue_.begin(), startQueue_.end(), [](Component* c) {
            return !c->destroyed_ && !c->started_ && c->isActiveAndEnabled();
        });
        if (!anyEligible) return;
    }
}

void Runtime::RunPhysicsSteps() {
    // Step times come from a whole count, so rounding doesn't build up over a long game. With a
    // step of 0.02 s, time_ at 0.05 and one step done, the step at 0.04 runs and the one at 0.06
    // waits. A frame may run several steps or none.
    while (static_cast<double>(fixedSteps_ + 1) * kFixedDeltaTime <= time_ + kClockEpsilon) {
        ++fixedSteps_;
        fixedTime_ = static_cast<double>(fixedSteps_) * kFixedDeltaTime;
        inFixedStep_ = true;
        // Handlers run before the physics step and see the world as the last step left it.
        // Routines waiting for the step resume after it, still with inFixedStep_ set.
        RunPass(Pass::FixedUpdate);
        if (physicsStep_) Guard(nullptr, "physics step", [this] { physicsStep_(kFixedDeltaTime); });
        ResumeRoutines(fixedWaiters_);
        inFixedStep_ = false;
    }
}

std::string_view PassHandlerName(Pass pass) {
    static constexpr std::string_view kNames[kPassCount] = {"Update", "LateUpdate", "FixedUpdate"};
    return kNames[static_cast<size_t>(pass)];
}

// Walks the types in rank order and, within a type, its components in the order they joined. A
// list with its own runner is handed over in one call; the others go through the virtual handlers
// one by one.
void Runtime::RunPass(Pass pass) {
    auto& lists = passes_[static_cast<size_t>(pass)];
    if (lists.empty()) return;
    // Components created meanwhile join the lists once the pass is over, so neither the lists
    // nor their items move under the walk, and the newcomers wait for the next pass.
    ++passDepth_;
    for (PassList& list : lists) {
        if (list.items.empty()) continue;
        if (list.run) {
            list.run(list.items.data(), list.items.size());
        } else {
            RunThroughBase(list, pass);
        }
    }
    --passDepth_;
    // Only the outermost pass lets newcomers in, since a nested one would change lists that the
    // outer walk still uses. A component destroyed meanwhile is still in memory here, because the
    // sweep doesn't run during a pass, so its flag can be read.
    if (passDepth_ == 0 && !joining_.empty()) {
        std::vector<Component*> joining;
        joining.swap(joining_);
        for (Component* c : joining) {
            if (!c->destroyed_) JoinPasses(*c);
        }
    }
}

void Runtime::RunThroughBase(PassList& list, Pass pass) {
    const uint32_t bit = PassBit(pass);
    for (Component* c : list.items) {
        if (!c->runnable_) continue;
        // The try stands inside the loop, so a component that throws is reported and the rest of
        // the type still runs.
        try {
            switch (pass) {
                case Pass::Update:
                    c->Update();
                    break;
                case Pass::LateUpdate:
                    c->LateUpdate();
                    break;
                case Pass::FixedUpdate:
                    c->FixedUpdate();
                    break;
            }
        } catch (...) {
            ReportFailure(c, PassHandlerName(pass), std::current_exception());
        }
        // The list is emptied but stays in place, since other types hold indexes into the same
        // array. Its lacking flag keeps JoinPasses from filling it again.
        if (c->lacking_ & bit) {
            // One component of a type keeps the empty handler: they all do.
            list.lacking = true;
            list.items.clear();
            return;
        }
    }
}

void Runtime::RunDelayedCalls() {
    if (delayedCalls_.empty()) return;
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> later;
    for (auto& call : delayedCalls_) {
        // A call issued in this frame waits for a later one even with a delay of zero. The others
        // are ready once the game clock reaches their due time.
        bool ready = call.frameIssued < frame_ && time_ + kClockEpsilon >= call.due;
        (ready ? due : later).push_back(std::move(call));
    }
    // The calls not yet due are put back before any call runs, so calls issued by the ones below
    // are added to the live list and not lost.
    delayedCalls_ = std::move(later);
    // Earliest due first, then in the order issued: calls due at 1.0 with sequences 7 and 4 run as
    // 4, 7, and one due at 0.9 comes before both.
    std::stable_sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (auto& call : due) {
        Component* target = call.target.Get();
        if (!target || target->destroyed_) continue;
        Guard(target, call.operation->name, [&] { call.operation->invoke(*target, nullptr); });
    }
}

// ---- routines ----

void Runtime::StartRoutine(Component& owner, Routine routine) {
    // An empty routine is ignored. One that is refused below is still owned by the parameter,
    // which destroys its frame on return.
    if (!routine.valid()) return;
    // A runnable component is on an active object and not destroyed: no look at the object.
    if (!owner.runnable_ && (owner.destroyed_ || !owner.gameObject().activeInHierarchy())) {
        log_.Write(LogLevel::Error,
                   fmt::format("Coroutine couldn't be started because the game object '{}' is "
                               "inactive!",
                               owner.gameObject().Path()));
        return;
    }
    // From here the runtime owns the frame: Resume, StopRoutines or the runtime's destructor ends
    // it. The count goes up before the first step, because that step may already finish the
    // routine and count it off.
    RoutineState* state = &routine.Release().promise();
    state->owner = &owner;
    ++owner.routineCount_;
    Resume(state);
}

void Runtime::Resume(RoutineState* state) {
    const Routine::Handle handle = HandleOf(state);
    state->wait = RoutineWait::None;
    // A stack, not a single value: a step may start another routine, which then runs its own first
    // step inside this one. Exceptions end up in the promise, so the pop below is reached.
    runningRoutines_.push_back(state);
    handle.resume();
    runningRoutines_.pop_back();

    // A frame can't be destroyed while its own code runs, so StopRoutines only sets the flag and
    // the frame goes here. The owner's count must not go down a second time.
    if (state->stopped) {  // stopped from inside its own step (and counted off then)
        handle.destroy();
        return;
    }
    // The error is reported before the frame is destroyed, because it is stored in the promise
    // inside that frame.
    if (state->error || handle.done()) {
        Component* owner = state->owner;
        if (state->error) ReportFailure(owner, "routine", state->error);
        handle.destroy();
        --owner->routineCount_;
        return;
    }
    state->waitFrame = frame_;
    switch (state->wait) {
        // A routine that suspended without naming a kind of wait is treated as waiting for the
        // next frame.
        case RoutineWait::Frame:
        case RoutineWait::None:
            frameWaiters_.push_back(state);
            break;
        case RoutineWait::Seconds:
            timedWaiters_.Push({time_ + state->waitSeconds, nextWaitSequence_++, state});
            break;
        case RoutineWait::FixedStep:
            fixedWaiters_.push_back(state);
            break;
    }
}

void Runtime::ResumeBatch() {
    // StopRoutines takes the states not yet resumed (from resumingNext_ on) out of the batch: one
    // that an earlier routine of the batch stops never comes up.
    for (resumingNext_ = 0; resumingNext_ < resuming_.size();)
        Resume(resuming_[resumingNext_++]);
    resuming_.clear();
    resumingNext_ = 0;
}

void Runtime::ResumeTimedRoutines() {
    // Timed waits are queued on the time they end, so a frame only looks at those that are due:
    // they resume earliest first, and in the order they began waiting among equal times.
    assert(resuming_.empty());
    // A wait's sequence tells whether it began in this frame, so the frames are not read here:
    // the due ones are only fetched, all at once, for the resumptions below.
    while (!timedWaiters_.empty() && time_ + kClockEpsilon >= timedWaiters_.Earliest().wakeAt) {
        auto wait = timedWaiters_.PopEarliest();
        if (wait.sequence < frameFirstWaitSequence_) {
            const char* frame = static_cast<const char*>(HandleOf(wait.payload).address());
            // Only a hint to bring the start of the frame into the cache; it doesn't change what
            // resumes or in which order.
            __builtin_prefetch(frame);
            __builtin_prefetch(frame + 64);
            resuming_.push_back(wait.payload);
        } else {
            beganThisFrame_.push_back(wait);
        }
    }
    // Put back only after the loop, which would otherwise fetch the same due waits again without
    // end. They keep their time and sequence, and so their place.
    for (auto& wait : beganThisFrame_)
        timedWaiters_.Push(wait);
    beganThisFrame_.clear();
    ResumeBatch();
}

void Runtime::ResumeRoutines(std::vector<RoutineState*>& waiting) {
    if (waiting.empty()) return;
    assert(resuming_.empty());
    // Those that began waiting in this frame stay, in their order, before any that join now.
    for (RoutineState* state : waiting) {
        // The list is split before anything resumes, because a resumed routine that waits again is
        // added to this same list.
        if (state->waitFrame < frame_) {
            resuming_.push_back(state);
        } else {
            stillWaiting_.push_back(state);
        }
    }
    waiting.swap(stillWaiting_);
    stillWaiting_.clear();
    ResumeBatch();
}

void Runtime::StopRoutines(Component& owner) {
    // The count lets a component without routines skip the search through all the lists.
    if (owner.routineCount_ == 0) return;
    // A routine stopped from inside its own step ends when that step returns.
    for (RoutineState* state : runningRoutines_) {
        if (state->stopped || state->owner != &owner) continue;
        state->stopped = true;
        --owner.routineCount_;
    }
    if (owner.routineCount_ == 0) return;
    // The others leave their lists, so that none resumes, and their frames go now.
    auto stop = [&owner](RoutineState* state) {
        if (state->owner != &owner) return false;
        --owner.routineCount_;
        HandleOf(state).destroy();
        return true;
    };
    std::erase_if(frameWaiters_, stop);
    std::erase_if(fixedWaiters_, stop);
    timedWaiters_.EraseIf([&stop](auto& wait) { return stop(wait.payload); });
    // Starts at resumingNext_ because earlier entries have already had their turn, and their
    // frames may be gone.
    resuming_.erase(std::remove_if(resuming_.begin() + static_cast<std::ptrdiff_t>(resumingNext_),
                                   resuming_.end(), stop),
                    resuming_.end());
}

void Runtime::Invoke(Component& target, const OperationInfo& operation, float delaySeconds) {
    // The target is held through a Ref, so it may go before the call is due. The operation is held
    // by address and must outlive the call.
    delayedCalls_.push_back(DelayedCall{Ref<Component>(&target), &operation, time_ + delaySeconds,
                                        frame_, nextCallSequence_++});
}

// ---- objects ----

SceneObject& Runtime::NewObject(std::string name, Transform* parent, int scene) {
    // Links the object to its parent but neither lists it as a root nor wakes it; the caller does
    // both, as CreateObject shows. Under an inactive parent the object is inactive too, whatever
    // its own flag says.
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& o = *object;
    o.order_ = nextOrder_++;
    o.scene_ = scene;
    objects_.push_back(std::move(object));
    if (parent) {
        o.ownTransform_.parent_ = parent;
        parent->children_.push_back(&o.ownTransform_);
        o.activeInHierarchy_ = parent->gameObject().activeInHierarchy() && o.activeSelf_;
    }
    return o;
}

SceneObject& Runtime::CreateObject(std::string name, Transform* parent) {
    SceneObject& object = NewObject(std::move(name), parent, 0);
    if (!parent) AttachRoot(object);
    Wake({&object});
    return object;
}

void Runtime::Register(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    c.order_ = nextOrder_++;
    components_.push_back(&c);
    // The object's own Transform joins no pass and gets no Start, so it counts as started at once.
    // During a pass, other components wait in joining_.
    if (&c != &c.object_->ownTransform_) {
        if (passDepth_ > 0) {
            joining_.push_back(&c);
        } else {
            JoinPasses(c);
        }
        c.queuedForStart_ = true;
        startQueue_.push_back(&c);
    } else {
        c.started_ = true;
    }
}

void Runtime::JoinPasses(Component& c) {
    const std::type_info* type = &typeid(c);
    auto [found, isNew] = passTypeOf_.try_emplace(type, passTypes_.size());
    if (isNew) {
        // The type's first component since the last load: it ranks after every type seen so far.
        // Its own registration is used only when it describes exactly this type.
        const TypeInfo* info = c.type_ && c.type_->type == typeid(c) ? c.type_ : nullptr;
        PassType entry{type, {-1, -1, -1}};
        for (size_t p = 0; p < kPassCount; ++p) {
            const uint32_t bit = PassBit(static_cast<Pass>(p));
            if (info && (info->defaultHandlers & bit)) continue;
            // The entry stores the place its list is about to take: with four lists already in the
            // pass, the new one gets index 4. An entry of -1 means the type has no list in that
            // pass.
            entry.list[p] = static_cast<int32_t>(passes_[p].size());
            passes_[p].push_back(PassList{info ? info->passRunners[p] : nullptr, false, {}});
        }
        passTypes_.push_back(entry);
    }
    const PassType& entry = passTypes_[found->second];
    for (size_t p = 0; p < kPassCount; ++p) {
        if (entry.list[p] < 0) continue;
        PassList& list = passes_[p][static_cast<size_t>(entry.list[p])];
        if (!list.lacking) list.items.push_back(&c);
    }
}

// Drops the types that have no component left in any pass and closes the gaps. If A, B and C were
// ranked and B is empty, A keeps 0 and C moves to 1. It replaces the lists, so it must not run
// during a pass.
void Runtime::RerankPassTypes() {
    std::vector<PassType> kept;
    std::array<std::vector<PassList>, kPassCount> lists;
    passTypeOf_.clear();
    for (PassType& entry : passTypes_) {
        bool any = false;
        for (size_t p = 0; p < kPassCount; ++p) {
            if (entry.list[p] >= 0 && !passes_[p][static_cast<size_t>(entry.list[p])].items.empty())
                any = true;
        }
        if (!any) continue;
        for (size_t p = 0; p < kPassCount; ++p) {
            if (entry.list[p] < 0) continue;
            PassList& list = passes_[p][static_cast<size_t>(entry.list[p])];
            entry.list[p] = static_cast<int32_t>(lists[p].size());
            lists[p].push_back(std::move(list));
        }
        passTypeOf_.emplace(entry.type, kept.size());
        kept.push_back(entry);
    }
    passTypes_ = std::move(kept);
    passes_ = std::move(lists);
}

void Runtime::Wake(const std::vector<SceneObject*>& objects) {
    // Register everything first so that a handler finding another object sees it whole.
    for (SceneObject* o : objects) {
        for (auto& c : o->components_)
            Register(*c);
    }
    for (SceneObject* o : objects) {
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        // Walks by index and reads the size anew each time, since a handler may add components. It
        // may also deactivate the object, hence the second look at activeInHierarchy_.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->destroyed_ && o->activeInHierarchy_) ActivateComponent(*c);
        }
    }
}

void Runtime::ActivateComponent(Component& c) {
    c.UpdateRunnable();
    // Awake comes once, even for a disabled component, and the flag is set first so that a nested
    // activation doesn't repeat it.
    if (!c.awoken_) {
        c.awoken_ = true;
        Guard(&c, "Awake", [&c] { c.Awake(); });
    }
    // Tested after Awake, which may have disabled or destroyed the component or deactivated its
    // object. The live_ flag pairs the handlers: OnDisable comes only after an OnEnable.
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.object_->activeInHierarchy_) {
        c.live_ = true;
        Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
    }
}

void Runtime::DeactivateComponent(Component& c) {
    c.UpdateRunnable();
    StopRoutines(c);
    if (c.live_) {
        c.live_ = false;
        Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

void Runtime::Destroy(SceneObject* object, float delaySeconds) {
    if (!object || object->destroyed_) return;
    // A destroy without delay marks the object now, but it stays whole until the flush late in the
    // frame. A delayed one leaves it unmarked until its time comes.
    if (delaySeconds <= 0.0f) object->destroying_ = true;
    destroyQueue_.push_back(PendingDestroy{Ref<SceneObject>(object), {}, time_ + delaySeconds});
}

void Runtime::Destroy(Component* component, float delaySeconds) {
    if (!component || component->destroyed_) return;
    if (component == &component->object_->ownTransform_) {
        log_.Write(LogLevel::Error,
                   "Destroying the Transform of an object is not allowed; destroy "
                   "the object instead.");
        return;
    }
    if (delaySeconds <= 0.0f) component->destroying_ = true;
    destroyQueue_.push_back(PendingDestroy{{}, Ref<Component>(component), time_ + delaySeconds});
}

void Runtime::FlushDestroys() {
    if (destroyQueue_.empty() && !destroyedSinceSweep_) return;
    // Destroyed handlers may destroy more: go on until nothing due is left.
    while (true) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& entry : destroyQueue_) {
            (time_ + kClockEpsilon >= entry.due ? due : later).push_back(std::move(entry));
        }
        destroyQueue_ = std::move(later);
        if (due.empty()) break;
        for (auto& entry : due) {
            // An object may be queued twice, or have gone with its parent earlier in this round.
            // The test of destroyed_ keeps its handlers from running again.
            if (SceneObject* o = entry.object.Get(); o && !o->destroyed_) DestroyNow(*o);
            if (Component* c = entry.component.Get(); c && !c->destroyed_) DestroyComponentNow(*c);
        }
    }
    // What a scene load or the quit destroyed directly goes here too.
    if (!destroyedSinceSweep_) return;
    destroyedSinceSweep_ = false;

    // Drop every pointer to what went, then free it.
    auto gone = [](Component* c) { return c->destroyed_; };
    // The order matters: the plain pointers leave their lists first, then the owners are erased.
    // The tests read flags inside the components, so freeing them earlier would leave nothing
    // valid to read.
    std::erase_if(components_, gone);
    std::erase_if(startQueue_, gone);
    for (auto& lists : passes_) {
        for (PassList& list : lists)
            std::erase_if(list.items, gone);
    }
    for (auto& o : objects_) {
        if (!o->destroyed_) {
            std::erase_if(o->components_, [](const auto& c) { return c->destroyed_; });
        }
    }
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

void Runtime::DestroyNow(SceneObject& object) {
    // Collected from the top down. Children are pushed in reverse so that the first comes off the
    // stack first: a root with children A and B, where A has a child A1, gives root, A, A1, B.
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        subtree.push_back(o);
        auto& children = o->ownTransform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(&(*it)->gameObject());
        }
    }
    // The whole subtree is disabled before any part of it gets OnDestroy, so an OnDisable can
    // still use its parents, children and neighbours in the subtree.
    for (SceneObject* o : subtree) {
        o->destroying_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->destroyed_) DeactivateComponent(*c);
        }
    }
    for (SceneObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            // Set before OnDestroy so that StartRoutine refuses the component from now on.
            // Routines are stopped again because an OnDisable may have started one after the first
            // stop.
            c->destroyed_ = true;
            c->runnable_ = false;
            StopRoutines(*c);
            if (c->awoken_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
            c->ReleaseHandle();
        }
    }
    for (SceneObject* o : subtree) {
        o->destroyed_ = true;
        o->ReleaseHandle();
    }
    destroyedSinceSweep_ = true;
    // Unlink the whole subtree from the living.
    if (Transform* parent = object.ownTransform_.parent_) {
        std::erase(parent->children_, &object.ownTransform_);
        object.ownTransform_.parent_ = nullptr;
    } else {
        DetachRoot(object);
    }
}

void Runtime::DestroyComponentNow(Component& c) {
    DeactivateComponent(c);
    c.destroyed_ = true;
    destroyedSinceSweep_ = true;
    c.runnable_ = false;
    StopRoutines(c);
    if (c.awoken_) Guard(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    c.ReleaseHandle();
}

// Erases from both lists, as erasing what isn't there does nothing; the caller needn't know which
// one holds the object.
void Runtime::DetachRoot(SceneObject& object) {
    std::erase(scene_.roots, &object);
    std::erase(kept_.roots, &object);
}

void Runtime::AttachRoot(SceneObject& object) {
    (object.keepOnLoad_ ? kept_ : scene_).roots.push_back(&object);
}

void Runtime::KeepOnLoad(SceneObject& object) {
    if (object.ownTransform_.parent_) {
        log_.Write(LogLevel::Warning, fmt::format("Only root objects can be kept across scene "
                                                  "loads: '{}' has a parent.",
                                                  object.Path()));
        return;
    }
    if (object.keepOnLoad_) return;
    // AttachRoot picks the list by the flag, so the flag must change between leaving the old list
    // and joining the new one.
    DetachRoot(object);
    object.keepOnLoad_ = true;
    AttachRoot(object);
}

SceneObject& Runtime::Instantiate(const Template& source, const Vector3& position,
                                  const Quaternion& rotation, Transform* parent) {
    if (!source.file) throw MissingReferenceError("Instantiate: the template reference is none");
    std::vector<SceneObject*> created;
    SceneObject& root = SceneLoader::BuildTemplate(*this, *source.file, created);
    root.ownTransform_.localPosition_ = position;
    root.ownTransform_.localRotation_ = glm::normalize(rotation);
    if (parent) {
        root.ownTransform_.SetParent(parent, true);  // keeps the world placement just set
    } else {
        AttachRoot(root);
    }
    // Woken last, so that Awake and OnEnable already see the final placement and parent.
    Wake(created);
    return root;
}

std::vector<SceneObject*> Runtime::RootObjects() const {
    // Scene roots come first, then the kept ones. The result is a copy, so a caller such as
    // FinishQuit can destroy objects while it walks through it.
    std::vector<SceneObject*> roots = SceneRootObjects();
    for (SceneObject* o : KeptRootObjects())
        roots.push_back(o);
    return roots;
}

std::vector<SceneObject*> Runtime::SceneRootObjects() const {
    std::vector<SceneObject*> roots;
    for (SceneObject* o : scene_.roots) {
        if (!o->destroyed_) roots.push_back(o);
    }
    return roots;
}

std::vector<SceneObject*> Runtime::KeptRootObjects() const {
    std::vector<SceneObject*> roots;
    for (SceneObject* o : kept_.roots) {
        if (!o->destroyed_) roots.push_back(o);
    }
    return roots;
}

// Gives each parent ahead of its children and keeps siblings in order, inactive objects included.
// The explicit stack avoids deep recursion in deep trees.
std::vector<SceneObject*> Runtime::AllObjects() const {
    std::vector<SceneObject*> out;
    std::vector<SceneObject*> stack;
    auto roots = RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        out.push_back(o);
        auto& children = o->ownTransform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(&(*it)->gameObject());
        }
    }
    return out;
}

SceneObject* Runtime::FindObject(std::string_view path) const {
    // For "Level/Door/Handle" the root must be named "Level", and "Door/Handle" is looked up below
    // it. Several roots may share a name, so when the rest isn't found under one, the next is
    // tried. The result is null if none fits.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : RootObjects()) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// ---- scenes and quitting ----

void Runtime::LoadScene(std::string name) {
    // Only notes the name; the load happens at the start of the next frame. If several are asked
    // for before then, the last one wins.
    pendingScene_ = std::move(name);
}

void Runtime::ApplySceneLoad() {
    if (!pendingScene_) return;
    // The request is cleared before the load starts. A handler that asks for another scene during
    // it is heard in the next frame, and a failed load isn't tried again.
    std::string name = std::move(*pendingScene_);
    pendingScene_.reset();

    // Build the new scene before the old one goes, so that a broken file leaves the old intact.
    std::vector<SceneObject*> created;
    std::vector<SceneObject*> roots;
    std::string loadedName;
    Environment environment;
    try {
        auto file = scenes_.Scene(name);
        loadedName = file->name;
        roots = SceneLoader::BuildScene(*this, *file, created, &environment);
    } catch (const LoadError& error) {
        log_.Write(LogLevel::Error,
                   fmt::format("Scene '{}' couldn't be loaded: {}", name, error.what()));
        return;
    }

    unloading_ = true;
    // Walks a copy, because DestroyNow takes each root out of scene_.roots. Kept roots aren't in
    // that list and live on.
    for (SceneObject* root : std::vector<SceneObject*>(scene_.roots))
        DestroyNow(*root);
    FlushDestroys();
    unloading_ = false;
    // Must come after the flush has emptied the old lists and before Wake fills them, so the new
    // scene's types rank by their own order of appearance, behind those of kept objects.
    RerankPassTypes();
    for (auto& hook : sceneChangeHooks_)
        Guard(nullptr, "scene change", hook);

    // The new scene's roots, name and environment are in place before its objects wake, so their
    // first handlers see them.
    scene_ = Scene{loadedName, roots};
    sceneName_ = loadedName;
    environment_ = environment;
    Wake(created);
}

void Runtime::FinishQuit() {
    quitRequested_ = false;
    if (beforeQuit_) Guard(nullptr, "before quit", beforeQuit_);
    // Every awoken component hears of the quit before anything is destroyed. The walk is by index
    // because a handler may create components, which lengthens the list.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->destroyed_ && c->awoken_) {
            Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
        }
    }
    unloading_ = true;
    for (SceneObject* root : RootObjects())
        DestroyNow(*root);
    FlushDestroys();
    unloading_ = false;
    // Set last; from now on Frame returns at once.
    hasQuit_ = true;
}

// ---- failures ----

void ReportFailure(const Component* component, std::string_view what, std::exception_ptr error) {
    std::string reason;
    std::string kind = "Exception";
    try {
        // Rethrown only to sort the error by type. The catch for missing references stands before
        // the general one so that its own kind is named. The pointer must hold an exception.
        std::rethrow_exception(error);
    } catch (const MissingReferenceError& e) {
        kind = "MissingReferenceError";
        reason = e.what();
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown exception";
    }
    std::string where;
    if (component) {
        where = fmt::format(" in {}.{} on '{}'", component->TypeName(), what,
                            component->gameObject().Path());
    } else {
        where = fmt::format(" in {}", what);
    }
    // For an Update that throws, the line has the form "Exception in Type.Update on 'path':
    // reason". Without a component, only the name of the step stands after "in".
    Log::Error(fmt::format("{}{}: {}", kind, where, reason));
}

}  // namespace engine
