#pragma once
/// The settings panel of the menu: the player's look, sound, view and minimap choices (see
/// engine/storage/PlayerSettings.h), each on a slider or a switch wired to its operation here.

#include "engine/Engine.h"
#include "engine/storage/PlayerSettings.h"

namespace engine {
class Slider;
class Text;
class Toggle;
}  // namespace engine

/// On start, shows the settings in force on its controls (their listeners not told). Each control
/// calls its operation with the new value, which stores it at once; a value out of the setting's
/// range is refused and the control shows the setting in force again. A value's text (optional)
/// shows each slider's setting as a number.
class PlayerSettingsPanel : public engine::Component {
  public:
    engine::Ref<engine::Slider> lookSensitivity;
    engine::Ref<engine::Toggle> invertY;
    engine::Ref<engine::Slider> masterVolume;
    engine::Ref<engine::Slider> effectsVolume;
    engine::Ref<engine::Slider> voiceVolume;
    engine::Ref<engine::Slider> fieldOfView;
    engine::Ref<engine::Toggle> minimapRotation;
    /// Beside the sliders above, in the same order: their values as numbers (each may be none).
    engine::Ref<engine::Text> lookSensitivityText;
    engine::Ref<engine::Text> masterVolumeText;
    engine::Ref<engine::Text> effectsVolumeText;
    engine::Ref<engine::Text> voiceVolumeText;
    engine::Ref<engine::Text> fieldOfViewText;

    void Start() override;

    void SetLookSensitivity(float value) { Change(engine::PlayerSetting::LookSensitivity, value); }
    void SetInvertY(bool on) { Change(engine::PlayerSetting::InvertY, on ? 1.0f : 0.0f); }
    void SetMasterVolume(float value) { Change(engine::PlayerSetting::MasterVolume, value); }
    void SetEffectsVolume(float value) { Change(engine::PlayerSetting::EffectsVolume, value); }
    void SetVoiceVolume(float value) { Change(engine::PlayerSetting::VoiceVolume, value); }
    void SetFieldOfView(float value) { Change(engine::PlayerSetting::FieldOfView, value); }
    void SetMinimapRotation(bool on) {
        Change(engine::PlayerSetting::MinimapRotation, on ? 1.0f : 0.0f);
    }

    static void Describe(engine::TypeBuilder<PlayerSettingsPanel>& t);

  private:
    void Change(engine::PlayerSetting setting, float value);
    /// Puts the setting in force on its control and its text.
    void Show(engine::PlayerSetting setting);
};
