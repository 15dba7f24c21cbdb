// The tutorial as a new player meets it: from the menu's Tutorial button through every step, at
// the times the spoken lines give, to "LastScene"; and the match after it.

#include <gtest/gtest.h>

#include "TutorialFixture.h"
#include "characters/TarvexActionMode.h"
#include "engine/media/Animator.h"
#include "packages/character/AIShooter.h"
#include "packages/character/GenericAnimationAction.h"
#include "zone/Zone.h"

namespace tutorial_testing {
namespace {

using engine::LogLevel;

class TutorialRoad : public TutorialRun {
  protected:
    /// Runs to the first frame after which `reached` holds, and expects it `delay` seconds after
    /// `since` (the frame that scheduled the step), within a frame; returns that frame's time.
    double Step(const char* name, double since, double delay,
                const std::function<bool()>& reached) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(RunUntil(reached, since + delay + 1.0 - Now())) << AllLog();
        EXPECT_GE(Now(), since + delay - 1e-4);
        EXPECT_LE(Now(), since + delay + kFrame + 1e-4);
        return Now();
    }
    /// A key pressed for one frame.
    void Press(const char* key) {
        Do({{"key", key}, {"down", true}});
        runtime->Frame();
        Do({{"key", key}, {"down", false}});
    }
    engine::SceneObject& Character() { return Tutorial().tarvexAction->gameObject(); }
    int Clones(const std::string& name) {
        int n = 0;
        for (engine::SceneObject* root : runtime->RootObjects())
            n += root->name() == name ? 1 : 0;
        return n;
    }
};

TEST_F(TutorialRoad, FromTheMenusButtonThroughEveryStepToLastScene) {
    Start("SchoolSceneMenu");
    Click("MenuCanvas/Graphics/HighButton");
    Click("MenuCanvas/Characters/MariaButton");
    Click("MenuCanvas/TutorialButton");
    ASSERT_TRUE(RunUntil([&] { return runtime->sceneName() == "tutorial"; }, 1.0));
    const double start = Now();  // the load's frame, in which the tutorial started

    // The menu's character, in tutorial mode and without zone health; the selector's high setting.
    ASSERT_TRUE(Tutorial().tarvexAction);
    EXPECT_EQ(Character().name(), "Maria");
    EXPECT_TRUE(Get<TarvexActionMode>("Maria").isTuto);
    EXPECT_TRUE(Shown("PostProcessing"));
    EXPECT_EQ(Tutorial().controlAIShooter.size(), 3u);
    EXPECT_TRUE(Shown("Enemies/Enemy 1"));
    EXPECT_EQ(Panel().alpha, 0.0f);

    // The introduction: the HUD hidden, two lines, then the continue button.
    const double first = Step("PlayFirst", start, 1.0, [&] { return !Subtitle().empty(); });
    EXPECT_EQ(Subtitle(), "Welcome to Tarvex!");
    EXPECT_EQ(Playing(), Clip(10));
    EXPECT_EQ(Hud(), "0- 0- 0-");
    EXPECT_EQ(Panel().alpha, 1.0f);
    Step("DeactiveObj", start, 2.0, [&] { return !Shown("Enemies/Enemy 1"); });
    EXPECT_FALSE(Shown("Enemies/Enemy 2") || Shown("Enemies/Enemy 3"));
    const double second = Step("PlaySec", first, 2.8, [&] { return Playing() == Clip(7); });
    EXPECT_EQ(Subtitle(),
              "This is your chance to show your's tactical and fighting skills ,but "
              "first you will have to learn");
    EXPECT_EQ(Hud(), "0- 0- 0-");
    EXPECT_NEAR(Length(7), 5.82, 0.01);  // the spoken line's own length, read from its file
    Step("ButtonOn", second, Length(7), [&] { return Shown("Canvas/Continue"); });

    // Continue: play begins; the stick is the only control.
    Click("Canvas/Continue");
    EXPECT_EQ(Hud(), "1b 1b 1b");
    EXPECT_EQ(Panel().alpha, 0.0f);
    EXPECT_FALSE(Panel().interactable);
    EXPECT_FALSE(Panel().blocksRaycasts);
    EXPECT_FALSE(Shown("Canvas/Continue"));
    EXPECT_EQ(Playing(), Clip(15));
    EXPECT_EQ(Buttons(), "-----");

    // The stick pushed right: the slide-and-run lesson two seconds later.
    Do({{"joystick", "Canvas/MoveJoystick"}, {"x", 0.8}, {"y", 0}, {"held", true}});
    runtime->Frame();
    const double pushed = Now();
    RunFor(0.3);
    Do({{"joystick", "Canvas/MoveJoystick"}, {"x", 0}, {"y", 0}, {"held", false}});
    EXPECT_GT(Character().transform().position().x, 0.2f);  // the character walked right
    const double slides = Step("DoSlidesRun", pushed, 2.0, [&] { return Playing() == Clip(6); });
    EXPECT_EQ(Subtitle(), "Do Slided Run");
    EXPECT_EQ(Buttons(), "S---R");
    EXPECT_EQ(Panel().alpha, 1.0f);
    const double stopSlides =
        Step("StopSlidesRun", slides, Length(6) + 1.0, [&] { return Panel().alpha == 0.0f; });
    const double collect =
        Step("CollectAWeapon", stopSlides, 2.0, [&] { return Playing() == Clip(11); });
    EXPECT_EQ(Subtitle(), "Collect a weapon");
    EXPECT_TRUE(Shown("JumpWalls/Wall 1") && Shown("JumpWalls/Wall 2") &&
                Shown("JumpWalls/Wall 3"));
    EXPECT_EQ(Buttons(), "SCJFR");
    EXPECT_EQ(Panel().alpha, 1.0f);
    Step("StopCollectingWeapon", collect, Length(11) + 1.0,
         [&] { return Shown("TrainingWeapon"); });
    EXPECT_EQ(Panel().alpha, 0.0f);
    EXPECT_EQ(Playing(), Clip(4));

    // Back in line with the weapon, and pick it up: the enemies come a second later.
    Do({{"joystick", "Canvas/MoveJoystick"}, {"x", -0.8}, {"y", 0}, {"held", true}});
    RunUntil([&] { return runtime->FindObject("Main Camera")->transform().position().x < 0.0f; },
             3.0);
    Do({{"joystick", "Canvas/MoveJoystick"}, {"x", 0}, {"y", 0}, {"held", false}});
    RunFor(0.2);
    Press("E");
    ASSERT_EQ(Subtitle(), "Look For Enemies") << AllLog();
    const double look = Now();
    EXPECT_FALSE(Shown("TrainingWeapon"));
    EXPECT_EQ(Playing(), Clip(13));
    EXPECT_EQ(Panel().alpha, 1.0f);
    Step("SpawnEnemy", look, 1.0, [&] { return Shown("Enemies/Enemy 1"); });
    EXPECT_EQ(Panel().alpha, 0.0f);
    EXPECT_TRUE(Shown("Enemies/Enemy 2") && Shown("Enemies/Enemy 3"));

    // The fight: the three stand in line down the range; fire until the last is down.
    auto beaten = [&] {
        for (const auto& shooter : Tutorial().controlAIShooter)
            if (shooter->currentHealth >= 1.0f) return false;
        return true;
    };
    Do({{"key", "Mouse0"}, {"down", true}});
    ASSERT_TRUE(RunUntil(beaten, 30.0)) << AllLog();
    const double lastDown = Now();
    Do({{"key", "Mouse0"}, {"down", false}});
    // The test fires in the next frame's per-frame pass, the step a second after it.
    const double ability =
        Step("UseAbility", lastDown + kFrame, 1.0, [&] { return Playing() == Clip(8); });
    EXPECT_EQ(Subtitle(), "Use your ability");
    EXPECT_EQ(Buttons(), "SCJFR");
    EXPECT_EQ(Panel().alpha, 1.0f);
    EXPECT_TRUE(Tutorial().stopSearchingplayer);
    EXPECT_EQ(Clones("TutorialEnemy"), 1);
    // The step runs again in every frame of that second: the line starts over, no second enemy.
    RunFor(0.5);
    EXPECT_EQ(Clones("TutorialEnemy"), 1);
    EXPECT_EQ(Field("count"), 1);
    EXPECT_LT(Get<engine::AudioSource>("Voice").time(), 0.05f);
    const double ready = Step("UseAbilityMain", ability, Length(8),
                              [&] { return Get<engine::Animator>("AbilityGoal/Pulse").enabled(); });
    EXPECT_EQ(Panel().alpha, 0.0f);
    EXPECT_FALSE(Panel().blocksRaycasts);
    EXPECT_EQ(Hud(), "1b 1b 1b");
    EXPECT_TRUE(Shown("Canvas/Ability"));
    EXPECT_TRUE(Get<character::GenericAnimationAction>("Maria").enabled());
    (void)ready;

    // The ability once the line of that second's last run has ended: its blast reaches the goal.
    RunFor(1.2);
    Press("Q");
    ASSERT_TRUE(RunUntil([&] { return Logged(LogLevel::Info, "APPLY DAMAGE"); }, 4.0)) << AllLog();
    // The goal is met in the frame's physics; its per-frame pass takes the request up at once.
    const double hit = Now();
    const double congratulations =
        Step("Congratulationsx", hit, 1.0, [&] { return Playing() == Clip(2); });
    EXPECT_EQ(Subtitle(),
              "Congratulaions , You have completed the first step of a great journey of your "
              "life.Tarvex is coming soon in your devices . Wait and stay humble for more and "
              "more suprises!");
    EXPECT_EQ(Panel().alpha, 1.0f);
    Step("UseAbilityMain again", congratulations, Length(2), [&] { return Panel().alpha == 0.0f; });
    EXPECT_EQ(Hud(), "1b 1b 1b");
    Step("ExitTheGame", congratulations, Length(2) + 1.0, [&] { return Shown("Canvas/Exit"); });

    Click("Canvas/Exit");
    runtime->Frame();
    EXPECT_EQ(runtime->sceneName(), "LastScene");
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 0u) << AllLog();
    (void)start;
}

