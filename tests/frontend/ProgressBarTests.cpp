// The login screen's progress bar and the scene data of the login screen.

#include <gmock/gmock.h>

#include "FrontendFixture.h"
#include "engine/scene/SceneLoader.h"
#include "frontend/LoginWindowView.h"
#include "packages/playfab/ProgressBar.h"

namespace frontend_testing {
namespace {

// The slider and the label are found by "ref" paths that begin at a root object. Label starts
// inactive, so a test can tell that SetLabel is what shows it.
const char* kBar = R"({"name": "Bar", "objects": [
    {"name": "Progress", "components": [{"type": "ProgressBar", "duration": 1,
        "slider": {"ref": "Progress/Slider"}, "label": {"ref": "Progress/Label"}}],
     "children": [{"name": "Slider", "components": [{"type": "Slider"}]},
                  {"name": "Label", "active": false, "components": [{"type": "Text"}]}]}]})";

class ProgressBarTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Four frames of 0.25 s fill the bar's duration of 1. Quarters are exact in binary
        // floating point, so the tests can compare slider values without a tolerance.
        SetFrameTime(0.25);
        Load("Bar", kBar);
    }
    ProgressBar& Bar() { return *Object("Progress").GetComponent<ProgressBar>(); }
    float SliderValue() {
        return Object("Progress/Slider").GetComponent<engine::Slider>()->value();
    }
};

TEST_F(ProgressBarTest, TheLabelShowsWhenSetAndAnAnimationCallsItsContinuationOnceAtOne) {
    EXPECT_FALSE(Object("Progress/Label").activeInHierarchy());
    Bar().SetLabel("Working");
    EXPECT_TRUE(Object("Progress/Label").activeInHierarchy());
    int done = 0;
    Bar().Animate(0.0f, 1.0f, [&] { ++done; });
    std::vector<float> values;
    // Two frames more than the pass needs: the value must stay at 1 and the continuation must not
    // run again.
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        values.push_back(SliderValue());
    }
    EXPECT_THAT(values, ::testing::ElementsAre(0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Bar().animating());
}

TEST_F(ProgressBarTest, ANewAnimationReplacesTheRunningOneWithItsContinuation) {
    int first = 0, second = 0;
    Bar().Animate(0.0f, 1.0f, [&] { ++first; });
    Frames(2);
    Bar().Animate(0.0f, 1.0f, [&] { ++second; });
    // Two frames had brought the slider to 0.5; the new Animate puts it back to its start value at
    // once, before another frame runs.
    EXPECT_FLOAT_EQ(SliderValue(), 0.0f);
    // Long enough for either pass to end, so a zero in first means its continuation was dropped,
    // not merely late.
    Frames(10);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(ProgressBarTest, AContinuationMayStartTheNextPass) {
    std::vector<std::string> steps;
    Bar().Animate(0.0f, 1.0f, [&] {
        steps.push_back("first");
        Bar().SetValue(0.0f);
        // The inner lambda refers to the test's own steps, not to a copy in the outer lambda, so
        // it stays valid after the outer one has returned.
        Bar().Animate(0.0f, 1.0f, [&] { steps.push_back("second"); });
    });
    Frames(4);
    EXPECT_THAT(steps, ::testing::ElementsAre("first"));
    // The fourth frame ends the first pass and runs its continuation, which resets the slider. The
    // second pass takes its first step a frame later, hence 0 and not 0.25.
    EXPECT_FLOAT_EQ(SliderValue(), 0.0f);
    Frames(4);
    EXPECT_THAT(steps, ::testing::ElementsAre("first", "second"));
}

TEST_F(SceneTest, InfoRequestParamsComeFromSceneDataWithPlayFabsNames) {
    runtime->scenes().AddScene("Login", R"({"name": "Login", "objects": [
        {"name": "Screen", "active": false, "components": [{"type": "LoginWindowView",
            "InfoRequestParams": {"GetUserAccountInfo": true,
                                  "ProfileConstraints": {"ShowDisplayName": true},
                                  "UserDataKeys": ["level", "skin"]}}]}]})");
    auto file = runtime->scenes().Scene("Login");
    EXPECT_TRUE(engine::SceneLoader::Check(runtime->scenes(), "Login", false).empty());
    runtime->LoadScene("Login");
    Frames(1);
    auto* view = Object("Screen").GetComponent<LoginWindowView>();
    ASSERT_NE(view, nullptr);
    const auto& params = view->InfoRequestParams;
    EXPECT_TRUE(params.GetUserAccountInfo);
    // A flag left out of the scene data reads as false, while a list left out has no value at all,
    // as TitleDataKeys shows below.
    EXPECT_FALSE(params.GetPlayerProfile);
    ASSERT_TRUE(params.ProfileConstraints.has_value());
    EXPECT_TRUE(params.ProfileConstraints->ShowDisplayName);
    // The fallback to an empty list makes a missing value fail the match instead of reading an
    // empty optional.
    EXPECT_THAT(params.UserDataKeys.value_or(std::vector<std::string>{}),
                ::testing::ElementsAre("level", "skin"));
    EXPECT_FALSE(params.TitleDataKeys.has_value());

    runtime->scenes().AddScene("Bad", R"({"name": "Bad", "objects": [
        {"name": "Screen", "components": [{"type": "LoginWindowView",
            "InfoRequestParams": {"GetUserAcountInfo": true}}]}]})");
    // The scene is only checked, not loaded. Its misspelt key must be reported with its full path
    // inside the component.
    auto problems = engine::SceneLoader::Check(runtime->scenes(), "Bad", false);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0].ToString(),
                ::testing::HasSubstr("InfoRequestParams.GetUserAcountInfo: unknown field"));
}

}  // namespace
}  // namespace frontend_testing
