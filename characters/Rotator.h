#pragma once
/// Spins its object at `speed` degrees a second about its own axes, once per frame: one turn for
/// each flag that is set, in the fixed order ForwardX, ForwardY, ForwardZ, ReverseX, ReverseY,
/// ReverseZ (the reverse ones the other way).

#include "engine/Engine.h"

class Rotator : public engine::Component {
  public:
    float speed = 0.0f;
    bool ForwardX = false;
    bool ForwardY = false;
    bool ForwardZ = false;
    bool ReverseX = false;
    bool ReverseY = false;
    bool ReverseZ = false;

    void Update() override;

    static void Describe(engine::TypeBuilder<Rotator>& t);
};
