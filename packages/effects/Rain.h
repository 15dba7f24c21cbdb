#pragma once
/// A screen filter of the camera it sits on: switched on and off by the component's enabled
/// flag, set up by its fields. Headless it is a flag and settings that dumps show; the window
/// draws it over its camera's picture while it is on.

#include "engine/Engine.h"

namespace effects {

/// Rain streaks over the picture.
class Rain : public engine::Component {
  public:
    /// How dense the streaks are, 0..1.
    float intensity = 0.5f;
    /// Direction of fall on the screen, degrees from straight down.
    float angle = 10.0f;
    /// How fast they fall, screens a second.
    float speed = 1.5f;

    static void Describe(engine::TypeBuilder<Rain>& t);
};

}  // namespace effects
