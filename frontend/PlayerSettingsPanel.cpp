/*
 * Connects the stored player settings to the menu's sliders, switches and value texts. A control's
 * operation goes to Change, which hands the value to the settings store and then calls Show; Start
 * calls Show for each setting in turn. Show reads from the store and writes to the controls
 * without notifying them, so data goes round once and stops. The panel keeps no copy of the
 * values.
 */
#include "frontend/PlayerSettingsPanel.h"

#include <fmt/format.h>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using engine::PlayerSetting;

void PlayerSettingsPanel::Start() {
    // Counts through the enum by number, so the settings must run from 0 to kPlayerSettingCount -
    // 1 without gaps.
    for (int i = 0; i < engine::kPlayerSettingCount; ++i)
        Show(static_cast<PlayerSetting>(i));
}

void PlayerSettingsPanel::Change(PlayerSetting setting, float value) {
    engine::SetPlayerSetting(runtime(), setting, value);
    // Show is given the setting and not the value, so it reads back what the store holds. After a
    // refused value this moves the control back to the setting in force.
    Show(setting);
}

void PlayerSettingsPanel::Show(PlayerSetting setting) {
    const float value = engine::PlayerSettingsOf(runtime()).Get(setting);
    // Gathers what one setting needs, so the writing at the end is the same for sliders and
    // switches. Members left null are skipped there.
    struct Controls {
        engine::Slider* slider = nullptr;
        engine::Toggle* toggle = nullptr;
        engine::Text* text = nullptr;
        std::string shown;
    };
    // Used by the three volumes, which are stored as fractions: 0.5 is shown as "50%".
    const std::string percent = fmt::format("{:.0f}%", value * 100.0f);
    Controls c;
    // There is no default case: a setting added to the enum needs a case here, or its control and
    // text stay unchanged.
    switch (setting) {
        case PlayerSetting::LookSensitivity:
            // A multiplier with two decimals: 1.5 is shown as "1.50x".
            c = {lookSensitivity.Get(), nullptr, lookSensitivityText.Get(),
                 fmt::format("{:.2f}x", value)};
            break;
        case PlayerSetting::InvertY:
            c.toggle = invertY.Get();
            break;
        case PlayerSetting::MasterVolume:
            c = {masterVolume.Get(), nullptr, masterVolumeText.Get(), percent};
            break;
        case PlayerSetting::EffectsVolume:
            c = {effectsVolume.Get(), nullptr, effectsVolumeText.Get(), percent};
            break;
        case PlayerSetting::VoiceVolume:
            c = {voiceVolume.Get(), nullptr, voiceVolumeText.Get(), percent};
            break;
        case PlayerSetting::FieldOfView:
            c = {fieldOfView.Get(), nullptr, fieldOfViewText.Get(), fmt::format("{:.0f}", value)};
            break;
        case PlayerSetting::MinimapRotation:
            c.toggle = minimapRotation.Get();
            break;
    }
    // A notifying set would call the control's operation again, and through Change come back here.
    if (c.slider) c.slider->SetValueWithoutNotify(value);
    // Switches are stored as numbers: 0 is off and any other value is on, matching the 1 and 0
    // that the operations pass.
    if (c.toggle) c.toggle->SetIsOnWithoutNotify(value != 0.0f);
    if (c.text) c.text->SetText(c.shown);
}

void PlayerSettingsPanel::Describe(engine::TypeBuilder<PlayerSettingsPanel>& t) {
    t.Name("PlayerSettingsPanel");
    t.Field("lookSensitivity", &PlayerSettingsPanel::lookSensitivity);
    t.Field("invertY", &PlayerSettingsPanel::invertY);
    t.Field("masterVolume", &PlayerSettingsPanel::masterVolume);
    t.Field("effectsVolume", &PlayerSettingsPanel::effectsVolume);
    t.Field("voiceVolume", &PlayerSettingsPanel::voiceVolume);
    t.Field("fieldOfView", &PlayerSettingsPanel::fieldOfView);
    t.Field("minimapRotation", &PlayerSettingsPanel::minimapRotation);
    t.Field("lookSensitivityText", &PlayerSettingsPanel::lookSensitivityText);
    t.Field("masterVolumeText", &PlayerSettingsPanel::masterVolumeText);
    t.Field("effectsVolumeText", &PlayerSettingsPanel::effectsVolumeText);
    t.Field("voiceVolumeText", &PlayerSettingsPanel::voiceVolumeText);
    t.Field("fieldOfViewText", &PlayerSettingsPanel::fieldOfViewText);
    t.Operation("SetLookSensitivity", &PlayerSettingsPanel::SetLookSensitivity);
    t.Operation("SetInvertY", &PlayerSettingsPanel::SetInvertY);
    t.Operation("SetMasterVolume", &PlayerSettingsPanel::SetMasterVolume);
    t.Operation("SetEffectsVolume", &PlayerSettingsPanel::SetEffectsVolume);
    t.Operation("SetVoiceVolume", &PlayerSettingsPanel::SetVoiceVolume);
    t.Operation("SetFieldOfView", &PlayerSettingsPanel::SetFieldOfView);
    t.Operation("SetMinimapRotation", &PlayerSettingsPanel::SetMinimapRotation);
}
