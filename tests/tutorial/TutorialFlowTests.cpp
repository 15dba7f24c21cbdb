// The tutorial's per-frame tests and its goal trigger, on a small scene of their own: the joystick
// test, the fight test and the ability step it schedules, the closing request, WalkCommand, a
// scene that brings too little, and ApplyDamageX by layer.

#include <gmock/gmock.h>

#include "app/Types.h"
#include "characters/ApplyDamageX.h"
#include "engine/input/ScriptedInput.h"
#include "engine/media/AudioSource.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "packages/character/AIShooter.h"
#include "tests/engine/Recorder.h"
#include "tutorial/TutorialManager.h"

namespace {

using engine::Json;
using engine::LogLevel;

constexpr double kFrame = 0.01;

class TutorialFlow : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        tarvex::RegisterAllTypes();
        RuntimeTest::SetUp();
        SetFrameTime(kFrame);
    }

    /// The tutorial with `clips` clips (clip n lasts n + 1 seconds, clip 8 and 6 long enough to
    /// keep their next step away) and AI shooters of the given health; `extra` adds objects.
    void LoadTutorial(std::vector<float> shooterHealth, int clips = 16,
                      Json extra = Json::array()) {
        // A new run for each: the cases of a table share nothing, the log included.
        runtime = std::make_unique<engine::Runtime>(library);
        SetFrameTime(kFrame);
        Json clipList = Json::array();
        for (int i = 0; i < clips; ++i) {
            const float length = (i == 6 || i == 8) ? 100.0f : static_cast<float>(i + 1);
            clipList.push_back({{"clip", "Line" + std::to_string(i)}, {"length", length}});
        }
        Json shooters = Json::array();
        for (size_t i = 0; i < shooterHealth.size(); ++i) {
            shooters.push_back({{"name", "Shooter " + std::to_string(i)},
                                {"layer", 10},
                                {"position", {10.0 * static_cast<double>(i), 0, 50}},
                                {"components",
                                 {{{"type", "CharacterController"}},
                                  {{"type", "AIShooter"},
                                   {"currentHealth", shooterHealth[i]},
                                   {"sightRange", 0}}}}});
        }
        auto ref = [](const std::string& path) { return Json{{"ref", path}}; };
        Json objects = {
            {{"name", "Voice"},
             {"components", {{{"type", "AudioSource"}, {"playOnAwake", false}}}}},
            {{"name", "Stick"}, {"components", {{{"type", "Joystick"}}}}},
            {{"name", "Groups"},
             {"children",
              {{{"name", "G0"}, {"components", {{{"type", "CanvasGroup"}}}}},
               {{"name", "G1"}, {"components", {{{"type", "CanvasGroup"}}}}},
               {{"name", "G2"}, {"components", {{{"type", "CanvasGroup"}}}}}}}},
            {{"name", "Panel"},
             {"components", {{{"type", "CanvasGroup"}, {"alpha", 0}}}},
             {"children", {{{"name", "Line"}, {"components", {{{"type", "Text"}}}}}}}},
            {{"name", "Slide"}},
            {{"name", "Crouch"}},
            {{"name", "Jump"}},
            {{"name", "Fire"}},
            {{"name", "Run"}},
            {{"name", "Continue"}, {"active", false}},
            {{"name", "Weapon"}, {"active", false}},
            {{"name", "Exit"}, {"active", false}},
            {{"name", "PostPro"}},
            {{"name", "Pulse"}, {"components", {{{"type", "Animator"}, {"enabled", false}}}}},
            {{"name", "EnemySpawn"}, {"position", {0, 0, 80}}},
            {{"name", "Shooters"}, {"children", shooters}},
            {{"name", "Tutorial"},
             {"components",
              {{{"type", "TutorialManager"},
                {"allHideableCanvas", {ref("Groups/G0"), ref("Groups/G1"), ref("Groups/G2")}},
                {"myCanvas", ref("Panel")},
                {"allclips", clipList},
                {"source", ref("Voice")},
                {"subtitle", ref("Panel/Line")},
                {"slidebutton", ref("Slide")},
                {"couchbutto", ref("Crouch")},
                {"jumpbutton", ref("Jump")},
                {"combatbutton", ref("Fire")},
                {"runbtton", ref("Run")},
                {"joystick", ref("Stick")},
                {"btn", ref("Continue")},
                {"weapon", ref("Weapon")},
                {"enemySpawn", {{"template", "TutorialEnemy"}}},
                {"enemySpawnPos", ref("EnemySpawn")},
                {"ability", ref("Pulse")},
                {"exitbutton", ref("Exit")},
                {"postPro", ref("PostPro")}}}}}};
        for (const Json& o : extra)
            objects.push_back(o);
        Load("Tutorial", Json{{"name", "Tutorial"}, {"objects", objects}}.dump());
    }

    TutorialManager& Tutorial() { return *Object("Tutorial").GetComponent<TutorialManager>(); }
    /// A field as dumps show it (the private working fields too).
    Json Field(const char* name) { return Tutorial().Type()->FindField(name)->write(&Tutorial()); }
    engine::Text& Line() { return *Object("Panel/Line").GetComponent<engine::Text>(); }
    engine::AudioSource& Voice() { return *Object("Voice").GetComponent<engine::AudioSource>(); }
    void Stick(float x) {
        auto script = engine::ScriptedInput::FromJson(
            Json::parse(R"([{"at": 0, "joystick": "Stick", "x": )" + std::to_string(x) +
                        R"(, "y": 0, "held": true}])"),
            "test");
        script.Apply(*runtime, nullptr);
    }
    void RunFor(double seconds) {
        const double end = runtime->time() + seconds;
        while (runtime->time() < end - 1e-9)
            runtime->Frame();
    }
    int Clones(const std::string& name) {
        int n = 0;
        for (engine::SceneObject* root : runtime->RootObjects())
            n += root->name() == name ? 1 : 0;
        return n;
    }
    std::string AllLog() {
        std::string text;
        for (const auto& e : runtime->log().Entries())
            text += std::string(engine::LevelName(e.level)) + ": " + e.message + "\n";
        return text;
    }
};

