// The ability: recharge and ready state in match mode, tutorial mode, the codes of the scene's
// events, and the generic-animation action it switches.

#include <gtest/gtest.h>

#include <functional>

#include "characters/TarvexActionMode.h"
#include "engine/media/Animator.h"
#include "engine/media/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "packages/character/GenericAnimationAction.h"
#include "tests/characters/CharactersFixture.h"

namespace {

using engine::Json;

/// Counts the ends of the generic-animation action.
class EndCount : public engine::Component {
  public:
    int ends = 0;
    void Ended() { ++ends; }
    static void Describe(engine::TypeBuilder<EndCount>& t) {
        t.Name("Test.EndCount");
        t.Operation("Ended", &EndCount::Ended);
    }
};

class AbilityTest : public characters_testing::CharactersTest {
  protected:
    void SetUp() override {
        CharactersTest::SetUp();
        engine::TypeRegistry::Global().Register<EndCount>();
    }
    /// A character with the ability and its action, and the ability's interface.
    void LoadAbility(bool tutorial, Json extra = Json::object()) {
        Json ability = {{"type", "TarvexActionMode"},
                        {"isTuto", tutorial},
                        {"uiForActions", {{"ref", "UI/Button"}}},
                        {"blueVaruzur", {{"material", "Glow"}}},
                        {"uiFill", {{"ref", "UI/Fill"}}},
                        {"abilityIcon", {{"ref", "UI/Icon"}}},
                        {"uiCanvas", {{"ref", "UI/Canvas"}}},
                        {"uiLock", {{"ref", "UI/Lock"}}}};
        ability.update(extra);
        // A slide takes the animator over from any state, as the characters' do.
        Json animator = {
            {"type", "Animator"},
            {"parameters", {{{"name", "isSliding"}, {"type", "Bool"}}}},
            {"states",
             {{{"name", "Idle"}, {"length", 1}, {"loop", true}},
              {{"name", "VaruzurX"}, {"length", 2}},
              {{"name", "Slide"}, {"length", 0.6}, {"loop", true}}}},
            {"transitions",
             {{{"from", ""}, {"to", "Slide"}, {"parameter", "isSliding"}, {"value", true}}}}};
        Json action = {{"type", "GenericAnimationAction"},
                       {"enabled", false},
                       {"animationClip", "VaruzurX"},
                       {"animationEnd", 0.5},
                       {"OnStartAnimation",
                        {{{"ref", "Char"},
                          {"component", "TarvexActionMode"},
                          {"method", "TurnOffAbility"},
                          {"arg", 2}}}},
                       {"OnEndAnimation",
                        {{{"ref", "Char"},
                          {"component", "TarvexActionMode"},
                          {"method", "TurnOffAbility"},
                          {"arg", 1}},
                         {{"ref", "Char"},
                          {"component", "TarvexActionMode"},
                          {"method", "SetZeroAction"},
                          {"arg", 1}},
                         {{"ref", "Char"}, {"component", "Test.EndCount"}, {"method", "Ended"}}}}};
        Json ui = {
            {"name", "UI"},
            {"children",
             {{{"name", "Button"},
               {"active", false},
               {"components", {{{"type", "Image"}}, {{"type", "CanvasGroup"}, {"alpha", 0.3}}}}},
              {{"name", "Fill"},
               {"active", false},
               {"components", {{{"type", "Image"}, {"fillAmount", 0}}}}},
              {{"name", "Icon"}, {"components", {{{"type", "Image"}}}}},
              {{"name", "Canvas"},
               {"components", {{{"type", "Animator"}, {"enabled", false}}, {{"type", "Image"}}}}},
              {{"name", "Lock"}, {"components", Json::array()}}}}};
        LoadObjects(Json::array({ui,
                                 {{"name", "Char"},
                                  {"components",
                                   {{{"type", "ShooterMeleeInput"}},
                                    animator,
                                    action,
                                    ability,
                                    {{"type", "Test.EndCount"}}}}}}));
    }
    TarvexActionMode& Ability() { return Get<TarvexActionMode>("Char"); }
    character::GenericAnimationAction& Action() {
        return Get<character::GenericAnimationAction>("Char");
    }
    bool Emitting() {
        return engine::Material::Named(*runtime, "Glow").IsKeywordEnabled("_EMISSION");
    }
    bool Ready() {
        return Emitting() && Action().enabled() && !Ability().startCountDown &&
               Object("UI/Button").activeSelf() && Get<engine::Image>("UI/Canvas").enabled();
    }
};

TEST_F(AbilityTest, MatchModeIsReadyAtTheFirstLateStepThatReachesTheRestoreTime) {
    LoadAbility(false);
    // Created: the countdown runs, the interface's image is off.
    EXPECT_TRUE(Ability().startCountDown);
    EXPECT_FALSE(Get<engine::Image>("UI/Canvas").enabled());
    // Frames of 0.25 s: the first has no time, so frame 479 ends at 119.75 s.
    while (runtime->frameCount() < 479)
        runtime->Frame();
    EXPECT_FLOAT_EQ(Ability().actionCoolTime, 119.75f);
    EXPECT_LT(Get<engine::Image>("UI/Fill").fillAmount(), 1.0f);
    EXPECT_GT(Get<engine::Image>("UI/Fill").fillAmount(), 0.99f);
    EXPECT_FALSE(Object("UI/Icon").activeSelf());
    EXPECT_TRUE(Object("UI/Fill").activeSelf());
    EXPECT_FALSE(Get<engine::Animator>("UI/Canvas").enabled());
    EXPECT_FALSE(Ready());

    // 120 s: the late step switches the animator on and schedules SetAction for the next pass.
    runtime->Frame();
    EXPECT_FLOAT_EQ(Ability().actionCoolTime, 120.0f);
    EXPECT_TRUE(Get<engine::Animator>("UI/Canvas").enabled());
    EXPECT_FALSE(Emitting());
    runtime->Frame();
    EXPECT_TRUE(Ready());
    // The frame's own step ran before the delayed SetAction: the timer stops there, not reset.
    EXPECT_FLOAT_EQ(Ability().actionCoolTime, 120.25f);
    Frames(3);
    EXPECT_FLOAT_EQ(Ability().actionCoolTime, 120.25f);

    // Switched off from elsewhere (a vehicle's exit), the action is back within one frame.
    Action().SetEnabled(false);
    runtime->Frame();
    EXPECT_TRUE(Action().enabled());

    // Spent: everything resets and the recharge starts again.
    Ability().SetZeroAction(1);
    EXPECT_FALSE(Emitting());
    EXPECT_FALSE(Action().enabled());
    EXPECT_EQ(Ability().actionCoolTime, 0.0f);
    EXPECT_TRUE(Ability().startCountDown);
    EXPECT_FALSE(Get<engine::Image>("UI/Button").enabled());
    EXPECT_EQ(Get<engine::CanvasGroup>("UI/Button").alpha, 1.0f);
    EXPECT_FALSE(Object("UI/Lock").activeSelf());
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(AbilityTest, TutorialModeWaitsForSetActionAndIsReadyAgainWhenSpent) {
    LoadAbility(true);
    RunUntil(200);
    EXPECT_EQ(Ability().actionCoolTime, 0.0f);
    EXPECT_EQ(Get<engine::Image>("UI/Fill").fillAmount(), 0.0f);
    EXPECT_FALSE(Ready());
    Ability().SetAction();
    EXPECT_TRUE(Ready());
    Ability().SetZeroAction(1);
    EXPECT_TRUE(Ready());
    // Switched off from elsewhere, it stays off until SetAction.
    Action().SetEnabled(false);
    Frames(5);
    EXPECT_FALSE(Action().enabled());
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(AbilityTest, SetActionWhileRechargingStopsTheTimerWithoutReset) {
    LoadAbility(false);
    RunUntil(10);
    const float cool = Ability().actionCoolTime;
    Ability().SetAction();
    Frames(8);
    EXPECT_EQ(Ability().actionCoolTime, cool);
    Ability().SetZeroAction(1);
    EXPECT_EQ(Ability().actionCoolTime, 0.0f);
}

TEST_F(AbilityTest, CodesOtherThanTheListedOnesDoNothing) {
    LoadAbility(true);
    Ability().SetAction();
    struct Case {
        const char* operation;
        int code;
        bool usingAfter;
        bool readyAfter;
    };
    const Case cases[] = {{"TurnOffAbility", 2, true, true},  {"TurnOffAbility", 3, true, true},
                          {"TurnOffAbility", 1, false, true}, {"TurnOffAbility", 0, false, true},
                          {"SetZeroAction", 0, false, true},  {"SetZeroAction", 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.code));
        if (std::string(c.operation) == "TurnOffAbility") {
            Ability().TurnOffAbility(c.code);
        } else {
            Ability().SetZeroAction(c.code);
        }
        EXPECT_EQ(Ability().isUsingAbility, c.usingAfter);
        EXPECT_EQ(Ready(), c.readyAfter);
    }
}

TEST_F(AbilityTest, TheActionInputPlaysTheStateAndItsEventsDriveTheAbility) {
    LoadAbility(false, {{"actionRestoreTime", 1}});
    RunUntil(2);
    ASSERT_TRUE(Ready());
    runtime->input().SetKey(engine::KeyCode::Q, true);
    runtime->Frame();
    runtime->input().SetKey(engine::KeyCode::Q, false);
    EXPECT_TRUE(Get<engine::Animator>("Char").IsInState("VaruzurX"));
    EXPECT_TRUE(Ability().isUsingAbility);  // the started event: TurnOffAbility(2)
    // The end fraction 0.5 of a 2 s state: the ended event a second later spends the ability.
    const double started = runtime->time();
    RunUntil(started + 0.75);
    EXPECT_TRUE(Ability().isUsingAbility);
    RunUntil(started + 1.0);
    EXPECT_FALSE(Ability().isUsingAbility);
    // Spent in the per-frame pass, it is not made ready again by the call that the last late step
    // scheduled: it recharges first.
    Frames(1);
    EXPECT_FALSE(Emitting());
    EXPECT_FALSE(Action().enabled());
    EXPECT_TRUE(Ability().startCountDown);
    RunUntil(runtime->time() + 1.5);
    EXPECT_TRUE(Ready());
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

// An action cut short ends as if it had played to its end fraction: the ability is not left in
// use, it is spent and recharges, and the end comes once.
TEST_F(AbilityTest, AnActionCutShortEndsOnceWithItsEvent) {
    struct Case {
        const char* what;
        std::function<void(engine::Animator&)> cut;
    };
    const Case cases[] = {
        {"a slide's transition", [](engine::Animator& a) { a.SetBool("isSliding", true); }},
        {"another state played", [](engine::Animator& a) { a.Play("Idle"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAbility(false, {{"actionRestoreTime", 1}});
        RunUntil(runtime->time() + 2);
        ASSERT_TRUE(Ready());
        Action().PlayAction();
        ASSERT_TRUE(Ability().isUsingAbility);
        Frames(1);
        c.cut(Get<engine::Animator>("Char"));
        Frames(1);
        EXPECT_FALSE(Ability().isUsingAbility);
        EXPECT_TRUE(Ability().startCountDown);
        EXPECT_FALSE(Action().isPlaying);
        Frames(8);  // two seconds: recharged and ready again, and no second end
        EXPECT_EQ(Get<EndCount>("Char").ends, 1);
        EXPECT_TRUE(Ready());
        EXPECT_EQ(Errors(), 0u) << AllLog();
    }
}

TEST_F(AbilityTest, AMissingInterfaceIsAContainedFailureOfTheHandlerThatMeetsIt) {
    LoadAbility(false, {{"uiFill", nullptr}});
    Frames(4);
    // The per-frame handler stops at the fill: the timer does not advance; the match goes on.
    EXPECT_EQ(Ability().actionCoolTime, 0.0f);
    EXPECT_GT(Errors(), 0u);
    EXPECT_NE(AllLog().find("TarvexActionMode"), std::string::npos) << AllLog();
}

}  // namespace
