/*
 * Turns the shooter's current pose into one launched projectile: spawns it, gives it velocity if
 * it has a rigid body, and hands it to a delayed destroy.
 */
#include "tutorial/AbilityBlast.h"

#include "engine/physics/RigidBody.h"

void AbilityBlast::Fire() {
    const engine::Transform& from = *shooter;
    const engine::Quaternion facing = from.rotation();
    // Rotating the offset first keeps its 0.8 ahead of the shooter whichever way it faces.
    const engine::Vector3 start = from.position() + facing * launchOffset;
    engine::SceneObject& shot = engine::Instantiate(projectile, start, facing);
    if (auto* body = shot.GetComponent<engine::RigidBody>())
        body->SetVelocity(from.forward() * speed);
    // Set for a shot without a body too.
    engine::Destroy(&shot, lifetime);
    ++fired;
}

void AbilityBlast::Describe(engine::TypeBuilder<AbilityBlast>& t) {
    t.Name("AbilityBlast");
    t.Field("projectile", &AbilityBlast::projectile);
    t.Field("speed", &AbilityBlast::speed);
    t.Field("launchOffset", &AbilityBlast::launchOffset);
    t.Field("lifetime", &AbilityBlast::lifetime);
    t.Field("shooter", &AbilityBlast::shooter);
    t.Field("fired", &AbilityBlast::fired);
    t.Operation("Fire", &AbilityBlast::Fire);
}