TEST_F(TutorialRoad, AMatchAfterTheTutorialHasItsOwnZoneAlone) {
    Start("SchoolSceneMenu");
    Click("MenuCanvas/TutorialButton");
    ASSERT_TRUE(RunUntil([&] { return runtime->sceneName() == "tutorial"; }, 1.0));
    RunFor(5.0);
    // The character came from the match's templates, but nothing made a zone here.
    EXPECT_TRUE(runtime->FindAll<Cirvane::Zone>().empty());

    // Escape to the menu, and play.
    Do({{"key", "Escape"}, {"down", true}});
    ASSERT_TRUE(RunUntil([&] { return runtime->sceneName() == "SchoolSceneMenu"; }, 1.0));
    Do({{"key", "Escape"}, {"down", false}});
    runtime->Frame();
    Click("MenuCanvas/PlayButton");
    ASSERT_TRUE(RunUntil([&] { return runtime->sceneName() == "mobileXXX"; }, 1.0));
    RunFor(1.0);
    auto zones = runtime->FindAll<Cirvane::Zone>();
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0]->gameObject().Path(), "Zone");
    EXPECT_EQ(Cirvane::Singleton<Cirvane::Zone>::Instance(), zones[0]);
}

}  // namespace
}  // namespace tutorial_testing
