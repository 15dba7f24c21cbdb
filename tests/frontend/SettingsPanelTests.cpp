// The menu's settings panel, played by scripted pointer input: its sliders and switches change the
// stored settings at once, and the next run shows what was chosen.

#include <fmt/format.h>

#include "FrontendFixture.h"
#include "engine/input/ScriptedInput.h"
#include "engine/storage/PlayerSettings.h"
#include "engine/ui/Interface.h"

namespace frontend_testing {
namespace {

using engine::PlayerSetting;

class SettingsPanelTest : public GameRuns {
  protected:
    static constexpr const char* kPanel = "MenuCanvas/Settings";
    static std::string Path(const char* control) { return fmt::format("{}/{}", kPanel, control); }

    /// The screen rect of a control as laid out now.
    engine::PixelRect Rect(const std::string& path) {
        const engine::SceneObject* object = Find(path);
        for (const engine::InterfaceElement& e : engine::Interface::Layout()) {
            if (e.object == object) return e.rect;
        }
        ADD_FAILURE() << "not laid out: " << path;
        return {};
    }
    /// A pointer step at `fraction` across a control's width, on its middle line.
    engine::Json Pointer(double at, const char* phase, const std::string& path, float fraction) {
        const engine::PixelRect r = Rect(path);
        return {{"at", at},
                {"pointer", phase},
                {"x", r.min.x + r.size.x * fraction},
                {"y", r.center().y}};
    }
    float Setting(PlayerSetting setting) { return engine::PlayerSettingsOf(*runtime).Get(setting); }
    std::string ValueText(const char* slider) {
        return Get<engine::Text>(Path(slider) + "/Value").text();
    }
};

TEST_F(SettingsPanelTest, TheControlsChangeTheStoredSettingsAndTheNextRunShowsThem) {
    Start("embedded", "SchoolSceneMenu");
    // What a first run shows: the defaults.
    EXPECT_FLOAT_EQ(Get<engine::Slider>(Path("LookSensitivity")).value(), 1.0f);
    EXPECT_EQ(ValueText("LookSensitivity"), "1.00x");
    EXPECT_EQ(ValueText("MasterVolume"), "100%");
    EXPECT_EQ(ValueText("FieldOfView"), "60");
    EXPECT_FALSE(Get<engine::Toggle>(Path("InvertY")).isOn());

    auto script = engine::ScriptedInput::FromJson(
        engine::Json::array({
            // A drag along the field of view slider stops at its half: 70 degrees; one past the
            // left end of the effects slider gives 0.
            Pointer(0.1, "down", Path("FieldOfView"), 0.2f),
            Pointer(0.15, "move", Path("FieldOfView"), 0.5f),
            Pointer(0.2, "up", Path("FieldOfView"), 0.5f),
            Pointer(0.3, "down", Path("EffectsVolume"), 0.6f),
            Pointer(0.35, "move", Path("EffectsVolume"), -0.5f),
            Pointer(0.4, "up", Path("EffectsVolume"), -0.5f),
            Pointer(0.5, "down", Path("VoiceVolume"), 0.25f),
            Pointer(0.55, "up", Path("VoiceVolume"), 0.25f),
            // A click on the invert switch; the minimap switch set as a scene control would.
            Pointer(0.6, "down", Path("InvertY"), 0.5f),
            Pointer(0.65, "up", Path("InvertY"), 0.5f),
            {{"at", 0.7}, {"toggle", Path("MinimapRotation")}, {"value", true}},
        }),
        "panel.json");
    runtime->SetBeforeInput([&] { script.Apply(*runtime, nullptr); });
    RunUntil(0.8);
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::FieldOfView), 70.0f);
    EXPECT_EQ(ValueText("FieldOfView"), "70");
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::EffectsVolume), 0.0f);
    EXPECT_EQ(ValueText("EffectsVolume"), "0%");
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::VoiceVolume), 0.25f);
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::InvertY), 1.0f);
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::MinimapRotation), 1.0f);
    // Untouched ones keep their defaults.
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::LookSensitivity), 1.0f);
    EXPECT_FLOAT_EQ(Setting(PlayerSetting::MasterVolume), 1.0f);

    // A new run reads them back and its panel shows them.
    Start("embedded", "SchoolSceneMenu");
    EXPECT_FLOAT_EQ(Get<engine::Slider>(Path("FieldOfView")).value(), 70.0f);
    EXPECT_FLOAT_EQ(Get<engine::Slider>(Path("EffectsVolume")).value(), 0.0f);
    EXPECT_EQ(ValueText("VoiceVolume"), "25%");
    EXPECT_TRUE(Get<engine::Toggle>(Path("InvertY")).isOn());
    EXPECT_TRUE(Get<engine::Toggle>(Path("MinimapRotation")).isOn());
    EXPECT_EQ(runtime->log().Count(engine::LogLevel::Error), 0u) << AllLog();
}

}  // namespace
}  // namespace frontend_testing
