#include "zone/Zone.h"

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Limits.h"

namespace Cirvane {

using engine::Vector3;

namespace {

/// Every step waits this long before its shrink.
constexpr float kStartDelay = 20.0f;
/// Seconds of shrinking per unit of radius lost.
constexpr float kSecondsPerUnitOfRadius = 1.5f;

void CopyCircle(const Zone::ZoneCircleBase& from, Zone::ZoneCircleBase& to) {
    to.Position = from.Position;
    to.Radius = from.Radius;
}

Zone::ZoneCircleInfo MakeEntry(const Vector3& position, float radius) {
    Zone::ZoneCircleInfo entry;
    entry.PositionAndRadius.Position = position;
    entry.PositionAndRadius.Radius = radius;
    return entry;
}

/// Describes the problems of one candidate array ("" when it has none).
std::string CandidateProblems(const char* field, const std::vector<engine::Ref<ZoneCircle>>& list) {
    if (list.empty()) return fmt::format("{} holds no marker", field);
    std::string missing;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) missing += fmt::format("{}{}", missing.empty() ? "" : ", ", i);
    }
    if (missing.empty()) return "";
    return fmt::format("{} has no marker at entry {} (none or destroyed)", field, missing);
}

}  // namespace

// ---- start ----

void Zone::Start() {
    CreateEvents();
    if (ResetupZoneCirclesOnStart) {
        SetupCircles();
        // A failed set-up has been reported; the cycle must not run on what was there before.
        if (setupFailed_) return;
    }
    if (StartupTheZoneOnStart) StartWaitingForNewSafeZone();
}

void Zone::CreateEvents() {
    // The five events are held by value and exist from construction, each keeping the listeners
    // the scene gave it; only the timer starts afresh.
    _timer = Timer(0.0f, 0.0f);
}

std::string Zone::Who() const {
    return fmt::format("Zone '{}'", gameObject().Path());
}

// ---- circles ----

