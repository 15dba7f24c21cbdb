#pragma once
/// The sandbox's projectile: gone `lifeTime` seconds after it was made, or in the frame it
/// touches anything.

#include "engine/Engine.h"

class Bullet : public engine::Component {
  public:
    float lifeTime = 3.0f;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeBuilder<Bullet>& t);
};
