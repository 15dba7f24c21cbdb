/*
 * Finds the damageable owner of an object that was hit, applies shots to it and reports them.
 * LandShot deals the damage before it raises its event, so listeners see the health that is left.
 * Both events sit in one ShotEvents held by the current Runtime.
 */
#include "packages/character/Damageable.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace character {

Damageable* FindDamageable(engine::SceneObject& object) {
    for (engine::Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (auto* target = dynamic_cast<Damageable*>(c.get()); target && target->IsAlive())
                return target;
        }
    }
    return nullptr;
}

namespace {
struct ShotEvents {
    engine::Event<const LandedShot&> landed;
    engine::Event<const FiredShot&> fired;
};
}  // namespace

engine::Event<const LandedShot&>& ShotsLanded() {
    return engine::Runtime::Require().ClassState<ShotEvents>().landed;
}

engine::Event<const FiredShot&>& ShotsFired() {
    return engine::Runtime::Require().ClassState<ShotEvents>().fired;
}

void LandShot(Damageable& target, engine::SceneObject& shooter, std::string weapon, float damage) {
    // Read before the hit, so that striking an already dead target is never reported as a kill.
    const bool wasAlive = target.IsAlive();
    target.TakeHit(damage);
    LandedShot shot;
    shot.shooter = &shooter;
    // The target must also be a Component: this reference cast throws std::bad_cast otherwise.
    shot.victim = &dynamic_cast<engine::Component&>(target).gameObject();
    shot.weapon = std::move(weapon);
    shot.damage = damage;
    shot.killed = wasAlive && !target.IsAlive();
    ShotsLanded().Invoke(shot);
}

}  // namespace character
