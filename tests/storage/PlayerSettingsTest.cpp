// The player's settings in the stored settings file: kept across runs, a stored value out of range
// or of the wrong kind refused with its default kept, a change out of range refused, and the
// volumes applied to what the sources sound like.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Registration.h"
#include "engine/core/Log.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/media/SpatialSound.h"
#include "engine/storage/PlayerSettings.h"
#include "engine/storage/StoredSettings.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerSetting;
using engine::PlayerSettingsOf;

// Gives each test a data directory of its own and a runtime that NewRun can replace, so that a
// restart is played out within one process. runtime_ stays null until the first NewRun. The
// destructor ends the run before it removes the directory, so a run still alive cannot write into
// a directory already gone.
class PlayerSettingsTest : public ::testing::Test {
  protected:
    PlayerSettingsTest() {
        dir_ = fs::temp_directory_path() /
               ("tarvex-player-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a directory left by an earlier process could otherwise
        // supply stored values to this test.
        fs::remove_all(dir_);
        engine::RegisterEngineTypes();
        // The process log is shared by the tests of one process. A warning left there by another
        // test would make Warned true here.
        engine::Log::Process().Clear();
    }
    ~PlayerSettingsTest() override {
        runtime_.reset();
        fs::remove_all(dir_);
    }

    /// A new run on the same data directory.
    engine::Runtime& NewRun() {
        // The old run is destroyed before the new one is built; assignment alone would have both
        // alive on the same directory for a moment. References taken from the previous run, its
        // PlayerSettings included, are dead after this line.
        runtime_.reset();
        runtime_ = std::make_unique<engine::Runtime>(library_);
        engine::SetDataDir(*runtime_, dir_);
        return *runtime_;
    }
    fs::path File() const { return dir_ / engine::SettingsStore::kFileName; }
    // Replaces the whole settings file with version 1 and the given map from key to type and
    // value. Call it before NewRun, so that the new run finds the values when its settings are
    // read.
    void WriteValues(const nlohmann::json& values) {
        fs::create_directories(dir_);
        // The unnamed stream is closed at the end of this statement, so the file is complete when
        // the function returns.
        std::ofstream(File()) << nlohmann::json{{"version", 1}, {"values", values}}.dump();
    }
    // Reads the disk and not the run, so it shows what was really saved. With no file there, parse
    // throws and the test fails.
    nlohmann::json Stored() {
        std::ifstream in(File());
        return nlohmann::json::parse(in)["values"];
    }
    /// In the run's log, or the process log for what was said outside a frame.
    bool Warned(const std::string& text) {
        return engine::Log::Process().Contains(engine::LogLevel::Warning, text) ||
               (runtime_ && runtime_->log().Contains(engine::LogLevel::Warning, text));
    }

    fs::path dir_;
    engine::SceneLibrary library_{"scenes"};
    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(PlayerSettingsTest, DefaultsThenChangesSurviveARestartAndKeepOtherEntries) {
    // This entry is no player setting. It is here to show that saving the settings keeps what
    // others have put in the same file.
    WriteValues({{"PlayFabLoginRemember", {{"type", "int"}, {"value", 1}}}});
    {
        // The reference is confined to this block because the second NewRun destroys the run that
        // it points into.
        const engine::PlayerSettings& fresh = PlayerSettingsOf(NewRun());
        EXPECT_FLOAT_EQ(fresh.lookSensitivity(), 1.0f);
        EXPECT_FALSE(fresh.invertY());
        EXPECT_FLOAT_EQ(fresh.fieldOfView(), 60.0f);
        EXPECT_FALSE(fresh.minimapRotates());  // north up
        EXPECT_FLOAT_EQ(fresh.VolumeOf(false), 1.0f);
        EXPECT_FLOAT_EQ(fresh.VolumeOf(true), 1.0f);
    }
    // Each value differs from its setting's default, so a change that was lost, and read back as
    // the default, would fail below.
    const std::pair<PlayerSetting, float> changes[] = {
        {PlayerSetting::LookSensitivity, 2.5f}, {PlayerSetting::InvertY, 1.0f},
        {PlayerSetting::MasterVolume, 0.5f},    {PlayerSetting::EffectsVolume, 0.25f},
        {PlayerSetting::VoiceVolume, 0.0f},     {PlayerSetting::FieldOfView, 90.0f},
        {PlayerSetting::MinimapRotation, 1.0f},
    };
    for (auto [setting, value] : changes)
        EXPECT_TRUE(engine::SetPlayerSetting(*runtime_, setting, value));

    const engine::PlayerSettings& again = PlayerSettingsOf(NewRun());
    for (auto [setting, value] : changes)
        EXPECT_FLOAT_EQ(again.Get(setting), value) << engine::InfoOf(setting).key;
    // The argument chooses voice (true) or effects (false), and the master multiplies either: 0.5
    // x 0.25 = 0.125 for effects, 0.5 x 0 = 0 for voice.
    EXPECT_FLOAT_EQ(again.VolumeOf(false), 0.125f);
    EXPECT_FLOAT_EQ(again.VolumeOf(true), 0.0f);
    // Switches are stored as whole numbers, the rest as floats, beside the login's entries.
    const nlohmann::json stored = Stored();
    EXPECT_EQ(stored["InvertY"], (nlohmann::json{{"type", "int"}, {"value", 1}}));
    EXPECT_EQ(stored["MinimapRotation"]["type"], "int");
    EXPECT_EQ(stored["FieldOfView"]["type"], "float");
    EXPECT_EQ(stored["PlayFabLoginRemember"]["value"], 1);
    // Covers the second run's log and the process log; the first run's own log went with it.
    EXPECT_FALSE(Warned("Settings"));
}

TEST_F(PlayerSettingsTest, AStoredValueOutOfRangeOrOfTheWrongKindIsRefusedAndItsDefaultKept) {
    struct Case {
        const char* key;
        nlohmann::json entry;
        float kept;  // the default
    };
    // Some values are of the right kind but out of range, such as 2 for a switch. Others would be
    // fine as numbers and are refused for their kind alone: InvertY as the float 1.0, or
    // FieldOfView as the int 70.
    const Case cases[] = {
        {"LookSensitivity", {{"type", "float"}, {"value", 0.0}}, 1.0f},
        {"LookSensitivity", {{"type", "float"}, {"value", 50}}, 1.0f},
        {"InvertY", {{"type", "int"}, {"value", 2}}, 0.0f},
        {"InvertY", {{"type", "float"}, {"value", 1.0}}, 0.0f},
        {"MasterVolume", {{"type", "float"}, {"value", -0.1}}, 1.0f},
        {"EffectsVolume", {{"type", "float"}, {"value", 1.5}}, 1.0f},
        {"VoiceVolume", {{"type", "string"}, {"value", "loud"}}, 1.0f},
        {"FieldOfView", {{"type", "float"}, {"value", 179}}, 60.0f},
        {"FieldOfView", {{"type", "int"}, {"value", 70}}, 60.0f},
        {"MinimapRotation", {{"type", "int"}, {"value", -1}}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        // Keys repeat in the table: without this, a warning about LookSensitivity at 0.0 could
        // pass for the one due at 50.
        engine::Log::Process().Clear();
        // A good value beside the bad one is taken.
        WriteValues({{c.key, c.entry},
                     {"ZzKeep", {{"type", "int"}, {"value", 3}}},
                     {std::string(c.key) == "MasterVolume" ? "VoiceVolume" : "MasterVolume",
                      {{"type", "float"}, {"value", 0.75}}}});
        const engine::PlayerSettings& settings = PlayerSettingsOf(NewRun());
        // Looks the setting up by its stored key. A key in the table that matches no setting
        // throws, so a misspelt case fails instead of checking some other setting.
        const PlayerSetting setting = [&] {
            for (int i = 0; i < engine::kPlayerSettingCount; ++i) {
                if (std::string(engine::InfoOf(static_cast<PlayerSetting>(i)).key) == c.key)
                    return static_cast<PlayerSetting>(i);
            }
            throw std::runtime_error(c.key);
        }();
        EXPECT_FLOAT_EQ(settings.Get(setting), c.kept);
        // The good neighbour is MasterVolume, or VoiceVolume when MasterVolume is itself the bad
        // entry, since one object cannot hold a key twice. Its 0.75 differs from the default of 1,
        // which proves that it was read.
        EXPECT_FLOAT_EQ(std::string(c.key) == "MasterVolume"
                            ? settings.Get(PlayerSetting::VoiceVolume)
                            : settings.Get(PlayerSetting::MasterVolume),
                        0.75f);
        EXPECT_TRUE(Warned(std::string("'") + c.key + "'")) << c.key;
        // The file is left as it was until the player changes the setting.
        EXPECT_EQ(Stored()[c.key], c.entry);
        EXPECT_EQ(Stored()["ZzKeep"]["value"], 3);
    }
}

TEST_F(PlayerSettingsTest, AChangeOutOfRangeIsRefusedAndChangesNothing) {
    engine::Runtime& run = NewRun();
    // An accepted change comes first: it creates the file that Stored parses below, and 75 is not
    // the default 60, so a refusal that reset the setting would show.
    ASSERT_TRUE(engine::SetPlayerSetting(run, PlayerSetting::FieldOfView, 75.0f));
    // NaN compares false with both ends of a range, so a test for "below or above" alone would let
    // it in. InvertY at 0.5 lies between its two legal values but is neither.
    const std::pair<PlayerSetting, float> refused[] = {{PlayerSetting::FieldOfView, 39.0f},
                                                       {PlayerSetting::FieldOfView, NAN},
                                                       {PlayerSetting::InvertY, 0.5f},
                                                       {PlayerSetting::MasterVolume, 1.01f},
                                                       {PlayerSetting::LookSensitivity, -1.0f}};
    for (auto [setting, value] : refused) {
        SCOPED_TRACE(engine::InfoOf(setting).key);
        engine::Log::Process().Clear();
        // Both logs are emptied because FieldOfView is refused twice, and the first warning would
        // answer for the second.
        run.log().Clear();
        EXPECT_FALSE(engine::SetPlayerSetting(run, setting, value));
        EXPECT_TRUE(Warned(engine::InfoOf(setting).key));
    }
    EXPECT_FLOAT_EQ(PlayerSettingsOf(run).fieldOfView(), 75.0f);
    EXPECT_FLOAT_EQ(PlayerSettingsOf(run).Get(PlayerSetting::MasterVolume), 1.0f);
    EXPECT_EQ(Stored()["FieldOfView"]["value"], 75.0f);
    // InvertY was only ever refused here, so finding its key would mean that a refused value had
    // been saved.
    EXPECT_FALSE(Stored().contains("InvertY"));
}

TEST_F(PlayerSettingsTest, ASourceSoundsAtTheMasterTimesItsEffectsOrVoiceVolume) {
    engine::Runtime& run = NewRun();
    // Shot leaves out "voice" and follows the effects volume; Speech sets it and follows the voice
    // volume. Their own volumes are equal, so a difference in gain comes from the settings.
    run.scenes().AddScene("Sounds", R"({"name": "Sounds", "objects": [
        {"name": "Ears", "components": [{"type": "AudioListener"}]},
        {"name": "Shot", "components": [{"type": "AudioSource", "volume": 0.8}]},
        {"name": "Speech", "components": [{"type": "AudioSource", "volume": 0.8, "voice": true}]}
    ]})");
    run.LoadScene("Sounds");
    run.Frame();
    // Works the gain out anew at each call. No frame runs between a change and the check, so a new
    // volume must count at once for sources already loaded.
    auto gain = [&](const char* path) {
        const auto* source = run.FindObject(path)->GetComponent<engine::AudioSource>();
        return engine::SpatialGains(*source, engine::AudioListener::main(), 0.5f).left;
    };
    struct Case {
        float master, effects, voice;
        float shot, speech;  // 0.8 x 0.5 x the settings
    };
    // In the second case Shot gives 0.8 x 0.5 x 0.5 x 1 = 0.2 and Speech 0.8 x 0.5 x 0.5 x 0.25 =
    // 0.05. The third silences effects alone, the fourth silences both through the master.
    const Case cases[] = {{1, 1, 1, 0.4f, 0.4f},
                          {0.5f, 1, 0.25f, 0.2f, 0.05f},
                          {1, 0, 1, 0.0f, 0.4f},
                          {0, 1, 1, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // The three are set on every pass, since the run, and with it the volumes of the case
        // before, carries over.
        engine::SetPlayerSetting(run, PlayerSetting::MasterVolume, c.master);
        engine::SetPlayerSetting(run, PlayerSetting::EffectsVolume, c.effects);
        engine::SetPlayerSetting(run, PlayerSetting::VoiceVolume, c.voice);
        EXPECT_FLOAT_EQ(gain("Shot"), c.shot);
        EXPECT_FLOAT_EQ(gain("Speech"), c.speech);
    }
}

}  // namespace
