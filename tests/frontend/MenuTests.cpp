// Graphics quality and menu navigation: the selector's table, the quality levels at start, the
// shadow distance, and the two escape keys.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "FrontendFixture.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "frontend/MenuButton.h"
#include "frontend/SettingManagerTemporary.h"

namespace frontend_testing {
namespace {

using engine::Json;
using engine::QualitySettings;
using Setting = SettingManagerTemporary::Setting;

class MenuTest : public SceneTest {
  protected:
    SettingManagerTemporary& Selector() {
        return *Object("Selector").GetComponent<SettingManagerTemporary>();
    }
    void LoadSelector() {
        Load("Menu", R"({"name": "Menu", "objects": [
            {"name": "Selector", "components": [{"type": "SettingManagerTemporary"}]},
            {"name": "Unknown", "components": [{"type": "Button", "onClick": [{"ref": "Selector",
                "component": "SettingManagerTemporary", "method": "SetGraphics", "arg": 7}]}]}]})");
    }
    const engine::QualityState& Quality() { return runtime->ClassState<engine::QualityState>(); }
};

TEST_F(MenuTest, EachSettingSelectsItsLevelAndOthersChangeNothing) {
    LoadSelector();
    // At start: level 0 and no post-processing, whatever was selected before.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_FALSE(Selector().isPostPro);
    struct Case {
        int setting;
        int level;
        bool isPostPro;
    };
    // From HIGH, a value outside the three leaves both as they are.
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {2, 2, true},
                          {3, 2, true},  {-1, 2, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Selector().SetGraphics(static_cast<Setting>(c.setting));
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        EXPECT_EQ(Selector().isPostPro, c.isPostPro);
    }
    Selector().SetHigh();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // A scene's button may pass any number; 7 changes nothing either.
    Object("Unknown").GetComponent<engine::Button>()->Click();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(Selector().isPostPro);
    Selector().SetMid();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    Selector().SetLow();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST_F(MenuTest, TheSelectorOutlivesItsSceneAndALaterCopyKeepsTheChoice) {
    LoadSelector();
    Selector().SetHigh();
    runtime->scenes().AddScene("Match", R"({"name": "Match", "objects": []})");
    runtime->LoadScene("Match");
    Frames(1);
    ASSERT_NE(SettingManagerTemporary::Current(), nullptr);
    EXPECT_TRUE(SettingManagerTemporary::Current()->isPostPro);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);

    runtime->LoadScene("Menu");  // the menu again, with a second selector
    Frames(2);
    auto all = engine::FindObjectsOfType<SettingManagerTemporary>();
    ASSERT_EQ(all.size(), 2u);
    SettingManagerTemporary* first = SettingManagerTemporary::Current();
    SettingManagerTemporary* copy = all[0] == first ? all[1] : all[0];
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(first->isPostPro);
    EXPECT_TRUE(copy->isPostPro);
    copy->SetLow();  // the new menu's buttons reach the first selector
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_FALSE(first->isPostPro);
    // The copy goes with its scene; the first stays.
    runtime->LoadScene("Match");
    Frames(1);
    EXPECT_THAT(engine::FindObjectsOfType<SettingManagerTemporary>(),
                ::testing::ElementsAre(first));
}

TEST_F(MenuTest, LowestQualityAtStartGivesEachLevelItsDetailLimit) {
    Load("Start", R"({"name": "Start", "objects": [
        {"name": "Q", "components": [{"type": "Lowest_Quality_At_Start"}]}]})");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    const auto& levels = Quality().levels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].maximumLODLevel, 2);
    EXPECT_EQ(levels[1].maximumLODLevel, 1);
    EXPECT_EQ(levels[2].maximumLODLevel, 0);
}

TEST_F(MenuTest, ShadowDistanceSetsTheSelectedLevels) {
    for (auto [fields, expected] :
         {std::pair{Json::object(), 2000.0f}, std::pair{Json{{"shadowDistance", 75}}, 75.0f}}) {
        SCOPED_TRACE(fields.dump());
        runtime = std::make_unique<engine::Runtime>(library);
        Json component = {{"type", "ShadowDistance"}};
        component.update(fields);
        Load("S", Json{{"name", "S"}, {"objects", {{{"name", "D"}, {"components", {component}}}}}}
                      .dump());
        EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), expected);
    }
}

