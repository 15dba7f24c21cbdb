#pragma once
/// A sandbox controller: a rigid body driven by two on-screen joysticks, one to move (the whole
/// velocity is set, so the body does not fall while controlled) and one to aim the gun and fire.

#include "engine/Engine.h"

namespace joystick {
class Joystick;
}

class Movement : public engine::Component {
  public:
    /// Metres a second at full stick.
    float speed = 5.0f;
    engine::Ref<joystick::Joystick> moveJoy;
    engine::Ref<joystick::Joystick> rotateJoy;
    /// The gun that the aim stick turns.
    engine::Ref<engine::Transform> Gun;
    /// The muzzle point.
    engine::Ref<engine::Transform> bulletSpawn;
    /// The bullet to clone (a rigid body).
    engine::Template bulletTemplate;
    /// Least time between two shots, seconds.
    float attck_rate = 0.0f;
    /// A shot is allowed only once the game time is past this.
    float delay = 0.0f;

    void FixedUpdate() override;
    /// Fires one bullet if the fire delay has passed.
    void Shoot();

    static void Describe(engine::TypeBuilder<Movement>& t);
};
