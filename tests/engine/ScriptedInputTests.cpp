// Scripted input: the steps that load scenes, change the time scale, switch objects, components,
// animator parameters and material keywords, and hand an axis back to the keys; and the
// problems a script is refused for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
#include "engine/media/Animator.h"
#include "engine/media/Material.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::HasSubstr;

namespace {

// Runs scripts of timed steps against a small scene and checks their effect frame by frame, then
// checks which steps are refused when a script is parsed. A script is a JSON array that
// ScriptedInput::FromJson turns into steps or rejects with a LoadError. The runtime calls Apply
// before it reads input in a frame, and steps act once their time has come. The animator below can
// reach Set only through Hide, so the order of the bool and the trigger matters.
const char* kHero = R"({"name": "Stage", "objects": [
    {"name": "Hero", "components": [
        {"type": "Test.Probe"},
        {"type": "Animator",
         "parameters": [{"name": "isHide", "type": "Bool"}, {"name": "playSet", "type": "Trigger"}],
         "states": [{"name": "Idle"}, {"name": "Hide"}, {"name": "Set"}],
         "transitions": [{"from": "Idle", "to": "Hide", "parameter": "isHide", "value": true},
                         {"from": "Hide", "to": "Set", "parameter": "playSet"}]}]},
    {"name": "Lamp", "components": [{"type": "Test.Probe"}]}]})";

class ScriptedInputTest : public testing_support::RuntimeTest {
  protected:
    // Call this before Load, so that the steps at time 0 take part in the first frame. The hook
    // looks at script_ when it runs, so it must hold a script whenever a frame runs.
    void Script(const std::string& json) {
        script_ = ScriptedInput::FromJson(Json::parse(json), "script.json");
        runtime->SetBeforeInput([this] { script_->Apply(*runtime, nullptr); });
    }
    std::optional<ScriptedInput> script_;
};

}  // namespace

TEST_F(ScriptedInputTest, StepsReachObjectsComponentsAnimatorsMaterialsAxesAndScenes) {
    // Makes a frame as long as the spacing of the steps, so each frame below reaches the next step
    // time.
    SetFrameTime(0.1);
    runtime->scenes().AddScene("Stage", kHero);
    runtime->scenes().AddScene("Next", R"({"name": "Next", "objects": [{"name": "Other"}]})");
    // Switched on beforehand, or finding it off later would prove nothing about the step.
    Material::Named(*runtime, "Glow").EnableKeyword("_EMISSION");
    Script(R"([
        {"at": 0, "axis": "Horizontal", "value": 0.5},
        {"at": 0.1, "active": "Lamp", "value": false},
        {"at": 0.1, "enable": "Hero", "component": "Test.Probe", "value": false},
        {"at": 0.2, "animator": "Hero", "bool": "isHide", "value": true},
        {"at": 0.3, "animator": "Hero", "trigger": "playSet"},
        {"at": 0.3, "material": "Glow", "keyword": "_EMISSION", "value": false},
        {"at": 0.4, "axis": "Horizontal", "release": true},
        {"at": 0.5, "load": "Next"},
        {"at": 0.6, "timeScale": 0},
        {"at": 0.6, "active": "Nowhere", "value": true}])");
    runtime->input().SetKey(KeyCode::D, true);  // the keys push the axis to 1 meanwhile
    Load("Stage", kHero);
    // Both references belong to the Stage scene, so they are used only up to the frame that
    // replaces it with Next.
    auto& animator = *Object("Hero").GetComponent<Animator>();
    auto& probe = *Object("Hero").GetComponent<testing_support::Probe>();

    EXPECT_EQ(runtime->input().GetAxis("Horizontal"), 0.5f);  // t = 0
    Frames(1);                                                // t = 0.1
    EXPECT_FALSE(Object("Lamp").activeSelf());
    EXPECT_FALSE(probe.enabled());
    EXPECT_EQ(runtime->input().GetAxis("Horizontal"), 0.5f);  // the keys are masked
    Frames(1);                                                // t = 0.2
    // The bool set in this frame already moves the animator from Idle to Hide. The trigger follows
    // a frame later, when Hide is the current state and its transition to Set can answer.
    EXPECT_EQ(animator.currentState(), "Hide");
    Frames(1);  // t = 0.3
    EXPECT_EQ(animator.currentState(), "Set");
    EXPECT_FALSE(Material::Named(*runtime, "Glow").IsKeywordEnabled("_EMISSION"));
    Frames(1);                                                // t = 0.4
    EXPECT_EQ(runtime->input().GetAxis("Horizontal"), 1.0f);  // the keys again
    Frames(1);                                                // t = 0.5: asked for
    EXPECT_EQ(runtime->sceneName(), "Stage");
    Frames(1);  // t = 0.6: loaded at the start of this frame
    EXPECT_EQ(runtime->sceneName(), "Next");
    Frames(3);
    // The frame that applies the scale of 0 already stands at 0.6, and the three after it add 3 x
    // 0.1 x 0 = 0. At normal speed the time would be 0.9.
    EXPECT_NEAR(runtime->time(), 0.6, 1e-6);  // the clock stands still from the next frame
    EXPECT_EQ(runtime->timeScale(), 0.0f);
    // Counting from 0, [9] is the tenth and last step. Its path is looked up only when the step
    // runs, so the script parses, and a missing object is logged without ending the run.
    EXPECT_TRUE(LogHas(LogLevel::Error, "script.json step [9]: no object at 'Nowhere'"));
}

