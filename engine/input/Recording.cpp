/*
 * Writes a played session down as JSON steps, and in a replay hands the recorded back end answers
 * out again. While a SessionRecorder lives, the runtime's clock runs through its Clock, which
 * notes each frame time, and device events and answers join one step list in order of arrival. For
 * a replay, Replay has to load the answers before requests are sent: Sent then parks the callbacks
 * that have an answer, and DeliverDue posts those whose frame has come.
 */
#include "engine/input/Recording.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {

namespace {

/// The run's recorder (class-wide state).
struct RecorderSlot {
    SessionRecorder* recorder = nullptr;
};

Json Pair(const Vector2& v) {
    return Json::array({static_cast<double>(v.x), static_cast<double>(v.y)});
}

}  // namespace

Json DeviceEventJson(const DeviceEvent& event) {
    using Kind = DeviceEvent::Kind;
    Json step = Json::object();
    auto pointer = [&](const char* phase) {
        step["pointer"] = phase;
        step["x"] = static_cast<double>(event.value.x);
        step["y"] = static_cast<double>(event.value.y);
    };
    auto touch = [&](const char* phase) {
        step["touch"] = phase;
        step["finger"] = event.finger;
        step["x"] = static_cast<double>(event.value.x);
        step["y"] = static_cast<double>(event.value.y);
    };
    switch (event.kind) {
        case Kind::Key: {
            const std::string name = KeyName(event.key);
            // A code without a name is written as its number, so the key is still identified: W
            // gives "W", while 300 gives the number 300.
            step["key"] = name.empty() ? Json(static_cast<int>(event.key)) : Json(name);
            step["down"] = event.down;
            break;
        }
        case Kind::Mouse:
            step["mouse"] = Pair(event.value);
            break;
        case Kind::Axis:
            step["axis"] = event.text;
            step["value"] = static_cast<double>(event.value.x);
            break;
        case Kind::AxisRelease:
            step["axis"] = event.text;
            step["release"] = true;
            break;
        case Kind::PointerDown:
            pointer("down");
            break;
        case Kind::PointerMove:
            pointer("move");
            break;
        case Kind::PointerUp:
            pointer("up");
            break;
        case Kind::TouchDown:
            touch("down");
            break;
        case Kind::TouchMove:
            touch("move");
            break;
        case Kind::TouchUp:
            touch("up");
            break;
        case Kind::TouchCancel:
            touch("cancel");
            break;
        case Kind::Wheel:
            step["wheel"] = static_cast<double>(event.value.y);
            break;
        case Kind::Text:
            step["type"] = event.text;
            break;
        case Kind::Backspace:
            step["edit"] = "backspace";
            break;
        case Kind::Submit:
            step["edit"] = "submit";
            break;
        case Kind::Window:
            step["window"] =
                Json::array({static_cast<int>(event.value.x), static_cast<int>(event.value.y)});
            break;
        case Kind::Quit:
            step["quit"] = true;
            break;
    }
    return step;
}

// ---- recording ----

/// Times frames by the source clock and keeps each frame's time.
class SessionRecorder::Clock final : public FrameClock {
  public:
    // Holds a reference to the recorder's list, so this clock must not be used once the recorder
    // is gone. `source` must not be null, as it is called unchecked.
    Clock(std::unique_ptr<FrameClock> source, std::vector<double>& times)
        : source_(std::move(source)), times_(times) {}
    double NextFrameSeconds() override {
        const double seconds = source_->NextFrameSeconds();
        times_.push_back(seconds);
        return seconds;
    }
    void Hold() override { source_->Hold(); }

  private:
    std::unique_ptr<FrameClock> source_;
    std::vector<double>& times_;
};

SessionRecorder::SessionRecorder(Runtime& runtime, Json header, std::unique_ptr<FrameClock> clock)
    : runtime_(runtime), header_(std::move(header)) {
    runtime_.SetFrameClock(std::make_unique<Clock>(std::move(clock), frameTimes_));
    runtime_.devices().SetListener(this);
    runtime_.ClassState<RecorderSlot>().recorder = this;
}

SessionRecorder::~SessionRecorder() {
    // This body runs before the members are destroyed, so the runtime is detached while
    // frameTimes_ still exists. The runtime must therefore outlive the recorder.
    runtime_.devices().SetListener(nullptr);
    auto& slot = runtime_.ClassState<RecorderSlot>();
    if (slot.recorder == this) slot.recorder = nullptr;
    // The clock refers to this recorder's frame times: frames after this one run at a fixed step.
    runtime_.SetFrameClock(std::make_unique<FixedFrameClock>());
}

