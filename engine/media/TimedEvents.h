#pragma once
/// Timed events: cues at set times of game time after the component starts, each switching
/// objects on or off and raising its listeners once. Scene data lays out a screen's sequence
/// with it (a loading screen that gives way to the next one):
///
///     {"type": "TimedEvents", "cues": [
///        {"time": 2.5, "deactivate": [{"ref": "LoadingCanvas"}], "activate": [{"ref": "Login"}],
///         "onCue": [{"ref": "Bar", "component": "SliderRunTo1", "method": "LoadingComplete"}]}]}
///
/// The rules:
/// - The clock starts with the component's start handler; a cue comes due in the first frame
///   whose game clock has reached start + its time (a time of 0: the first frame), in the
///   per-frame pass. It stands still with the game clock (time scale 0).
/// - Cues come due in order of time (scene order among equal times), each once; a frame may
///   bring several. A cue first deactivates, then activates its objects, then raises `onCue`.
/// - Disabling the component pauses it: due cues wait until it is enabled again. It does not
///   repeat.

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace engine {

class TimedEvents : public Component {
  public:
    struct Cue {
        /// Seconds of game time after the component started.
        float time = 0.0f;
        std::vector<Ref<SceneObject>> deactivate;
        std::vector<Ref<SceneObject>> activate;
        Event<> onCue;
        static void Describe(RecordBuilder<Cue>& r);
    };

    std::vector<Cue> cues;

    void Start() override;
    void Update() override;

    /// Cues that have come due so far.
    int CuesDone() const { return _done; }

    static void Describe(TypeBuilder<TimedEvents>& t);

  private:
    /// Sorts the cue indices by time.
    void Order();
    void Fire(const Cue& cue);

    double _startTime = 0.0;
    std::vector<size_t> _order;  // cue indices by time
    int _done = 0;
};

}  // namespace engine
