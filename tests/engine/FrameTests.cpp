// The frame loop: handler order, objects made mid-frame, routines, delayed calls, contained
// failures and destroyed references.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Pool.h"

#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing_support::Events;
using testing_support::Probe;

namespace {

const char* kTwoProbes = R"({"name": "Two", "objects": [
    {"name": "A", "components": [{"type": "Test.Probe"}]},
    {"name": "B", "components": [{"type": "Test.Probe"}]}]})";

/// Makes a probe "C" in its first per-frame handler.
class Spawner : public Component {
  public:
    void Update() override {
        if (spawned_) return;
        spawned_ = true;
        Events().push_back("spawn");
        runtime().CreateObject("C").AddComponent<Probe>();
        Events().push_back("spawned");
    }

  private:
    bool spawned_ = false;
};

/// A routine that records its steps with the game clock.
class Stepper : public Component {
  public:
    Routine Run(double wait) {
        Record("first");
        co_await NextFrame();
        Record("after frame");
        co_await WaitForSeconds(wait);
        Record("after wait");
    }
    void Record(const std::string& what) {
        Events().push_back(
            fmt::format("{} frame={} t={:.4f}", what, Time::frameCount(), Time::time()));
    }
};

/// Records the game clock as its physics-step and per-frame handlers read it.
class ClockReader : public Component {
  public:
    void FixedUpdate() override { stepTimes.push_back(Time::time()); }
    void Update() override { frameTimes.push_back(Time::time()); }
    std::vector<float> stepTimes, frameTimes;
};

/// Reaches through a reference that was never set, half-way through its handler.
class Careless : public Component {
  public:
    void Update() override {
        Events().push_back("before");
        target->SetActive(false);
        Events().push_back("after");
    }
    Ref<SceneObject> target;
};

}  // namespace

class FrameTest : public testing_support::RuntimeTest {};

TEST_F(FrameTest, HandlersRunInFrameOrder) {
    SetFrameTime(0.02);
    Load("Two", kTwoProbes);
    EXPECT_THAT(Take(),
                ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start",
                            "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
    Frames(1);  // clock 0.02: one physics step before the per-frame handlers
    EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                    "A.LateUpdate", "B.LateUpdate"));
    Object("A").SetActive(false);
    Destroy(&Object("B"));
    EXPECT_THAT(Take(), ElementsAre("A.OnDisable"));
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("B.FixedUpdate", "B.Update", "B.LateUpdate", "B.OnDisable",
                                    "B.OnDestroy"));
    runtime->Quit();
    Frames(1);
    // Quit handlers first, then destroyed handlers; an inactive object is not disabled twice.
    EXPECT_THAT(Take(), ElementsAre("A.OnApplicationQuit", "A.OnDestroy"));
    EXPECT_TRUE(runtime->HasQuit());
}

TEST_F(FrameTest, ObjectMadeInPerFrameHandlerStartsBeforeAfterPass) {
    runtime->CreateObject("S").AddComponent<Spawner>();
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("spawn", "C.Awake", "C.OnEnable", "spawned", "C.Start",
                                    "C.LateUpdate"));
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("C.Update", "C.LateUpdate"));
}

TEST_F(FrameTest, PhysicsStepsFollowScaledClock) {
    int steps = 0;
    runtime->SetPhysicsStep([&](float) { ++steps; });
    SetFrameTime(1.0);  // capped to 1/3 s
    Frames(2);
    EXPECT_EQ(steps, 16);  // 0.3333 / 0.02
    EXPECT_NEAR(runtime->time(), 1.0 / 3.0, 1e-9);
    // Each step of a long frame reads its own time, 0.02 s apart; the frame's other handlers
    // read the frame's clock.
    auto& reader = runtime->CreateObject("Clock").AddComponent<ClockReader>();
    Frames(1);
    ASSERT_EQ(reader.stepTimes.size(), 17u);  // from 0.34 to 0.66
    for (size_t i = 0; i < reader.stepTimes.size(); ++i)
        EXPECT_NEAR(reader.stepTimes[i], 0.34 + 0.02 * static_cast<double>(i), 1e-6) << i;
    EXPECT_THAT(reader.frameTimes, ElementsAre(testing::FloatNear(2.0f / 3.0f, 1e-6f)));
    EXPECT_NEAR(runtime->time(), 2.0 / 3.0, 1e-9);  // outside the steps again
    EXPECT_EQ(steps, 33);
    runtime->SetTimeScale(0.0f);
    Frames(3);
    EXPECT_EQ(steps, 33);
    EXPECT_NEAR(runtime->time(), 2.0 / 3.0, 1e-9);
    EXPECT_GT(runtime->unscaledTime(), 4.9);
}

