#pragma once
/// Sets the engine's shadow distance when it is created.

#include "engine/Engine.h"

/// Sets the shadow distance (of the quality level selected at that moment) to `shadowDistance`.
class ShadowDistance : public engine::Component {
  public:
    /// In world units.
    float shadowDistance = 2000.0f;

    void Awake() override;

    static void Describe(engine::TypeBuilder<ShadowDistance>& t);
};
