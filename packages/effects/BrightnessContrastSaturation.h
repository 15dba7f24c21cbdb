#pragma once
/// A screen filter of the camera it sits on: switched on and off by the component's enabled
/// flag, set up by its fields. Headless it is a flag and settings that dumps show; the window
/// draws it over its camera's picture while it is on.

#include "engine/Engine.h"

namespace effects {

/// Brightness, contrast and saturation of the picture (1 leaves each as it is).
class BrightnessContrastSaturation : public engine::Component {
  public:
    float brightness = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;

    static void Describe(engine::TypeBuilder<BrightnessContrastSaturation>& t);
};

}  // namespace effects
