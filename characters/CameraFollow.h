#pragma once
/// A sandbox camera that follows its target over the ground plane: every physics step it covers
/// a tenth of the way to the target's x and z (z shifted by `ZOffset`), keeping its own height.

#include "engine/Engine.h"

class CameraFollow : public engine::Component {
  public:
    engine::Ref<engine::Transform> target;
    float ZOffset = 0.0f;

    void FixedUpdate() override;

    static void Describe(engine::TypeBuilder<CameraFollow>& t);
};
