#pragma once
/// The player's own choices (look, sound, view, minimap), kept in the run's stored settings so
/// that they survive a restart. Each has a key in the stored settings, a default and a range:
///
/// | setting          | key               | kind  | default | range                          |
/// |------------------|-------------------|-------|---------|--------------------------------|
/// | look sensitivity | "LookSensitivity" | float | 1       | 0.1 .. 5 (times the turn)      |
/// | invert Y         | "InvertY"         | int   | 0       | 0 off, 1 on                    |
/// | master volume    | "MasterVolume"    | float | 1       | 0 .. 1                         |
/// | effects volume   | "EffectsVolume"   | float | 1       | 0 .. 1                         |
/// | voice volume     | "VoiceVolume"     | float | 1       | 0 .. 1                         |
/// | field of view    | "FieldOfView"     | float | 60      | 40 .. 100 (vertical degrees)   |
/// | minimap rotation | "MinimapRotation" | int   | 0       | 0 north up, 1 turns with view  |
///
/// A stored value of the wrong kind or out of its range is refused with a warning naming the key
/// and the value, and the default is kept (the stored entry stays as it is until the player
/// changes that setting). A change out of range is refused the same way and changes nothing.

#include <array>
#include <cstdint>

namespace engine {

class Runtime;

enum class PlayerSetting : int32_t {
    LookSensitivity,
    InvertY,
    MasterVolume,
    EffectsVolume,
    VoiceVolume,
    FieldOfView,
    MinimapRotation,
};

/// One row of the table above; a switch is stored as an int, 0 or 1.
struct PlayerSettingInfo {
    const char* key;
    bool isSwitch;
    float defaultValue;
    float minValue;
    float maxValue;
};

inline constexpr int kPlayerSettingCount = 7;

const PlayerSettingInfo& InfoOf(PlayerSetting setting);

/// The values in force for the run, read from the stored settings on first use.
class PlayerSettings {
  public:
    float Get(PlayerSetting setting) const { return values_[static_cast<int>(setting)]; }
    bool IsOn(PlayerSetting setting) const { return Get(setting) != 0.0f; }

    float lookSensitivity() const { return Get(PlayerSetting::LookSensitivity); }
    bool invertY() const { return IsOn(PlayerSetting::InvertY); }
    float fieldOfView() const { return Get(PlayerSetting::FieldOfView); }
    bool minimapRotates() const { return IsOn(PlayerSetting::MinimapRotation); }
    /// The gain of a sound: the master volume times the effects or the voice volume.
    float VolumeOf(bool voice) const {
        return Get(PlayerSetting::MasterVolume) *
               Get(voice ? PlayerSetting::VoiceVolume : PlayerSetting::EffectsVolume);
    }

    /// All at their defaults.
    PlayerSettings();

  private:
    friend PlayerSettings& PlayerSettingsOf(Runtime& runtime);
    friend bool SetPlayerSetting(Runtime& runtime, PlayerSetting setting, float value);
    std::array<float, kPlayerSettingCount> values_{};
    bool loaded_ = false;
};

/// The run's player settings (read from StoredSettings(runtime) the first time).
PlayerSettings& PlayerSettingsOf(Runtime& runtime);

/// Changes a setting and stores it at once; a switch takes 0 or 1. A value out of range (or not
/// a number) is refused with a warning; returns whether the value was taken.
bool SetPlayerSetting(Runtime& runtime, PlayerSetting setting, float value);

}  // namespace engine
