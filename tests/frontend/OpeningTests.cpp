// The opening scene's parts: the loading bar, the fader, StartLogin, and the timed cues that lead
// from loading to login.

#include <gmock/gmock.h>

#include "FrontendFixture.h"
#include "engine/media/TimedEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "frontend/Fader.h"
#include "frontend/SliderRunTo1.h"

namespace frontend_testing {
namespace {

using engine::Json;

/// A fader on "Fader" blending "Image" from black to clear over `duration` seconds.
Json FaderObject(float duration) {
    return {{"name", "Fader"},
            {"components",
             {{{"type", "Image"}, {"color", {1, 1, 1, 1}}},
              {{"type", "Fader"},
               {"FadeImage", {{"ref", "Fader"}}},
               {"StartColor", {0, 0, 0, 1}},
               {"EndColor", {1, 1, 1, 0}},
               {"Duration", duration}}}}};
}

std::string SceneOf(std::vector<Json> objects) {
    return Json{{"name", "Opening"}, {"objects", objects}}.dump();
}

class OpeningTest : public SceneTest {
  protected:
    float Alpha() { return Object("Fader").GetComponent<engine::Image>()->color.a; }
    Fader& TheFader() { return *Object("Fader").GetComponent<Fader>(); }
};

TEST_F(OpeningTest, TheBarStopsOnTheFrameThatTakesItAboveOne) {
    // Frames of 0.25 s at speed 1: exactly 1 on the fourth frame after the first.
    SetFrameTime(0.25);
    Load("Opening", SceneOf({{{"name", "Bar"},
                              {"components",
                               {{{"type", "Slider"}, {"minValue", 0}, {"maxValue", 1}},
                                {{"type", "SliderRunTo1"}, {"speed", 1}}}}}}));
    auto& bar = *Object("Bar").GetComponent<SliderRunTo1>();
    auto& slider = *Object("Bar").GetComponent<engine::Slider>();
    struct Step {
        float time;
        bool running;
        float slider;
    };
    const Step steps[] = {{0.25f, true, 0.25f}, {0.5f, true, 0.5f},  {0.75f, true, 0.75f},
                          {1.0f, true, 1.0f},   {0.0f, false, 1.0f}, {0.0f, false, 1.0f}};
    for (const Step& step : steps) {
        Frames(1);
        SCOPED_TRACE(runtime->time());
        EXPECT_FLOAT_EQ(bar.time, step.time);
        EXPECT_EQ(bar.b, step.running);
        EXPECT_FLOAT_EQ(slider.value(), step.slider);
    }
    EXPECT_EQ(bar.slider.Get(), &slider);
}

TEST_F(OpeningTest, ABlendWritesTheColourOnlyWithinItsDuration) {
    // Duration 2 at frames of 0.25 s: the start blend writes 0 twice (its first frame lasts 0 s),
    // then steps of 1/8, and its last write is the one at exactly 2 s.
    SetFrameTime(0.25);
    Load("Opening", SceneOf({FaderObject(2.0f)}));
    EXPECT_TRUE(TheFader().IsFading());
    const float alphas[] = {1.0f,   1.0f,  0.875f, 0.75f, 0.625f, 0.5f,
                            0.375f, 0.25f, 0.125f, 0.0f,  0.0f};
    for (float alpha : alphas) {
        SCOPED_TRACE(runtime->frameCount());
        EXPECT_FLOAT_EQ(Alpha(), alpha);
        Frames(1);
    }
    EXPECT_FALSE(TheFader().IsFading());
    auto color = Object("Fader").GetComponent<engine::Image>()->color;
    EXPECT_FLOAT_EQ(color.r, 1.0f);  // component-wise: black to white as clear goes to 0
}

TEST_F(OpeningTest, AtSixtyFramesASecondTheLastColourIsWithinOneStepOfTheTarget) {
    Load("Opening", SceneOf({FaderObject(2.0f)}));
    Frames(200);
    EXPECT_FALSE(TheFader().IsFading());
    EXPECT_LE(Alpha(), 1.0f / 120.0f + 1e-6f);
}

TEST_F(OpeningTest, ReverseBlendsRunAtTimeScaleOneAndTheSceneOneLoadsAtItsEnd) {
    SetFrameTime(0.25);
    runtime->scenes().AddScene("Next", R"({"name": "Next", "objects": []})");
    Load("Opening", SceneOf({FaderObject(1.0f)}));
    Frames(8);  // the start blend is over
    runtime->SetTimeScale(0.0f);
    Frames(1);
    TheFader().FadeOutScene("Next");
    EXPECT_FLOAT_EQ(runtime->timeScale(), 1.0f);
    // Reverse: from clear back to black; the load only once the blend has run its second.
    std::vector<float> alphas;
    while (runtime->sceneName() == "Opening" && runtime->frameCount() < 40) {
        Frames(1);
        if (runtime->sceneName() == "Opening") alphas.push_back(Alpha());
    }
    EXPECT_EQ(runtime->sceneName(), "Next");
    EXPECT_THAT(alphas, ::testing::ElementsAre(0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f));
}

TEST_F(OpeningTest, ForwardBlendsAtTimeScaleZeroWaitAndTwoRunSideBySide) {
    SetFrameTime(0.25);
    Load("Opening", SceneOf({FaderObject(1.0f)}));
    Frames(8);
    runtime->SetTimeScale(0.0f);
    Frames(1);
    TheFader().FadeIn();
    Frames(5);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);  // stands at its start while the clock stands
    EXPECT_TRUE(TheFader().IsFading());
    runtime->SetTimeScale(1.0f);
    Frames(2);
    TheFader().FadeIn();  // a second one beside the first: both write until each ends
    Frames(3);
    EXPECT_TRUE(TheFader().IsFading());
    Frames(10);
    EXPECT_FALSE(TheFader().IsFading());
}

TEST_F(OpeningTest, StartLoginFadesInAfterOneAndAHalfSecondsWithTheLatestFader) {
    SetFrameTime(0.25);
    Json second = FaderObject(1.0f);
    second["name"] = "Second";
    second["components"][1]["FadeImage"] = {{"ref", "Second"}};
    Load("Opening",
         SceneOf({FaderObject(1.0f),
                  second,
                  {{"name", "Bar"},
                   {"components", {{{"type", "Slider"}}, {{"type", "SliderRunTo1"}}}}}}));
    EXPECT_EQ(Fader::Instance(), Object("Second").GetComponent<Fader>());
    Frames(8);
    Object("Bar").GetComponent<SliderRunTo1>()->StartRoutine("StartLogin");
    auto secondAlpha = [&] { return Object("Second").GetComponent<engine::Image>()->color.a; };
    Frames(5);
    EXPECT_FLOAT_EQ(secondAlpha(), 0.0f);
    Frames(1);  // 1.5 s later
    EXPECT_FLOAT_EQ(secondAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);  // the first fader is not the Instance
}

TEST_F(OpeningTest, StartLoginWithoutAFaderWarnsAndEnds) {
    Load("Opening",
         SceneOf({{{"name", "Bar"},
                   {"components", {{{"type", "Slider"}}, {{"type", "SliderRunTo1"}}}}}}));
    Object("Bar").GetComponent<SliderRunTo1>()->StartRoutine("StartLogin");
    Frames(100);
    EXPECT_TRUE(LogHas(engine::LogLevel::Warning, "StartLogin: no fader"));
    EXPECT_EQ(Count(engine::LogLevel::Error), 0u);
}

TEST_F(OpeningTest, ABlendOfNoLengthShowsItsTargetWithoutDividingByZero) {
    Load("Opening", SceneOf({FaderObject(0.0f)}));
    Frames(2);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(TheFader().IsFading());
}

TEST_F(OpeningTest, CuesComeDueInTimeOrderSwitchObjectsThenRaiseTheirListeners) {
    SetFrameTime(0.25);
    Load("Opening",
         SceneOf(
             {{{"name", "A"}, {"components", {{{"type", "Test.Probe"}}}}},
              {{"name", "B"}, {"active", false}, {"components", {{{"type", "Test.Probe"}}}}},
              {{"name", "Cues"},
               {"components",
                {{{"type", "TimedEvents"},
                  {"cues",
                   {{{"time", 1.0},
                     {"deactivate", {{{"ref", "A"}}}},
                     {"activate", {{{"ref", "B"}}}},
                     {"onCue", {{{"ref", "B"}, {"component", "Test.Probe"}, {"method", "Ping"}}}}},
                    {{"time", 0.5},
                     {"onCue",
                      {{{"ref", "A"},
                        {"component", "Test.Probe"},
                        {"method", "Say"},
                        {"arg", "half"}}}}}}}}}}}}));
    Take();
    Frames(2);  // clock 0.5
    EXPECT_THAT(Take(), ::testing::Contains("A.Say half"));
    Frames(1);
    EXPECT_THAT(Take(), ::testing::Not(::testing::Contains("B.Ping")));
    Frames(1);  // clock 1.0: A off, B on (woken), then the listener
    auto events = Take();
    auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e); };
    ASSERT_NE(at("B.Ping"), events.end());
    EXPECT_LT(at("A.OnDisable"), at("B.Awake"));
    EXPECT_LT(at("B.OnEnable"), at("B.Ping"));
    Frames(8);
    EXPECT_THAT(Take(), ::testing::Not(::testing::Contains("B.Ping")));  // once
    EXPECT_EQ(Object("Cues").GetComponent<engine::TimedEvents>()->CuesDone(), 2);
}

}  // namespace
}  // namespace frontend_testing