TEST_F(TutorialFlow, TheStickCountsOnlyBeyondHalfRightAndOnlyOnceAfterTDM) {
    struct Case {
        const char* label;
        bool afterTdm;
        float x;
        bool slides;
    } cases[] = {
        {"pushed before TDM", false, 0.8f, false},
        {"exactly half right", true, 0.5f, false},
        {"pushed left", true, -0.9f, false},
        {"just beyond half", true, 0.51f, true},
    };
    // DoSlidesRun is the one step that shows the run button, which TDM hides.
    auto slid = [&] { return Object("Run").activeSelf(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoadTutorial({100, 100, 100});
        Object("Run").SetActive(false);
        if (c.afterTdm) Tutorial().TDM();
        Stick(c.x);
        runtime->Frame();
        const double pushed = runtime->time();
        EXPECT_EQ(Field("stepMovement"), c.afterTdm && !c.slides);
        // Held on: DoSlidesRun two seconds after the first frame, and no second one.
        while (runtime->time() < pushed + 3.0 && !slid())
            runtime->Frame();
        EXPECT_EQ(slid(), c.slides);
        if (!c.slides) continue;
        EXPECT_NEAR(runtime->time(), pushed + 2.0, kFrame + 1e-4);
        EXPECT_EQ(Line().text(), "Do Slided Run");
        Object("Run").SetActive(false);
        RunFor(3.0);
        EXPECT_FALSE(slid());
        Tutorial().TDM();  // a new TDM opens the test again
        RunFor(2.0 + kFrame);
        EXPECT_TRUE(slid());
    }
}

TEST_F(TutorialFlow, TheFightTestNeedsTheFirstThreeBelowOneReadInOrder) {
    struct Case {
        const char* label;
        std::vector<float> health;
        bool fires;
    } cases[] = {
        {"all three below one", {0.99f, 0.99f, 0.0f}, true},
        {"one at exactly one", {0.0f, 1.0f, 0.0f}, false},
        {"the third standing", {0.0f, 0.0f, 50.0f}, false},
        {"a fourth standing does not count", {0.0f, 0.0f, 0.0f, 80.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoadTutorial(c.health);
        // It fires from the first frame, before any enemy step: a second later, the ability step.
        RunFor(1.0 + kFrame);
        EXPECT_EQ(Tutorial().stopSearchingplayer, c.fires);
        EXPECT_EQ(Line().text() == "Use your ability", c.fires);
        EXPECT_EQ(Clones("TutorialEnemy"), c.fires ? 1 : 0);
        if (c.fires) {
            EXPECT_FALSE(Object("Shooters/Shooter 0").activeSelf());
        }
    }

    // Read in order, stopping at the first not beaten: a shooter gone from the list behind one
    // that stands is never read; behind a beaten one it is, and that is the scene's error.
    for (float first : {50.0f, 0.0f}) {
        SCOPED_TRACE(first);
        LoadTutorial({first, 0.0f, 0.0f});
        engine::Destroy(&Object("Shooters/Shooter 1"));
        runtime->Frame();
        const size_t before = runtime->log().Count(LogLevel::Error);
        runtime->Frame();
        EXPECT_EQ(runtime->log().Count(LogLevel::Error) > before, first < 1.0f) << AllLog();
    }
}

TEST_F(TutorialFlow, TheAbilityStepRunsEveryFrameOfItsSecondButMakesOneEnemy) {
    LoadTutorial({0, 0, 0});
    RunFor(1.0 + kFrame);
    ASSERT_EQ(Line().text(), "Use your ability");
    // Each run starts clip 8 again, so half a second on the line has only just begun.
    RunFor(0.5);
    EXPECT_EQ(Voice().playingClip().name, "Line8");
    EXPECT_LT(Voice().time(), 2 * kFrame);
    RunFor(1.0);
    EXPECT_EQ(Clones("TutorialEnemy"), 1);
    EXPECT_EQ(Field("count"), 1);
    // The runs have stopped: the line plays on.
    RunFor(0.5);
    EXPECT_GT(Voice().time(), 0.4f);
}

TEST_F(TutorialFlow, EachClosingRequestGivesOneCongratulationsWithItsOwnExit) {
    LoadTutorial({100, 100, 100});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Object("Exit").SetActive(false);
        Tutorial().congratulations = true;
        runtime->Frame();
        EXPECT_FALSE(Tutorial().congratulations);  // taken up by the frame
        const double raised = runtime->time();
        RunFor(1.0);
        EXPECT_EQ(Voice().playingClip().name, "Line2") << AllLog();
        EXPECT_NEAR(runtime->time(), raised + 1.0, kFrame + 1e-4);
        EXPECT_EQ(Object("Panel").GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
        // Clip 2 lasts 3 s: the exit a second after it.
        RunFor(3.0 + 1.0 + kFrame);
        EXPECT_TRUE(Object("Exit").activeSelf());
    }
}

TEST_F(TutorialFlow, WalkCommandLeavesGroupTwoInvisibleButCatchingTouches) {
    LoadTutorial({100, 100, 100});
    RunFor(1.0 + kFrame);  // PlayFirst hid every group
    Tutorial().WalkCommand();
    auto& g2 = *Object("Groups/G2").GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(g2.alpha, 0.0f);
    EXPECT_TRUE(engine::CanvasGroup::ReceivesTouches(Object("Groups/G2")));
    EXPECT_FALSE(engine::CanvasGroup::ReceivesTouches(Object("Groups/G1")));
}

TEST_F(TutorialFlow, AShortSceneIsSaidOnceAtStartAndNeverReadPast) {
    // Two clips, two AI shooters both down, and no graphics selector.
    LoadTutorial({0, 0}, 2);
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 3u) << AllLog();
    EXPECT_TRUE(LogHas(LogLevel::Error, "allclips holds 2 clips"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "2 AI shooters on active objects"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "no SettingManagerTemporary"));
    EXPECT_FALSE(Object("PostPro").activeSelf());
    // The lines the list lacks are silent and last no time: the button right after PlaySec.
    RunFor(3.8 + kFrame);
    EXPECT_EQ(Line().text().substr(0, 19), "This is your chance");
    EXPECT_FALSE(Voice().isPlaying());
    EXPECT_TRUE(Object("Continue").activeSelf());
    // With fewer than three, the fight test never fires.
    RunFor(2.0);
    EXPECT_FALSE(Tutorial().stopSearchingplayer);
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 3u) << AllLog();
}

TEST_F(TutorialFlow, TheGoalTakesLayerNineOnly) {
    for (int layer : {8, 9, 10}) {
        SCOPED_TRACE(layer);
        // A ball that starts inside the goal's volume enters it in the first physics step.
        Json goal = {{"name", "Goal"},
                     {"components",
                      {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}},
                       {{"type", "ApplyDamageX"}}}}};
        Json ball = {{"name", "Ball"},
                     {"layer", layer},
                     {"components",
                      {{{"type", "SphereCollider"}, {"radius", 0.3}},
                       {{"type", "RigidBody"}, {"useGravity", false}}}}};
        LoadTutorial({100, 100, 100}, 16, {goal, ball});
        RunFor(0.1);
        const bool goalLayer = layer == 9;
        EXPECT_EQ(Object("Ball").activeSelf(), !goalLayer);
        EXPECT_EQ(LogHas(LogLevel::Info, "APPLY DAMAGE"), goalLayer);
        // The request is taken up by the tutorial's next frame: a second later, the closing line.
        RunFor(1.0);
        EXPECT_EQ(Voice().playingClip().name == "Line2", goalLayer);
    }
}

