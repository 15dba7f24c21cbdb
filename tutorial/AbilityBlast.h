#pragma once
/// The ability's blast in the training ground: when the ability's animation ends (the
/// generic-animation action's end event), a projectile leaves the character along its facing,
/// which the camera holds on its heading while the ability is in use. The projectile template
/// stands on the goal layer (9, "TutorialGoal"), so it completes the goal when it flies into the
/// goal's trigger volume; it is gone after `lifetime` seconds wherever it is.

#include "engine/Engine.h"
#include "engine/scene/Template.h"

class AbilityBlast : public engine::Component {
  public:
    /// What is fired: an object with a rigid body, on layer 9.
    engine::Template projectile;
    /// Metres per second along the character's facing.
    float speed = 25.0f;
    /// Where it leaves from, in the character's own space (chest height, a little ahead).
    engine::Vector3 launchOffset{0.0f, 1.2f, 0.8f};
    /// Seconds of game time before a projectile that has reached nothing is removed.
    float lifetime = 3.0f;
    /// The character it leaves from; the start-up sets it once the character is spawned.
    engine::Ref<engine::Transform> shooter;
    /// Projectiles fired so far.
    int fired = 0;

    /// Fires one projectile from `shooter`.
    void Fire();

    static void Describe(engine::TypeBuilder<AbilityBlast>& t);
};
