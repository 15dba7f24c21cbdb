#pragma once
/// Recording a played session and replaying it. A recording is a scripted-input file in its
/// object form:
///
///     {"recording": {"scene": "opening", "seed": 8841, "window": [1280, 720], ...},
///      "frameTimes": [0.0166, 0.0171, ...],   the real time of frames 1, 2, 3, ...
///      "steps": [{"frame": 12, "key": "W", "down": true},
///                {"frame": 40, "pointer": "down", "x": 640, "y": 360}, ...
///                {"frame": 95, "answer": 0, "path": "/Client/LoginWithEmailAddress",
///                 "outcome": {"status": 200, "body": "..."}},
///                {"frame": 700, "quit": true}]}
///
/// Steps with a "frame" apply at step 2 of that frame (frame 0 is the first), so a recording
/// replays exactly also while the clock stands still. Device steps go through DeviceInput as the
/// window's events did; back end answers are handed to the game in the frame they reached it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/input/DeviceInput.h"

namespace engine {

/// A device event as a step of a recording, and back (the steps' "frame" aside).
Json DeviceEventJson(const DeviceEvent& event);

/// The frame clock of a replay: the recorded frame times, then `fallbackSeconds` a frame.
class ReplayFrameClock final : public FrameClock {
  public:
    ReplayFrameClock(std::vector<double> frameTimes, double fallbackSeconds)
        : frameTimes_(std::move(frameTimes)), fallback_(fallbackSeconds) {}
    double NextFrameSeconds() override {
        return next_ < frameTimes_.size() ? frameTimes_[next_++] : fallback_;
    }

  private:
    std::vector<double> frameTimes_;
    size_t next_ = 0;
    double fallback_;
};

/// Writes down a session as it is played: the header, each frame's time, every device event
/// with the frame it was handed to the game in, and the back end's answers likewise.
class SessionRecorder final : public DeviceListener {
  public:
    /// Starts recording `runtime` (call before its first frame): its frames are timed by
    /// `clock` (the wall clock in a window), through the recorder, and its devices are heard.
    /// `header` is the recording's "recording" object (scene, seed, window, the run's options).
    SessionRecorder(Runtime& runtime, Json header, std::unique_ptr<FrameClock> clock);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    void OnDeviceEvent(int64_t frame, const DeviceEvent& event) override;
    /// A scripted step applied in this frame (with its "frame" set).
    void Step(Json step) { steps_.push_back(std::move(step)); }
    /// The answer to request number `request` (in order of sending) is handed to the game now.
    void Answer(uint64_t request, const std::string& call, const Json& outcome);

    /// The recording so far.
    Json ToJson() const;
    /// Writes the recording, one step a line; throws std::runtime_error naming the file.
    void Save(const std::string& path) const;

    /// The run's recorder, if the run records.
    static SessionRecorder* Of(Runtime& runtime);
    /// Times the runtime's frames by `clock`: through the recorder when the run records (the
    /// window sets its clock this way).
    static void SetFrameClock(Runtime& runtime, std::unique_ptr<FrameClock> clock);

  private:
    class Clock;

    Runtime& runtime_;
    Json header_;
    std::vector<double> frameTimes_;
    std::vector<Json> steps_;
};

/// The back end's answers of a recording, handed to the game in the frames they were recorded
/// in. The transport of a replay sends nothing: it registers each request here instead.
class RecordedAnswers {
  public:
    struct Answer {
        int64_t frame = 0;
        std::string call;
        Json outcome;
        size_t order = 0;  // among the recording's answers: the order they reached the game
    };
    using Deliver = std::function<void(const Json& outcome)>;

    /// The run's answers (class-wide state), and whether the run replays them.
    static RecordedAnswers& Of(Runtime& runtime);
    bool replaying() const { return replaying_; }

    /// Replays `answers` (by request number).
    void Replay(std::map<uint64_t, Answer> answers);
    /// A request of the game, numbered in order of sending; `deliver` gets its outcome on the
    /// main thread.
    void Sent(uint64_t request, const std::string& call, Deliver deliver);
    /// Step 2 of each frame: posts the answers due by this frame to requests already sent, so
    /// that they reach the game in this frame's hand-over, as they did when recorded.
    void DeliverDue(Runtime& runtime);

  private:
    std::map<uint64_t, Answer> answers_;
    std::map<uint64_t, Deliver> waiting_;
    bool replaying_ = false;
};

}  // namespace engine
