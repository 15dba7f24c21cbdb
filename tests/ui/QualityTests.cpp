// Quality levels: per-level detail limits and shadow distances, selection, and the dump.

#include <gtest/gtest.h>

#include "engine/quality/Quality.h"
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
    EXPECT_EQ(QualityDump(*runtime), Json::parse(R"({"level": 0, "levels": [
        {"name": "Mid", "maximumLODLevel": 2, "shadowDistance": 2000},
        {"name": "Low", "maximumLODLevel": 1, "shadowDistance": 20},
        {"name": "High", "maximumLODLevel": 0, "shadowDistance": 150}],
        "shadowDistance": 2000})"));

    // Another run starts from the defaults.
    Runtime other;
    EXPECT_EQ(QualitySettings::maximumLODLevel(), 0);
}
