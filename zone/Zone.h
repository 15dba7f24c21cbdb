#pragma once
/// The safe zone: the circles of a match, built from the designer's markers, and the cycle that
/// waits, then moves and shrinks the live circle into the next one, step by step.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "zone/Singleton.h"
#include "zone/ZoneCircle.h"

namespace Cirvane {

/// The controller of a match's circular safe area. Other components reach it through
/// `Singleton<Zone>::Instance()`.
class Zone : public Singleton<Zone> {
  public:
    /// One circle in world space.
    struct ZoneCircleBase {
        engine::Vector3 Position{0.0f, 0.0f, 0.0f};
        float Radius = 0.0f;

        static void Describe(engine::RecordBuilder<ZoneCircleBase>& r);
    };

    /// The circle of one step with that step's timing.
    struct ZoneCircleInfo {
        ZoneCircleBase PositionAndRadius;
        /// Seconds of waiting, with this entry as the current step, before the shrink.
        float StartDelay = 0.0f;
        /// Seconds that the shrink from this circle into the next one lasts.
        float ShrinkingTime = 0.0f;
        /// Carried along; nothing reads it.
        float MoveSpeedRange = 1.0f;

        static void Describe(engine::RecordBuilder<ZoneCircleInfo>& r);
    };

    /// The timer of the running phase, on the game clock. Listeners receive the zone's own
    /// timer; what they change in it, the running phase reads back at its next step.
    struct Timer {
        float CurrentTime = 0.0f;
        float EndTime = 0.0f;

        Timer() = default;
        Timer(float curTime, float endTime) : CurrentTime(curTime), EndTime(endTime) {}

        static void Describe(engine::RecordBuilder<Timer>& r);
    };

    /// The zone's five events; each passes the zone's timer.
    struct ZoneEvents {
        using FloatEvent = engine::Event<Timer&>;

        FloatEvent AreaIsShrinking;
        FloatEvent WaitingForShrinking;
        FloatEvent AreaStartShrinking;
        FloatEvent StartWaitingForShrinking;
        FloatEvent EndOfLastStep;

        static void Describe(engine::RecordBuilder<ZoneEvents>& r);
    };

    // ---- configuration (scene data) ----

    /// Circles that SetupCircles builds; the cycle ends when CurStep reaches StepsToEnd - 1.
    int StepsToEnd = 6;
    bool ResetupZoneCirclesOnStart = true;
    bool StartupTheZoneOnStart = true;
    /// Candidates for the last, smallest circle and for the first, largest one.
    std::vector<engine::Ref<ZoneCircle>> LastZoneCircle;
    std::vector<engine::Ref<ZoneCircle>> FirstZoneCircle;

    // ---- the circles ----

    /// The live safe circle: players outside it take damage.
    ZoneCircleBase CurrentSafeZone;
    /// The circle that the live one shrinks into next.
    ZoneCircleBase NextSafeZone;
    /// The circle of each step; entry 0 is the first.
    std::vector<ZoneCircleInfo> ZoneCircles;
    /// Maps a step parameter in 0..1 to the fraction of the way from the first circle to the last.
    engine::Curve ZoneCirclesSizeCurve;
    ZoneEvents Events;
    /// Display options for the editor; the game never reads them.
    bool ShowStepsCircles = true;
    bool ShowCurrentStepCircle = false;
    bool ShowNextStepCircle = false;

    /// Rebuilds ZoneCircles, CurrentSafeZone and NextSafeZone from the markers. A zone whose
    /// markers or step count cannot make a list logs one error and keeps what it had.
    void SetupCircles();
    /// Starts the wait-shrink cycle at step 0. Ignored while a cycle runs; after a cycle has
    /// ended (or stopped) it starts over from step 0.
    void StartWaitingForNewSafeZone();
    /// The wait before the next shrink (started on the zone). Started other than by the cycle
    /// itself, it is refused while the cycle runs, as StartWaitingForNewSafeZone is.
    engine::Routine WaitForNewSafeZone(float timeToMove);
    /// The shrink of the live circle into (position, radius) over timeToChange seconds.
    engine::Routine ChangeRadius(engine::Vector3 position, float radius, float timeToChange);

    bool IsShrinking() const { return _isShrinking; }
    void SetIsShrinking(bool shrinking) { _isShrinking = shrinking; }
    /// Index in ZoneCircles of the circle at which the current step began.
    int CurStep() const { return curStep_; }

    /// The zone's timer (the record its events pass).
    const Timer& timer() const { return _timer; }

    void Start() override;

    static void Describe(engine::TypeBuilder<Zone>& t);

  private:
    /// Counts the zone's live cycle routines while it is in scope in one of them.
    class CycleRoutine {
      public:
        explicit CycleRoutine(Zone& zone) : zone_(zone) { ++zone_.cycleRoutines_; }
        ~CycleRoutine() { --zone_.cycleRoutines_; }
        CycleRoutine(const CycleRoutine&) = delete;
        CycleRoutine& operator=(const CycleRoutine&) = delete;

      private:
        Zone& zone_;
    };

    void CreateEvents();
    /// Why the markers and StepsToEnd cannot make a list ("" when they can).
    std::string SetupProblems() const;
    /// Whether the cycle may run on ZoneCircles; logs why not.
    bool CanStartCycle();
    /// Whether entry `index` of ZoneCircles exists; if not, logs that the cycle stops.
    bool HasEntry(int index);
    /// Starts the cycle's own next wait.
    void StartWait(float timeToMove);
    /// The chosen marker of a candidate array (one draw from the shared random source).
    ZoneCircle* DrawMarker(const std::vector<engine::Ref<ZoneCircle>>& candidates);
    std::string Who() const;

    Timer _timer;
    bool _isShrinking = false;
    int curStep_ = 0;
    int cycleRoutines_ = 0;  // wait and shrink routines alive
    int waitsStarted_ = 0;   // wait routines begun, to tell who owns IsShrinking
    bool cycleStarted_ = false;
    bool setupFailed_ = false;
    bool handingOver_ = false;  // set while the cycle starts its own next wait
};

}  // namespace Cirvane
