// Recording a session at the device door and replaying it: the replay reaches the same state in
// every frame, and changing one recorded step changes it.

#include <gtest/gtest.h>

#include "engine/input/Recording.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/scene/StateDump.h"
#include "tests/engine/Recorder.h"

using namespace engine;

namespace {

/// Reads every kind of input each frame into its fields, and draws from the shared random source.
class InputReader : public Component {
  public:
    void Update() override {
        InputState& input = Runtime::Require().input();
        horizontal = input.GetAxis("Horizontal");
        mouseX += input.GetAxis("Mouse X");
        if (input.GetKeyDown(KeyCode::Space)) ++jumps;
        pointer = input.mousePosition();
        for (const Touch& touch : input.touches())
            fingers += fmt::format("{}{}", touch.fingerId, static_cast<int>(touch.phase));
        screenWidth = Screen::width();
        draws += Runtime::Require().random().Range(0, 1000);
    }
    float horizontal = 0.0f, mouseX = 0.0f;
    int jumps = 0, screenWidth = 0, draws = 0;
    Vector2 pointer{0.0f, 0.0f};
    std::string typed;
    std::string fingers;  // each frame's touches: finger id, phase

    static void Describe(TypeBuilder<InputReader>& t) {
        t.Name("Test.InputReader");
        t.Field("horizontal", &InputReader::horizontal);
        t.Field("mouseX", &InputReader::mouseX);
        t.Field("jumps", &InputReader::jumps);
        t.Field("pointer", &InputReader::pointer);
        t.Field("screenWidth", &InputReader::screenWidth);
        t.Field("draws", &InputReader::draws);
        t.Field("typed", &InputReader::typed);
        t.Field("fingers", &InputReader::fingers);
    }
};

/// Stands in for the screen interface: the pointer and typing are written into the reader.
class TypingTarget final : public PointerTarget {
  public:
    void PointerDown(const Vector2& pixels, int pointer) override {
        Note(fmt::format("v{}{}", Finger(pointer), pixels.x));
    }
    void PointerMove(const Vector2& pixels, int pointer) override {
        if (pointer != kMousePointerId) Note(fmt::format("~{}{}", Finger(pointer), pixels.x));
    }
    void PointerUp(const Vector2& pixels, int pointer) override {
        Note(fmt::format("^{}{}", Finger(pointer), pixels.x));
    }
    void PointerCancel(const Vector2& pixels, int pointer) override {
        Note(fmt::format("x{}{}", Finger(pointer), pixels.x));
    }
    bool TakeKey(KeyCode) override { return false; }
    void Wheel(float amount) override { Note(fmt::format("w{}", amount)); }
    void Type(const std::string& utf8) override { Note(utf8); }
    void Backspace() override { Note("<"); }
    void Submit() override { Note("!"); }

  private:
    static std::string Finger(int pointer) {
        return pointer == kMousePointerId ? "" : fmt::format("#{}:", pointer);
    }
    static void Note(const std::string& text) {
        Runtime::Require().FindFirst<InputReader>()->typed += text;
    }
};

/// Frame times as a window's clock gives them: never twice the same.
class JitteryClock final : public FrameClock {
  public:
    double NextFrameSeconds() override { return 1.0 / 60.0 + 0.003 * ((++n_ * 7) % 5); }

  private:
    int n_ = 0;
};

const char* kStage = R"({"name": "Stage", "objects": [
    {"name": "Reader", "components": [{"type": "Test.InputReader"}]}]})";
constexpr int kFrames = 40;

class RecordingTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        TypeRegistry::Global().Register<InputReader>();
        library.AddScene("Stage", kStage);  // for the replays
        runtime->scenes().AddScene("Stage", kStage);
    }

    /// One state a frame: the clock and every object.
    static std::string State(Runtime& r) {
        return fmt::format("{} {} {}", r.frameCount(), r.time(), DumpObjects(r).dump());
    }

    /// Plays the session as a window would, recording it; returns each frame's state.
    std::vector<std::string> PlayAndRecord(Json& recording) {
        Runtime& r = *runtime;
        r.random().Seed(77);
        r.devices().SetPointerTarget(&target_);
        auto recorder = std::make_unique<SessionRecorder>(r, Json{{"scene", "Stage"}, {"seed", 77}},
                                                          std::make_unique<JitteryClock>());
        r.LoadScene("Stage");
        std::vector<std::string> states;
        for (int frame = 0; frame < kFrames; ++frame) {
            DeviceInput& devices = r.devices();  // events between frames, as a window's
            if (frame == 2) devices.WindowSize(1280, 720);
            if (frame == 3) devices.Key(KeyCode::D, true);
            if (frame == 9) devices.Key(KeyCode::D, false);
            if (frame == 5) devices.MouseMotion(12.5f, -3.0f);
            if (frame == 6) devices.MouseMotion(-0.25f, 1.0f);
            if (frame == 7) {
                devices.Key(KeyCode::Space, true);  // a tap within one frame
                devices.Key(KeyCode::Space, false);
            }
            if (frame == 8) devices.PointerDown({640.0f, 360.0f});
            if (frame == 10) devices.PointerUp({641.5f, 358.0f});
            if (frame == 11) devices.Text("ab");
            if (frame == 12) devices.Backspace();
            if (frame == 13) devices.Wheel(-1.0f);
            if (frame == 14) devices.Submit();
            if (frame == 15) r.SetTimeScale(0.0f);  // the clock stands still; frames go on
            if (frame == 16) devices.Text("c");
            if (frame == 17) {
                devices.TouchDown(0, {100.0f, 50.0f});
                devices.TouchDown(1, {300.0f, 60.0f});
            }
            if (frame == 18) devices.TouchMove(0, {120.0f, 50.0f});
            if (frame == 19) {
                devices.TouchUp(1, {300.0f, 60.0f});
                devices.TouchCancel(0, {125.0f, 50.0f});
            }
            if (frame == 20) r.SetTimeScale(1.0f);
            r.Frame();
            states.push_back(State(r));
        }
        recording = recorder->ToJson();
        return states;
    }

    /// Replays a recording headless, as `tarvex run --input` does; returns each frame's state.
    std::vector<std::string> Replay(const Json& recording) {
        auto script = ScriptedInput::FromJson(recording, "session.json");
        Runtime r(library);
        r.random().Seed(script.recording()->header["seed"].get<uint64_t>());
        r.SetFrameClock(std::make_unique<ReplayFrameClock>(script.recording()->frameTimes, 0.5));
        r.devices().SetPointerTarget(&target_);
        r.SetBeforeInput([&] { script.Apply(r, nullptr); });
        r.LoadScene("Stage");
        std::vector<std::string> states;
        for (int frame = 0; frame < kFrames; ++frame) {
            // What the recording set by hand (the time scale) the replay sets by hand too.
            if (frame == 15) r.SetTimeScale(0.0f);
            if (frame == 20) r.SetTimeScale(1.0f);
            r.Frame();
            states.push_back(State(r));
        }
        return states;
    }

    TypingTarget target_;
};

}  // namespace