TEST_F(TutorialFlow, WithoutATutorialTheGoalIsASceneErrorAndTheObjectStays) {
    Load("Goal", Json{{"name", "Goal"},
                      {"objects",
                       {{{"name", "Goal"},
                         {"components",
                          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}},
                           {{"type", "ApplyDamageX"}}}}},
                        {{"name", "Ball"},
                         {"layer", 9},
                         {"components",
                          {{{"type", "SphereCollider"}, {"radius", 0.3}},
                           {{"type", "RigidBody"}, {"useGravity", false}}}}}}}}
                     .dump());
    RunFor(0.1);
    EXPECT_TRUE(Object("Ball").activeSelf());
    EXPECT_FALSE(LogHas(LogLevel::Info, "APPLY DAMAGE"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "ApplyDamageX")) << AllLog();
}

TEST(TutorialSceneCheck, TooFewClipsOrAIShootersAreTheScenesProblems) {
    tarvex::RegisterAllTypes();
    engine::SceneLibrary library("scenes");
    // One clip, one AI shooter on an active object (the inactive one is not gathered).
    library.AddScene("Short", R"({"name": "Short", "objects": [
        {"name": "Tutorial", "components": [
            {"type": "TutorialManager", "allclips": [{"clip": "A", "length": 1}]}]},
        {"name": "Shooter", "components": [{"type": "AIShooter"}]},
        {"name": "Off", "active": false, "children": [
            {"name": "Shooter", "components": [{"type": "AIShooter"}]}]}]})");
    auto problems = engine::SceneLoader::Check(library, "Short", false);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].jsonPath, "objects[0].components[0]");
    EXPECT_THAT(problems[0].message, testing::HasSubstr("allclips holds 1 clips"));
    EXPECT_THAT(problems[1].message, testing::HasSubstr("1 AI shooters on active objects"));
    // The project's own tutorial brings enough.
    EXPECT_TRUE(engine::SceneLoader::Check(library, "tutorial", false).empty());
}

}  // namespace
