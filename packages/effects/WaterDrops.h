#pragma once
/// A screen filter of the camera it sits on: switched on and off by the component's enabled
/// flag, set up by its fields. Headless it is a flag and settings that dumps show; the window
/// draws it over its camera's picture while it is on.

#include "engine/Engine.h"

namespace effects {

/// Water running down the lens.
class WaterDrops : public engine::Component {
  public:
    /// How much of the screen the drops cover, 0..1.
    float intensity = 0.6f;
    /// How fast they run down, screens a second.
    float speed = 0.3f;
    /// How strongly they bend the picture behind them.
    float distortion = 0.05f;

    static void Describe(engine::TypeBuilder<WaterDrops>& t);
};

}  // namespace effects
