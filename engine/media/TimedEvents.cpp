#include "engine/media/TimedEvents.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

void TimedEvents::Start() {
    _startTime = runtime().time();
    _done = 0;
    Order();
}

void TimedEvents::Order() {
    _order.resize(cues.size());
    std::iota(_order.begin(), _order.end(), size_t{0});
    std::stable_sort(_order.begin(), _order.end(),
                     [this](size_t a, size_t b) { return cues[a].time < cues[b].time; });
    _done = std::clamp(_done, 0, static_cast<int>(_order.size()));
}

void TimedEvents::Update() {
    // The cues may have been given anew while it runs (a scripted `set`): the order follows
    // them, and the cues already done stay done by count.
    if (_order.size() != cues.size()) Order();
    const double elapsed = runtime().time() - _startTime;
    // A cue may switch this component's own object off: stop as soon as it is no longer running.
    while (_done < static_cast<int>(_order.size()) && isActiveAndEnabled()) {
        const Cue& cue = cues[_order[static_cast<size_t>(_done)]];
        if (elapsed + 1e-9 < cue.time) break;
        ++_done;
        Fire(cue);
    }
}

void TimedEvents::Fire(const Cue& cue) {
    for (const auto& object : cue.deactivate)
        if (object) object->SetActive(false);
    for (const auto& object : cue.activate)
        if (object) object->SetActive(true);
    cue.onCue.Invoke();
}

void TimedEvents::Cue::Describe(RecordBuilder<Cue>& r) {
    r.Field("time", &Cue::time, Range{0.0f, 1e09f});
    r.Field("deactivate", &Cue::deactivate);
    r.Field("activate", &Cue::activate);
    r.Field("onCue", &Cue::onCue);
}

void TimedEvents::Describe(TypeBuilder<TimedEvents>& t) {
    t.Name("TimedEvents");
    t.Field("cues", &TimedEvents::cues);
    t.Working("_done", &TimedEvents::_done);
}

}  // namespace engine