TEST_F(FrameTest, RoutineTiming) {
    struct Case {
        const char* label;
        double frameTime;
        float timeScale;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"60 fps",
         1.0 / 60,
         1.0f,
         {"first frame=0 t=0.0000", "after frame frame=1 t=0.0167",
          "after wait frame=31 t=0.5167"}},
        {"long frames are capped",
         1.0,
         1.0f,
         {"first frame=0 t=0.0000", "after frame frame=1 t=0.3333", "after wait frame=3 t=1.0000"}},
        {"time scale 0: the wait never ends",
         1.0 / 60,
         0.0f,
         {"first frame=0 t=0.0000", "after frame frame=1 t=0.0000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runtime = std::make_unique<Runtime>(library);
        Events().clear();
        SetFrameTime(c.frameTime);
        runtime->SetTimeScale(c.timeScale);
        auto& stepper = runtime->CreateObject("R").AddComponent<Stepper>();
        Frames(1);
        stepper.StartRoutine(stepper.Run(0.5));  // runs at once, up to its first wait
        Frames(40);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(FrameTest, TimedWaitsResumeEarliestFirstThenInStartOrder) {
    struct Sleeper : Component {
        Routine Sleep(std::string label, double seconds) {
            co_await WaitForSeconds(seconds);
            Events().push_back(label);
        }
    };
    SetFrameTime(0.1);
    auto& sleeper = runtime->CreateObject("S").AddComponent<Sleeper>();
    Frames(1);
    sleeper.StartRoutine(sleeper.Sleep("late", 0.25));
    sleeper.StartRoutine(sleeper.Sleep("first of two", 0.15));
    sleeper.StartRoutine(sleeper.Sleep("second of two", 0.15));
    sleeper.StartRoutine(sleeper.Sleep("zero waits a frame", 0.0));
    Frames(1);  // clock 0.1
    EXPECT_THAT(Take(), ElementsAre("zero waits a frame"));
    Frames(2);  // clock 0.3: all three are due in the same frame
    EXPECT_THAT(Take(), ElementsAre("first of two", "second of two", "late"));
}

TEST_F(FrameTest, RoutineEndsWithDeactivationAndDoesNotResume) {
    auto& object = runtime->CreateObject("R");
    auto& stepper = object.AddComponent<Stepper>();
    Frames(1);
    stepper.StartRoutine(stepper.Run(0.0));
    object.SetActive(false);
    object.SetActive(true);
    Frames(5);
    EXPECT_EQ(Take().size(), 1u);  // only the first step
    stepper.StartRoutine(stepper.Run(0.0));
    Destroy(&object);  // the routine's frame wait ends in this frame, before the object goes
    Frames(3);
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(FrameTest, ARoutineStoppedByAnEarlierOneOfTheSameResumptionDoesNotResume) {
    // The first routine to resume deactivates the second's object: the second, due in the same
    // frame, has ended by then.
    struct Waiter : Component {
        SceneObject* victim = nullptr;
        Routine Run(bool timed) {
            if (timed) {
                co_await WaitForSeconds(0.05);
            } else {
                co_await NextFrame();
            }
            Events().push_back(name() + " resumed");
            if (victim) victim->SetActive(false);
        }
    };
    for (bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed waits" : "frame waits");
        runtime = std::make_unique<Runtime>(library);
        Events().clear();
        auto& first = runtime->CreateObject("First").AddComponent<Waiter>();
        auto& second = runtime->CreateObject("Second").AddComponent<Waiter>();
        first.victim = &second.gameObject();
        Frames(1);
        first.StartRoutine(first.Run(timed));
        second.StartRoutine(second.Run(timed));
        Frames(6);
        EXPECT_THAT(Take(), ElementsAre("First resumed"));
    }
}

TEST_F(FrameTest, StoppedRoutinesEndAtOnceAndTheOthersKeepTheirTurns) {
    // Waits of every kind, one owner's among another's: the stopped owner's frames go at the stop
    // (a local's destructor runs then), and the others resume as if it had never waited.
    struct Noted {
        std::string label;
        ~Noted() { Events().push_back(label + " gone"); }
    };
    struct Waiter : Component {
        Routine Run(std::string label, double seconds) {
            Noted noted{name() + " " + label};
            if (label == "frame") {
                co_await NextFrame();
            } else if (label == "step") {
                co_await WaitForFixedUpdate();
            } else {
                co_await WaitForSeconds(seconds);
            }
            Events().push_back(name() + " " + label + " resumed");
        }
    };
    SetFrameTime(0.1);
    auto& a = runtime->CreateObject("A").AddComponent<Waiter>();
    auto& b = runtime->CreateObject("B").AddComponent<Waiter>();
    Frames(1);
    const std::vector<std::tuple<Waiter*, std::string, double>> starts = {
        {&a, "frame", 0},   {&b, "frame", 0}, {&b, "step", 0},    {&a, "step", 0},
        {&a, "0.3", 0.3},   {&b, "0.3", 0.3}, {&b, "0.15", 0.15}, {&a, "0.35", 0.35},
        {&a, "0.15", 0.15}, {&b, "0.5", 0.5},
    };
    for (const auto& [owner, label, seconds] : starts)
        owner->StartRoutine(owner->Run(label, seconds));
    b.gameObject().SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("B frame gone", "B step gone", "B 0.3 gone", "B 0.5 gone",
                                    "B 0.15 gone"));
    Frames(4);
    EXPECT_THAT(Take(),
                ElementsAre("A step resumed", "A step gone", "A frame resumed", "A frame gone",
                            "A 0.15 resumed", "A 0.15 gone", "A 0.3 resumed", "A 0.3 gone",
                            "A 0.35 resumed", "A 0.35 gone"));
    b.gameObject().SetActive(true);
    Frames(10);
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrameTest, RoutineThatDeactivatesItsOwnObjectEnds) {
    struct Quitter : Component {
        int steps = 0;
        Routine Run() {
            ++steps;
            gameObject().SetActive(false);
            co_await NextFrame();
            ++steps;
        }
    };
    auto& object = runtime->CreateObject("Q");
    auto& quitter = object.AddComponent<Quitter>();
    quitter.StartRoutine(quitter.Run());
    object.SetActive(true);
    Frames(3);
    EXPECT_EQ(quitter.steps, 1);
}

TEST_F(FrameTest, DelayedCallsRunNextFrameAtTheEarliestAndSkipDestroyed) {
    Load("Two", kTwoProbes);
    Take();
    auto* a = Object("A").GetComponent<Probe>();
    auto* b = Object("B").GetComponent<Probe>();
    a->Invoke("Ping", 0.0f);
    b->Invoke("Ping", 0.05f);
    a->SetEnabled(false);  // delayed calls still reach disabled components
    Take();
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("B.Update", "A.Ping", "B.LateUpdate"));
    Destroy(&Object("B"));
    Frames(5);
    auto events = Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "B.Ping"), 0);
    a->Invoke("NoSuchThing", 0.0f);
    EXPECT_TRUE(LogHas(LogLevel::Error, "Test.Probe.NoSuchThing couldn't be called"));
}

