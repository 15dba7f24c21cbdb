// What outside input (scene data, scripted calls and set steps) may do to a component before or
// while it runs: the login screens' handlers reached before the screens have woken act through
// the run's login service; working fields cannot be set; cues given anew are followed.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "FrontendFixture.h"
#include "engine/input/ScriptedInput.h"
#include "engine/media/TimedEvents.h"
#include "engine/scene/SceneLoader.h"
#include "frontend/LoggedInWindowView.h"
#include "frontend/LoginWindowView.h"

namespace frontend_testing {
namespace {

using engine::LogLevel;

// Holds a scene whose login components stay asleep, so a test can call their handlers with no
// Awake or Start behind them.
class EarlyCallTest : public SceneTest {
  protected:
    // ConfirmPassword refers to the same input as Password, so the two entries match when the
    // register handler compares them. RegisterPanel and Next likewise share the Remember object.
    void SetUp() override {
        SceneTest::SetUp();
        // The process id keeps test processes running side by side apart. A second test in the
        // same process gets the same path, hence the removal before use.
        dataDir = fs::temp_directory_path() / ("tarvex-early-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        engine::SetDataDir(*runtime, dataDir);
        playfab::ConfigureConnection(*runtime, tarvex::Connection("embedded", "TARVEX"));
        // The screens sit on an object that is not active: neither has woken or started.
        Load("Early", R"({"name": "Early", "objects": [
            {"name": "Bar", "components": [{"type": "Slider"}, {"type": "ProgressBar",
                "slider": {"ref": "Bar"}, "label": {"ref": "Bar/Label"}}],
             "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
            {"name": "Screen", "active": false, "components": [
                {"type": "LoginWindowView", "Username": {"ref": "Screen/Email"},
                 "Password": {"ref": "Screen/Password"},
                 "ConfirmPassword": {"ref": "Screen/Password"}, "ProgressBar": {"ref": "Bar"},
                 "RegisterPanel": {"ref": "Screen/Remember"}, "Next": {"ref": "Screen/Remember"}},
                {"type": "LoggedInWindowView", "RememberMe": {"ref": "Screen/Remember"}}],
             "children": [
                {"name": "Email", "components": [{"type": "InputField", "text": "a@b.cd"}]},
                {"name": "Password", "components": [{"type": "InputField", "text": "secret-1"}]},
                {"name": "Remember", "components": [{"type": "Toggle"}]}]}]})");
    }
    void TearDown() override {
        // The directory goes last, so that anything written during the base teardown is removed
        // with it.
        SceneTest::TearDown();
        fs::remove_all(dataDir);
    }
    fs::path dataDir;
};

// The handlers run in table order on the same two components, and only the state after the last
// one is checked. The registration type set along the way must therefore survive the cancel click.
TEST_F(EarlyCallTest, HandlersBeforeAwakeActThroughTheRunsLoginService) {
    auto& login = *Object("Screen").GetComponent<LoginWindowView>();
    auto& loggedIn = *Object("Screen").GetComponent<LoggedInWindowView>();
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"OnRememberMeChanged", [&] { loggedIn.OnRememberMeChanged(true); }},
        {"OnPlayAsGuestClicked", [&] { login.OnPlayAsGuestClicked(); }},
        {"OnLoginClicked", [&] { login.OnLoginClicked(); }},
        {"OnRegisterButtonClicked", [&] { login.OnRegisterButtonClicked(); }},
        {"OnCancelRegisterButtonClicked", [&] { login.OnCancelRegisterButtonClicked(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        runtime->Guard(&login, name, call);
        Frames(1);
    }
    EXPECT_TRUE(AuthService::Instance().RememberMe()) << "stored through the service";
    EXPECT_EQ(AuthService::Instance().AuthType(), LoginMethod::RegisterPlayFabAccount);
    // The message lambda is called on the spot, but gtest evaluates it only when the check fails.
    EXPECT_EQ(Count(LogLevel::Error), 0u) << [&] {
        std::string all;
        for (const auto& e : runtime->log().Entries())
            all += e.message + "\n";
        return all;
    }();
}

// Tries each read-only field both ways: as scene data, which must yield a problem, and as a
// scripted step, which must throw while being read, before any frame runs.
TEST(WorkingFieldTest, NoWorkingFieldOfAnyTypeCanBeSetByTheSceneOrAScript) {
    tarvex::RegisterAllTypes();
    engine::SceneLibrary library;
    int working = 0;
    for (const engine::TypeInfo* type : engine::TypeRegistry::Global().All()) {
        if (!type->create) continue;
        for (const engine::FieldInfo& field : type->fields) {
            if (!field.readOnly) continue;
            ++working;
            SCOPED_TRACE(type->name + "." + field.name);
            // The extra braces make one-element arrays: a list of string-led pairs becomes a JSON
            // object, and a list around it an array.
            engine::Json scene = {
                {"objects",
                 {{{"name", "A"}, {"components", {{{"type", type->name}, {field.name, 0}}}}}}}};
            // The scene name is reused on each pass, so the check must read the newest one: the
            // expected text names the current field.
            library.AddScene("Bad", scene.dump());
            auto problems = engine::SceneLoader::Check(library, "Bad", false);
            // Must stop here on an empty list, since front() on it would be undefined.
            ASSERT_FALSE(problems.empty());
            EXPECT_THAT(
                problems.front().ToString(),
                ::testing::HasSubstr("components[0]." + field.name + ": '" + field.name + "'"));
            engine::Json step = {{{"at", 0},
                                  {"set", "A"},
                                  {"component", type->name},
                                  {"field", field.name},
                                  {"value", 0}}};
            EXPECT_THROW(engine::ScriptedInput::FromJson(step, "s.json"), engine::LoadError);
        }
    }
    // Without this count the loops would pass having checked nothing if no field were registered
    // read-only.
    EXPECT_GE(working, 8) << "the game's working fields are registered as such";
}

class CuesGivenAnew : public SceneTest {};

TEST_F(CuesGivenAnew, TheOrderFollowsTheNewCuesAndTheCountDoneStays) {
    // Two cues, one done; then, by scripted `set` steps, three new ones while it runs (the first
    // is taken as done, the other two come due), and then none at all.
    SetFrameTime(0.25);
    // Doubled braces come out of fmt as single ones; the lone pair takes the word. Each cue made
    // here is due at time 0.
    auto say = [](const char* word) {
        return fmt::format(
            R"({{"time": 0, "onCue": [{{"ref": "A", "component": "Test.Probe", "method": "Say",
                "arg": "{}"}}]}})",
            word);
    };
    Load("Cues", R"({"name": "Cues", "objects": [{"name": "A", "components": [
        {"type": "Test.Probe"}, {"type": "TimedEvents", "cues": [)" +
                     say("a") + R"(, {"time": 5}]}]}]})");
    auto& timed = *Object("A").GetComponent<engine::TimedEvents>();
    ASSERT_EQ(timed.CuesDone(), 1);
    // Drops the events so far, "A.Say a" among them, leaving only what the new cues raise.
    Take();
    auto script = engine::ScriptedInput::FromJson(
        engine::Json::parse(
            R"([{"at": 0.25, "set": "A", "component": "TimedEvents", "field": "cues",
            "value": [)" +
            say("x") + "," + say("y") + "," + say("z") + R"(]},
            {"at": 0.75, "set": "A", "component": "TimedEvents", "field": "cues", "value": []}])"),
        "s.json");
    // The lambda refers to the local script, which must outlive the frames run below.
    runtime->SetBeforeInput([&] { script.Apply(*runtime, nullptr); });
    Frames(1);
    std::vector<std::string> said;
    for (const std::string& event : Take())
        if (event.starts_with("A.Say")) said.push_back(event);
    // With one cue already done, x is passed over and y and z are raised, making the count 1 + 2 =
    // 3. Both are due at time 0, so their order is left open.
    EXPECT_THAT(said, ::testing::UnorderedElementsAre("A.Say y", "A.Say z"));
    EXPECT_EQ(timed.CuesDone(), 3);
    // Two more frames of 0.25 s bring the clock to 0.75, when the empty list arrives and the count
    // falls from 3 to 0.
    Frames(2);
    EXPECT_EQ(timed.CuesDone(), 0);
    EXPECT_EQ(Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace frontend_testing