/// A menu button (and a scene exit), with escape pressed as a person does.
class EscapeTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        runtime->scenes().AddScene("SchoolSceneMenu", R"({"name": "SchoolSceneMenu", "objects": [
            {"name": "Play", "components": [{"type": "MenuButton", "SceneName": "Match"}]}]})");
        runtime->scenes().AddScene("Match", R"({"name": "Match", "objects": [
            {"name": "Exit", "components": [{"type": "SceneExit"}]}]})");
    }
    void Escape(bool down) { runtime->input().SetKey(engine::KeyCode::Escape, down); }
};

TEST_F(EscapeTest, EscapeHeldInTheMatchLoadsTheMenuOnceAndDoesNotQuitIt) {
    runtime->LoadScene("Match");
    Frames(1);
    Escape(true);
    int loads = 0;
    for (int i = 0; i < 40; ++i) {
        std::string before = runtime->sceneName();
        Frames(1);
        if (runtime->sceneName() != before) ++loads;
    }
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    EXPECT_FALSE(runtime->HasQuit());
    // Let go, then press again: that hold quits at once.
    Escape(false);
    Frames(3);
    EXPECT_FALSE(runtime->HasQuit());
    Escape(true);
    Frames(1);
    EXPECT_TRUE(runtime->HasQuit());
}

TEST_F(EscapeTest, APressThatBeginsWithTheMenuQuits) {
    // The key goes down in the very frame the menu appears: a press made in the menu.
    runtime->LoadScene("SchoolSceneMenu");
    Escape(true);
    Frames(1);
    EXPECT_TRUE(runtime->HasQuit());
}

TEST_F(EscapeTest, TheMenuButtonLoadsItsScene) {
    runtime->LoadScene("SchoolSceneMenu");
    Frames(1);
    Object("Play").GetComponent<MenuButton>()->ButtonClick();
    Frames(1);
    EXPECT_EQ(runtime->sceneName(), "Match");
}

TEST_F(EscapeTest, SceneNamesInSceneDataMustNameAScene) {
    // A menu button's scene, and the scene that a listener's argument asks a selector or a fader
    // to load: each that names no scene is a problem at its JSON path.
    auto listener = [](const char* component, const char* method, const char* scene) {
        return fmt::format(R"({{"type": "Button", "onClick": [{{"ref": "Holder",
            "component": "{}", "method": "{}", "arg": "{}"}}]}})",
                           component, method, scene);
    };
    struct Case {
        std::string component;
        const char* problem;  // nullptr: none
    };
    const Case cases[] = {
        {R"({"type": "MenuButton", "SceneName": "Match"})", nullptr},
        {R"({"type": "MenuButton", "SceneName": "tutorail"})",
         "objects[1].components[0].SceneName: there is no scene 'tutorail'"},
        {listener("SettingManagerTemporary", "LoadScene", "Match"), nullptr},
        {listener("SettingManagerTemporary", "LoadScene", "Nowhere"),
         "objects[1].components[0].onClick[0].arg: there is no scene 'Nowhere'"},
        {listener("Fader", "FadeOutScene", "Nowhere"),
         "objects[1].components[0].onClick[0].arg: there is no scene 'Nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        runtime->scenes().AddScene("Menu", fmt::format(R"({{"name": "Menu", "objects": [
                {{"name": "Holder", "components": [{{"type": "SettingManagerTemporary"}},
                                                   {{"type": "Fader"}}]}},
                {{"name": "Control", "components": [{}]}}]}})",
                                                       c.component));
        const auto problems = engine::SceneLoader::Check(runtime->scenes(), "Menu", false);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << problems[0].ToString();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].ToString(), ::testing::HasSubstr(c.problem));
    }
}

}  // namespace
}  // namespace frontend_testing
