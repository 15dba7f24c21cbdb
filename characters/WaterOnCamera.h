#pragma once
/// The wet-lens effects as cameras carry them: WaterCameraFXBase as it is.

#include "characters/WaterCameraFXBase.h"

class WaterOnCamera : public WaterCameraFXBase {
  public:
    void OnTriggerEnter(engine::Collider& other) override {
        WaterCameraFXBase::OnTriggerEnter(other);
    }
    void OnTriggerExit(engine::Collider& other) override {
        WaterCameraFXBase::OnTriggerExit(other);
    }

    static void Describe(engine::TypeBuilder<WaterOnCamera>& t);
};
