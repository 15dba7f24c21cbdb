/*
 * Keeps the player's choices as a float array indexed by setting, backed by the stored settings.
 * The first call to PlayerSettingsOf fills it from the store, checking each entry against the
 * table, and later calls return the same object. SetPlayerSetting goes through that load first,
 * then checks the new value by the same rule before it changes both the array and the store.
 */
#include "engine/storage/PlayerSettings.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/StoredSettings.h"

namespace engine {

namespace {

// Rows are found by the number of the PlayerSetting value, so they must stand in the order of the
// enum; a new setting needs a row here, an enumerator and a higher kPlayerSettingCount.
constexpr PlayerSettingInfo kTable[kPlayerSettingCount] = {
    {"LookSensitivity", false, 1.0f, 0.1f, 5.0f}, {"InvertY", true, 0.0f, 0.0f, 1.0f},
    {"MasterVolume", false, 1.0f, 0.0f, 1.0f},    {"EffectsVolume", false, 1.0f, 0.0f, 1.0f},
    {"VoiceVolume", false, 1.0f, 0.0f, 1.0f},     {"FieldOfView", false, 60.0f, 40.0f, 100.0f},
    {"MinimapRotation", true, 0.0f, 0.0f, 1.0f},
};

// Both bounds are included. NaN and infinities are refused before the comparisons, and a switch
// must also be exactly 0 or 1: 0.5 lies between its bounds but is refused.
bool InRange(const PlayerSettingInfo& info, float value) {
    if (!std::isfinite(value) || value < info.minValue || value > info.maxValue) return false;
    return !info.isSwitch || value == 0.0f || value == 1.0f;
}

std::string RangeText(const PlayerSettingInfo& info) {
    return info.isSwitch ? "0 or 1" : fmt::format("{} to {}", info.minValue, info.maxValue);
}

}  // namespace

const PlayerSettingInfo& InfoOf(PlayerSetting setting) {
    return kTable[static_cast<int>(setting)];
}

PlayerSettings::PlayerSettings() {
    for (int i = 0; i < kPlayerSettingCount; ++i)
        values_[i] = kTable[i].defaultValue;
}

PlayerSettings& PlayerSettingsOf(Runtime& runtime) {
    auto& settings = runtime.ClassState<PlayerSettings>();
    if (settings.loaded_) return settings;
    // Marked before the entries are read, so a refused entry is warned about once and not on each
    // call.
    settings.loaded_ = true;
    const SettingsStore& store = StoredSettings(runtime);
    for (int i = 0; i < kPlayerSettingCount; ++i) {
        const PlayerSettingInfo& info = kTable[i];
        if (!store.HasKey(info.key)) continue;
        // Read as the other kind too, so that a wrong kind is reported rather than ignored.
        std::string shown;
        float value = NAN;
        if (info.isSwitch) {
            // Lies outside a switch's 0 to 1, so it can't hide a usable value. When it comes back,
            // `value` stays NaN and InRange refuses it.
            constexpr int kNone = -1000000;
            int stored = store.GetInt(info.key, kNone);
            if (stored != kNone) {
                value = static_cast<float>(stored);
                shown = std::to_string(stored);
            } else {
                shown = "a value that is not a whole number";
            }
        } else {
            // SetFloat never stores NaN, so getting it back means that the key holds another kind.
            value = store.GetFloat(info.key, NAN);
            shown = std::isnan(value) ? "a value that is not a number" : fmt::format("{}", value);
        }
        // A stored field of view of 120 fails here (40 to 100), so the constructor's 60 stays in
        // force.
        if (InRange(info, value)) {
            settings.values_[i] = value;
        } else {
            Log::Warning(
                fmt::format("Settings: '{}' is stored as {}, outside {}; the default {} "
                            "is used",
                            info.key, shown, RangeText(info), info.defaultValue));
        }
    }
    return settings;
}

bool SetPlayerSetting(Runtime& runtime, PlayerSetting setting, float value) {
    PlayerSettings& settings = PlayerSettingsOf(runtime);
    const PlayerSettingInfo& info = InfoOf(setting);
    if (!InRange(info, value)) {
        Log::Warning(fmt::format("Settings: {} is outside {} for '{}'; the setting stays {}", value,
                                 RangeText(info), info.key, settings.Get(setting)));
        return false;
    }
    // The array changes before the store is written, so when the save fails the new value still
    // holds for this run and the result is still true.
    settings.values_[static_cast<int>(setting)] = value;
    SettingsStore& store = StoredSettings(runtime);
    if (info.isSwitch) {
        store.SetInt(info.key, static_cast<int>(value));
    } else {
        store.SetFloat(info.key, value);
    }
    return true;
}

}  // namespace engine
