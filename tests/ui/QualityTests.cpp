// Quality levels: per-level detail limits and shadow distances, selection, and the dump.

#include <gtest/gtest.h>

#include <tuple>

#include "engine/quality/Quality.h"
#include "engine/render/PostProcessing.h"
#include "tests/engine/Recorder.h"

using namespace engine;

class QualityTest : public testing_support::RuntimeTest {};

TEST_F(QualityTest, SettingsBelongToTheSelectedLevel) {
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Mid", "Low", "High"}));

    // Visiting each level to give it its own limit, as the game's start-up does.
    for (auto [level, lod] : {std::pair{2, 0}, {1, 1}, {0, 2}}) {
        QualitySettings::SetQualityLevel(level);
        QualitySettings::SetMaximumLODLevel(lod);
    }
    QualitySettings::SetShadowDistance(2000.0f);  // level 0's
    QualitySettings::SetQualityLevel(2);
    EXPECT_EQ(QualitySettings::maximumLODLevel(), 0);
    EXPECT_EQ(QualitySettings::shadowDistance(), 150.0f);

    QualitySettings::SetQualityLevel(3);  // no such level
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(LogHas(LogLevel::Warning, "quality level 3 does not exist"));

    QualitySettings::SetQualityLevel(0);
    Json dump = QualityDump(*runtime);
    EXPECT_EQ(dump["level"], 0);
    EXPECT_EQ(dump["shadowDistance"], 2000);
    ASSERT_EQ(dump["levels"].size(), 3u);
    for (auto [index, lod, distance] : {std::tuple{0, 2, 2000}, {1, 1, 20}, {2, 0, 150}}) {
        const Json& level = dump["levels"][static_cast<size_t>(index)];
        EXPECT_EQ(level["maximumLODLevel"], lod) << index;
        EXPECT_EQ(level["shadowDistance"], distance) << index;
    }
    // The rendering settings of each level come with it.
    EXPECT_EQ(dump["levels"][2]["shadowResolution"], "High");
    EXPECT_EQ(dump["levels"][0]["shadows"], "HardOnly");
    EXPECT_EQ(dump["levels"][2]["shadows"], "All");
    EXPECT_EQ(dump["levels"][2]["postProcessing"], true);
    EXPECT_EQ(dump["levels"][1]["antiAliasing"], 0);

    // Another run starts from the defaults.
    Runtime other;
    EXPECT_EQ(QualitySettings::maximumLODLevel(), 0);
}

// The post-processing drawn is the first enabled one on an active object, and only while the
// selected level allows post-processing.
TEST_F(QualityTest, PostProcessingIsShownOnlyWhereTheLevelAllowsIt) {
    Load("S", R"({"objects": [
        {"name": "Off", "components": [{"type": "PostProcessing", "enabled": false}]},
        {"name": "Hidden", "active": false, "components": [{"type": "PostProcessing"}]},
        {"name": "Shown", "components": [{"type": "PostProcessing", "vignetteIntensity": 0.5}]}]})");
    EXPECT_EQ(PostProcessing::Shown(*runtime), nullptr) << "Mid allows none";
    QualitySettings::SetQualityLevel(2);
    PostProcessing* shown = PostProcessing::Shown(*runtime);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(&shown->gameObject(), &Object("Shown"));
    EXPECT_EQ(shown->vignetteIntensity, 0.5f);
    Object("Shown").SetActive(false);
    EXPECT_EQ(PostProcessing::Shown(*runtime), nullptr);
}
