#pragma once
/// Spins its object about its own z axis at `speed` degrees a second, once per physics step.

#include "engine/Engine.h"

class AirConFan : public engine::Component {
  public:
    float speed = 0.0f;

    void FixedUpdate() override;

    static void Describe(engine::TypeBuilder<AirConFan>& t);
};