std::string Zone::SetupProblems() const {
    std::vector<std::string> problems;
    if (StepsToEnd < 2) {
        problems.push_back(fmt::format("StepsToEnd is {}; it needs at least 2", StepsToEnd));
    } else if (StepsToEnd > engine::limits::kMaxZoneSteps) {
        problems.push_back(fmt::format("StepsToEnd is {}; a zone has at most {} circles",
                                       StepsToEnd, engine::limits::kMaxZoneSteps));
    }
    for (auto problem : {CandidateProblems("FirstZoneCircle", FirstZoneCircle),
                         CandidateProblems("LastZoneCircle", LastZoneCircle)}) {
        if (!problem.empty()) problems.push_back(std::move(problem));
    }
    std::string text;
    for (const auto& p : problems)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

ZoneCircle* Zone::DrawMarker(const std::vector<engine::Ref<ZoneCircle>>& candidates) {
    if (candidates.empty()) return nullptr;
    const int k = engine::Random::Range(0, static_cast<int>(candidates.size()));
    return candidates[static_cast<size_t>(k)].Get();
}

void Zone::SetupCircles() {
    // A list that breaks the cycle's invariants is never built: report and keep what was there.
    if (std::string problems = SetupProblems(); !problems.empty()) {
        setupFailed_ = true;
        engine::Log::Error(fmt::format("{}: the circles cannot be set up: {}.", Who(), problems));
        return;
    }
    setupFailed_ = false;

    ZoneCircles.clear();
    const float zoneHeight = transform().position().y;

    // The two random choices: the first marker, then the last.
    ZoneCircle* first = DrawMarker(FirstZoneCircle);
    Vector3 a = first ? first->transform().position() : Vector3{0.0f};
    a.y = zoneHeight;
    ZoneCircle* last = DrawMarker(LastZoneCircle);
    Vector3 b = last ? last->transform().position() : Vector3{0.0f};
    b.y = zoneHeight;

    if (first) ZoneCircles.push_back(MakeEntry(first->transform().position(), first->Radius));

    // The circles between lie on the line from the first to the last, at the zone's height. The
    // parameter divides by StepsToEnd, so the last step closes the rest of the way at once.
    if (StepsToEnd - 1 >= 2) {
        const float reciprocal = 1.0f / static_cast<float>(StepsToEnd);
        for (int i = 1; i < StepsToEnd - 1; ++i) {
            const float u = reciprocal * static_cast<float>(i);
            const float t = engine::Clamp01(ZoneCirclesSizeCurve.Evaluate(u));
            Vector3 centre;
            centre.x = a.x + (b.x - a.x) * t;
            centre.y = zoneHeight;
            centre.z = a.z + (b.z - a.z) * t;
            const float radius = first->Radius + (last->Radius - first->Radius) * t;
            ZoneCircles.push_back(MakeEntry(centre, radius));
        }
    }

    if (last) ZoneCircles.push_back(MakeEntry(last->transform().position(), last->Radius));

    // Timing: every wait lasts the same; a shrink lasts by the radius it loses.
    const int count = static_cast<int>(ZoneCircles.size());
    for (int i = 0; i < count; ++i) {
        const int j = engine::Clamp(i + 1, 0, count - 1);
        ZoneCircleInfo& entry = ZoneCircles[static_cast<size_t>(i)];
        entry.ShrinkingTime = (entry.PositionAndRadius.Radius -
                               ZoneCircles[static_cast<size_t>(j)].PositionAndRadius.Radius) *
                              kSecondsPerUnitOfRadius;
        entry.StartDelay = kStartDelay;
    }

    CopyCircle(ZoneCircles[0].PositionAndRadius, CurrentSafeZone);
    CopyCircle(ZoneCircles[1].PositionAndRadius, NextSafeZone);
}

// ---- the cycle ----

bool Zone::CanStartCycle() {
    if (StepsToEnd < 2) {
        engine::Log::Error(
            fmt::format("{}: the cycle cannot start: StepsToEnd is {}; it needs at least 2.", Who(),
                        StepsToEnd));
        return false;
    }
    if (static_cast<int>(ZoneCircles.size()) < StepsToEnd) {
        engine::Log::Error(fmt::format(
            "{}: the cycle cannot start: ZoneCircles holds {} entries; StepsToEnd {} needs {}.",
            Who(), ZoneCircles.size(), StepsToEnd, StepsToEnd));
        return false;
    }
    return true;
}

bool Zone::HasEntry(int index) {
    if (index >= 0 && index < static_cast<int>(ZoneCircles.size())) return true;
    engine::Log::Error(fmt::format(
        "{}: the cycle stopped at step {}: it needs entry {} of ZoneCircles, which holds {}.",
        Who(), curStep_, index, ZoneCircles.size()));
    return false;
}

void Zone::StartWaitingForNewSafeZone() {
    if (cycleRoutines_ > 0) {
        engine::Log::Warning(
            fmt::format("{}: StartWaitingForNewSafeZone was called while the cycle runs; the "
                        "call is ignored.",
                        Who()));
        return;
    }
    if (!CanStartCycle()) return;
    // A cycle that has ended (or stopped) starts over from the first circle.
    if (cycleStarted_) curStep_ = 0;
    cycleStarted_ = true;
    StartWait(ZoneCircles[0].StartDelay);
}

void Zone::StartWait(float timeToMove) {
    handingOver_ = true;
    StartRoutine(WaitForNewSafeZone(timeToMove));
    handingOver_ = false;  // also when the routine could not start
}

engine::Routine Zone::WaitForNewSafeZone(float timeToMove) {
    // The cycle starts its own waits; a wait started any other way (by name, from a listener)
    // while the cycle runs would run a second chain beside it.
    if (!std::exchange(handingOver_, false)) {
        if (cycleRoutines_ > 0) {
            engine::Log::Warning(
                fmt::format("{}: WaitForNewSafeZone was called while the cycle runs; the call "
                            "is ignored.",
                            Who()));
            co_return;
        }
        if (!CanStartCycle()) co_return;
        cycleStarted_ = true;
    }
    CycleRoutine alive(*this);
    ++waitsStarted_;

    // The first wait of a match always begins on the first circle.
    if (curStep_ == 0) {
        if (!HasEntry(0)) co_return;
        CopyCircle(ZoneCircles[0].PositionAndRadius, CurrentSafeZone);
    }
    SetIsShrinking(false);
    // CurStep may have been set to anything; the next step is computed without overflow.
    const int step = curStep_ >= StepsToEnd - 1 ? StepsToEnd - 1
                                                : engine::Clamp(curStep_ + 1, 0, StepsToEnd - 1);

    _timer.CurrentTime = engine::Time::time();
    _timer.EndTime = _timer.CurrentTime + timeToMove;

    if (!HasEntry(step)) co_return;
    CopyCircle(ZoneCircles[static_cast<size_t>(step)].PositionAndRadius, NextSafeZone);
    Events.StartWaitingForShrinking.Invoke(_timer);

    // Count down; listeners may change the timer, which is read back every frame.
    while (_timer.CurrentTime < _timer.EndTime) {
        _timer.CurrentTime = engine::Time::time();
        Events.WaitingForShrinking.Invoke(_timer);
        co_await engine::NextFrame();
    }

    // Hand over to the shrink towards entry `step`, lasting as the entry this step began at says.
    if (!HasEntry(step) || !HasEntry(curStep_)) co_return;
    const ZoneCircleBase target = ZoneCircles[static_cast<size_t>(step)].PositionAndRadius;
    const float length = ZoneCircles[static_cast<size_t>(curStep_)].ShrinkingTime;
    const int waitsBefore = waitsStarted_;
    StartRoutine(ChangeRadius(target.Position, target.Radius, length));
    // A shrink of no length ends inside that call and the next wait has begun: the flag is its.
    if (waitsStarted_ == waitsBefore) SetIsShrinking(true);
}

engine::Routine Zone::ChangeRadius(Vector3 position, float radius, float timeToChange) {
    CycleRoutine alive(*this);

    const Vector3 currentPos = CurrentSafeZone.Position;
    const float startRadius = CurrentSafeZone.Radius;

    _timer.CurrentTime = engine::Time::time();
    _timer.EndTime = _timer.CurrentTime + timeToChange;
    Events.AreaStartShrinking.Invoke(_timer);

    while (_timer.CurrentTime < _timer.EndTime) {
        _timer.CurrentTime = engine::Time::time();
        // A listener may have stretched a shrink of no length: it is then complete at once.
        const float fraction =
            timeToChange > 0.0f
                ? engine::Clamp01(1.0f - (_timer.EndTime - _timer.CurrentTime) / timeToChange)
                : 1.0f;
        CurrentSafeZone.Position = currentPos + (position - currentPos) * fraction;
        CurrentSafeZone.Radius = startRadius + (radius - startRadius) * fraction;
        Events.AreaIsShrinking.Invoke(_timer);
        co_await engine::NextFrame();
    }

    if (curStep_ < std::numeric_limits<int>::max()) ++curStep_;
    if (curStep_ == StepsToEnd - 1) {
        Events.EndOfLastStep.Invoke(_timer);
        co_return;
    }
    if (!HasEntry(curStep_)) co_return;
    StartWait(ZoneCircles[static_cast<size_t>(curStep_)].StartDelay);
}

// ---- registration ----

void Zone::ZoneCircleBase::Describe(engine::RecordBuilder<ZoneCircleBase>& r) {
    r.Field("Position", &ZoneCircleBase::Position);
    r.Field("Radius", &ZoneCircleBase::Radius);
}

void Zone::ZoneCircleInfo::Describe(engine::RecordBuilder<ZoneCircleInfo>& r) {
    r.Field("PositionAndRadius", &ZoneCircleInfo::PositionAndRadius);
    r.Field("StartDelay", &ZoneCircleInfo::StartDelay);
    r.Field("ShrinkingTime", &ZoneCircleInfo::ShrinkingTime);
    r.Field("MoveSpeedRange", &ZoneCircleInfo::MoveSpeedRange);
}

void Zone::Timer::Describe(engine::RecordBuilder<Timer>& r) {
    r.Field("CurrentTime", &Timer::CurrentTime);
    r.Field("EndTime", &Timer::EndTime);
}

void Zone::ZoneEvents::Describe(engine::RecordBuilder<ZoneEvents>& r) {
    r.Field("AreaIsShrinking", &ZoneEvents::AreaIsShrinking);
    r.Field("WaitingForShrinking", &ZoneEvents::WaitingForShrinking);
    r.Field("AreaStartShrinking", &ZoneEvents::AreaStartShrinking);
    r.Field("StartWaitingForShrinking", &ZoneEvents::StartWaitingForShrinking);
    r.Field("EndOfLastStep", &ZoneEvents::EndOfLastStep);
}

void Zone::Describe(engine::TypeBuilder<Zone>& t) {
    t.Name("Cirvane.Zone");
    t.Field("StepsToEnd", &Zone::StepsToEnd);
    t.Field("ResetupZoneCirclesOnStart", &Zone::ResetupZoneCirclesOnStart);
    t.Field("StartupTheZoneOnStart", &Zone::StartupTheZoneOnStart);
    t.Field("LastZoneCircle", &Zone::LastZoneCircle);
    t.Field("FirstZoneCircle", &Zone::FirstZoneCircle);
    t.Field("CurrentSafeZone", &Zone::CurrentSafeZone);
    t.Field("NextSafeZone", &Zone::NextSafeZone);
    t.Field("ZoneCircles", &Zone::ZoneCircles);
    t.Field("ZoneCirclesSizeCurve", &Zone::ZoneCirclesSizeCurve);
    t.Field("Events", &Zone::Events);
    t.Field("ShowStepsCircles", &Zone::ShowStepsCircles);
    t.Field("ShowCurrentStepCircle", &Zone::ShowCurrentStepCircle);
    t.Field("ShowNextStepCircle", &Zone::ShowNextStepCircle);
    t.Working("_timer", &Zone::_timer);
    t.Working("_isShrinking", &Zone::_isShrinking);
    t.Property<int>(
        "CurStep", [](const Zone& z) { return z.curStep_; },
        [](Zone& z, int step) { z.curStep_ = step; });
    t.Operation("SetupCircles", &Zone::SetupCircles);
    t.Operation("StartWaitingForNewSafeZone", &Zone::StartWaitingForNewSafeZone);
    t.Operation("WaitForNewSafeZone", &Zone::WaitForNewSafeZone);
}

}  // namespace Cirvane