TEST_F(FrameTest, MissingReferenceIsContained) {
    auto& careless = runtime->CreateObject("Careless").AddComponent<Careless>();
    runtime->CreateObject("P").AddComponent<Probe>();
    Frames(2);
    EXPECT_THAT(Take(), ElementsAre("P.Awake", "P.OnEnable", "P.Start", "before", "P.Update",
                                    "P.LateUpdate", "before", "P.Update", "P.LateUpdate"));
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 2u);
    EXPECT_TRUE(
        LogHas(LogLevel::Error, "MissingReferenceError in Careless::Update on 'Careless'") ||
        LogHas(LogLevel::Error, "MissingReferenceError in"));
    (void)careless;
}

TEST_F(FrameTest, ReferencesReadAsNoneOnceDestroyed) {
    auto& object = runtime->CreateObject("Doomed");
    auto& probe = object.AddComponent<Probe>();
    Ref<SceneObject> objectRef(&object);
    Ref<Probe> probeRef(&probe);
    Ref<Probe> never;
    Destroy(&object);
    EXPECT_TRUE(objectRef);  // present until the end of the frame
    EXPECT_TRUE(object.IsDestroying());
    Frames(1);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(probeRef);
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_THROW(probeRef->Ping(), MissingReferenceError);
    EXPECT_THROW(never->Ping(), MissingReferenceError);
    EXPECT_EQ(runtime->FindFirst<Probe>(), nullptr);
}

TEST(BlockPool, BlocksOfOneSizeFollowEachOtherAndFreedOnesGoToTheirSize) {
    detail::BlockPool pool;
    auto address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    // A crowd: each object after the last, each component after the last, whatever comes
    // between them.
    void* object = pool.Allocate(288);
    void* component = pool.Allocate(100);  // rounded up to 112
    void* nextObject = pool.Allocate(288);
    void* nextComponent = pool.Allocate(112);
    EXPECT_EQ(address(nextObject), address(object) + 288);
    EXPECT_EQ(address(nextComponent), address(component) + 112);
    EXPECT_EQ(pool.Usage().blockBytes, 800u);

    pool.Free(component, 100);
    pool.Free(object, 288);
    EXPECT_EQ(pool.Allocate(112), component);
    EXPECT_EQ(pool.Allocate(288), object);
    EXPECT_EQ(address(pool.Allocate(288)), address(nextObject) + 288);

    // The end of a chunk too small for a block is not lost: 65 blocks of 1008 bytes leave 16,
    // which serve the next 16-byte block.
    void* last = nullptr;
    for (int i = 0; i < 65; ++i)
        last = pool.Allocate(1008);
    EXPECT_NE(address(pool.Allocate(1008)), address(last) + 1008);  // a new chunk
    EXPECT_EQ(address(pool.Allocate(16)), address(last) + 1008);
    EXPECT_EQ(pool.Usage().chunkBytes, 4 * detail::BlockPool::kChunkBytes);
}