SessionRecorder* SessionRecorder::Of(Runtime& runtime) {
    return runtime.ClassState<RecorderSlot>().recorder;
}

void SessionRecorder::SetFrameClock(Runtime& runtime, std::unique_ptr<FrameClock> clock) {
    if (SessionRecorder* recorder = Of(runtime)) {
        // Wraps the new clock around the same frameTimes_, so a change of clock in mid-run
        // continues the list. A clock given straight to the runtime would leave its frames out of
        // the recording.
        runtime.SetFrameClock(std::make_unique<Clock>(std::move(clock), recorder->frameTimes_));
    } else {
        runtime.SetFrameClock(std::move(clock));
    }
}

void SessionRecorder::OnDeviceEvent(int64_t frame, const DeviceEvent& event) {
    Json step = DeviceEventJson(event);
    step["frame"] = frame;
    steps_.push_back(std::move(step));
}

void SessionRecorder::Answer(uint64_t request, const std::string& call, const Json& outcome) {
    steps_.push_back(Json{{"frame", runtime_.frameCount()},
                          {"answer", request},
                          {"path", call},
                          {"outcome", outcome}});
}

Json SessionRecorder::ToJson() const {
    return Json{{"recording", header_}, {"frameTimes", frameTimes_}, {"steps", steps_}};
}

void SessionRecorder::Save(const std::string& path) const {
    // One step a line: a recording attached to a report reads, and edits, step by step.
    const std::string temporary = path + ".part";
    {
        // Written beside the target and renamed at the end, so a failed write leaves an earlier
        // recording at `path` as it was. Binary mode keeps the line ends the same on Windows.
        std::ofstream out(temporary, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out) throw std::runtime_error(fmt::format("cannot write the recording '{}'", path));
        out << "{\"recording\": " << header_.dump()
            << ",\n\"frameTimes\": " << Json(frameTimes_).dump() << ",\n\"steps\": [";
        for (size_t i = 0; i < steps_.size(); ++i)
            out << (i ? ",\n" : "\n") << steps_[i].dump();
        out << "\n]}\n";
        // Pushes buffered bytes out so that the check below also catches a late failure such as a
        // full disk. The block then closes the stream before the rename, which Windows may refuse
        // for an open file.
        out.flush();
        if (!out) throw std::runtime_error(fmt::format("cannot write the recording '{}'", path));
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        throw std::runtime_error(
            fmt::format("cannot write the recording '{}': {}", path, ec.message()));
    }
}

// ---- replaying the back end's answers ----

RecordedAnswers& RecordedAnswers::Of(Runtime& runtime) {
    return runtime.ClassState<RecordedAnswers>();
}

void RecordedAnswers::Replay(std::map<uint64_t, Answer> answers) {
    answers_ = std::move(answers);
    replaying_ = true;
}

void RecordedAnswers::Sent(uint64_t request, const std::string& call, Deliver deliver) {
    auto found = answers_.find(request);
    if (found == answers_.end()) {
        // The session ended (or the replay left it) before this request was answered: it stays
        // unanswered, as on a network that never replies.
        Log::Warning(
            fmt::format("Replay: request {} ({}) has no answer in the recording", request, call));
        return;
    }
    // A different call only warns: answers are matched by number alone, so this one is still
    // delivered.
    if (found->second.call != call) {
        Log::Warning(fmt::format("Replay: request {} is {}, the recording answered {}", request,
                                 call, found->second.call));
    }
    waiting_.emplace(request, std::move(deliver));
}

void RecordedAnswers::DeliverDue(Runtime& runtime) {
    std::vector<std::pair<size_t, uint64_t>> due;  // order of arrival, request
    for (const auto& [request, deliver] : waiting_) {
        // Sent parks only requests found in answers_, so at() finds them as long as Replay does
        // not swap in a map that lacks them.
        const Answer& answer = answers_.at(request);
        // An answer whose frame has already passed is due too: recorded in frame 95 for a request
        // sent in frame 97, it goes out at the next call.
        if (answer.frame <= runtime.frameCount()) due.emplace_back(answer.order, request);
    }
    // waiting_ is walked by request number, but answers may have arrived in another order. If
    // request 3 has order 1 and request 4 has order 0, sorting puts 4 first.
    std::sort(due.begin(), due.end());
    for (const auto& [order, request] : due) {
        // Extracting takes the callback off the waiting list, so it is posted once, and lets it be
        // moved instead of copied. The outcome is copied into the task, which then no longer
        // depends on answers_.
        auto node = waiting_.extract(request);
        runtime.MainThread().Post([deliver = std::move(node.mapped()),
                                   outcome = answers_.at(request).outcome] { deliver(outcome); });
    }
}

}  // namespace engine