TEST_F(RecordingTest, AReplayReachesTheRecordedStateInEveryFrame) {
    Json recording;
    const auto played = PlayAndRecord(recording);
    const auto replayed = Replay(recording);
    ASSERT_EQ(played.size(), replayed.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], replayed[i]) << "frame " << i;

    // The session did reach every kind of input (else the comparison proves little).
    auto& reader = *runtime->FindFirst<InputReader>();
    EXPECT_EQ(reader.typed, "v640^641.5ab<w-1!cv#0:100v#1:300~#0:120^#1:300x#0:125");
    // Began, Began; Moved, Stationary; Canceled, Ended.
    EXPECT_EQ(reader.fingers,
              "00"
              "10"
              "01"
              "12"
              "04"
              "13");
    EXPECT_EQ(reader.jumps, 1);
    EXPECT_EQ(reader.screenWidth, 1280);
    EXPECT_FLOAT_EQ(reader.mouseX, (12.5f - 0.25f) * InputState::kMouseSensitivity);
    EXPECT_EQ(recording["frameTimes"].size(), kFrames - 1u);
}

TEST_F(RecordingTest, ChangingOneStepChangesTheReplay) {
    Json recording;
    const auto played = PlayAndRecord(recording);
    // Each change touches one step (or one frame time).
    Json& steps = recording["steps"];
    auto find = [&](const std::string& key, const Json& value) -> size_t {
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].contains(key) && steps[i][key] == value) return i;
        }
        ADD_FAILURE() << "no step with " << key;
        return 0;
    };
    struct Case {
        const char* what;
        size_t step;
        std::function<void(Json&)> change;
    };
    const Case cases[] = {
        {"the frame D goes down", find("key", "D"), [](Json& s) { s["frame"] = 4; }},
        {"the key", find("key", "D"), [](Json& s) { s["key"] = "A"; }},
        {"a mouse movement", find("mouse", Json::array({12.5, -3.0})),
         [](Json& s) { s["mouse"][0] = 12.0; }},
        {"typed text", find("type", "ab"), [](Json& s) { s["type"] = "ax"; }},
        {"a frame time", 0, {}},
    };
    for (const Case& c : cases) {
        Json changed = recording;
        if (c.change) {
            c.change(changed["steps"][c.step]);
        } else {
            changed["frameTimes"][4] = 0.1;
        }
        EXPECT_NE(Replay(changed), played) << c.what;
    }
}

TEST_F(RecordingTest, RecordedAnswersReachTheGameInTheirRecordedFrames) {
    // Three requests; the recording answered them in frames 4, 4 (the second first) and 9.
    const Json recording = Json::parse(R"({"recording": {}, "frameTimes": [], "steps": [
        {"frame": 4, "answer": 1, "path": "/Client/B", "outcome": {"status": 200, "body": "b"}},
        {"frame": 4, "answer": 0, "path": "/Client/A", "outcome": {"status": 200, "body": "a"}},
        {"frame": 9, "answer": 2, "path": "/Client/C", "outcome": {"status": 200, "body": "c"}}]})");
    auto script = ScriptedInput::FromJson(recording, "session.json");
    Runtime& r = *runtime;
    RecordedAnswers& answers = RecordedAnswers::Of(r);
    answers.Replay(script.answers());
    r.SetBeforeInput([&] { script.Apply(r, nullptr); });
    std::vector<std::string> arrived;
    auto send = [&](uint64_t request, const std::string& call) {
        answers.Sent(request, call, [&, call](const Json& outcome) {
            arrived.push_back(
                fmt::format("{} {} {}", r.frameCount(), call, outcome["body"].get<std::string>()));
        });
    };
    for (int frame = 0; frame < 12; ++frame) {
        if (frame == 1) send(0, "/Client/A");
        if (frame == 2) send(1, "/Client/B");
        if (frame == 10) send(2, "/Client/C");  // sent late: answered at once
        r.Frame();
    }
    EXPECT_EQ(arrived,
              (std::vector<std::string>{"4 /Client/B b", "4 /Client/A a", "10 /Client/C c"}));
}