TEST_F(ScriptedInputTest, BadStepsAreRefusedWithTheirPlace) {
    struct Case {
        const char* step;
        const char* message;
    };
    // The messages are parts of the error's text, and a few rows leave out the place. Finger 10 is
    // the first id past the range 0 to 9, and the row with both "load" and "quit" has two valid
    // actions that may not share a step.
    const Case cases[] = {
        {R"({"at": 0, "axis": "Horizontal", "value": 1, "release": true})",
         "[0].release: an axis step either sets a value or releases the axis"},
        {R"({"at": 0, "axis": "Horizontal", "release": "yes"})",
         "[0].release: expected \"release\" as true or false"},
        {R"({"at": 0, "timeScale": -1})", "[0].timeScale: the time scale is 0..100"},
        {R"({"at": 0, "load": ""})", "[0].load: expected a scene name"},
        {R"({"at": 0, "active": "A", "value": 1})", "[0].value: expected \"value\" as true"},
        {R"({"at": 0, "enable": "A", "component": "Nope"})", "[0].component: unknown type 'Nope'"},
        {R"({"at": 0, "animator": "A"})", "an animator step sets one \"bool\" or one \"trigger\""},
        {R"({"at": 0, "animator": "A", "bool": "x", "trigger": "y"})", "an animator step sets one"},
        {R"({"at": 0, "animator": "A", "bool": "x"})", "[0].value: a bool needs \"value\""},
        {R"({"at": 0, "material": "Glow", "value": false})",
         "[0].keyword: expected \"keyword\" as a string"},
        {R"({"at": 0, "load": "A", "quit": true})", "a step does one thing"},
        {R"({"at": 0, "touch": "down", "x": 1})", "[0].finger: expected \"finger\", a finger id"},
        {R"({"at": 0, "touch": "down", "finger": 10})", "a finger id (0 to 9)"},
        {R"({"at": 0, "touch": "tap", "finger": 0})",
         "[0].touch: expected \"down\", \"move\", \"up\" or \"cancel\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        try {
            // The brackets make the step a script of one, which is why the places in the table
            // start with [0].
            ScriptedInput::FromJson(Json::parse(std::string("[") + c.step + "]"), "s.json");
            // Reached only if nothing was thrown. It records a failure without stopping, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("s.json: "));
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}
