#pragma once
/// The wet-lens effects of a camera: switched on when the camera's object enters water (a
/// collider tagged "Water", exactly) and off when it leaves. Entries and exits are not counted:
/// leaving either of two overlapping volumes switches the effects off.

#include "engine/Engine.h"

namespace engine {
class Animator;
}
namespace effects {
class BrightnessContrastSaturation;
class Rain;
class WaterDrops;
}  // namespace effects

/// The abstract base; cameras carry WaterOnCamera.
class WaterCameraFXBase : public engine::Component {
  public:
    ~WaterCameraFXBase() override = 0;

    /// Water drops on the lens: on while in water.
    engine::Ref<effects::WaterDrops> waterPro;
    /// Rain on the lens; set in the scene, used by no operation.
    engine::Ref<effects::Rain> waterProRain;
    /// Brightness, contrast and saturation: on while in water.
    engine::Ref<effects::BrightnessContrastSaturation> brightFilter;
    /// Told "playSet" on every entry and every exit.
    engine::Ref<engine::Animator> rainAnim;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<WaterCameraFXBase>& t);

  protected:
    template <class T>
    static void DescribeEffects(engine::TypeBuilder<T>& t);
};
