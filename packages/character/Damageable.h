#pragma once
/// What a shot hits: any component that takes damage implements this, and a shot looks for it on
/// the object of the collider it hits and then on that object's ancestors.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace character {

class Damageable {
  public:
    virtual ~Damageable() = default;
    /// Takes `damage` health from a shot.
    virtual void TakeHit(float damage) = 0;
    /// Whether it still counts as alive (a dead target is not shot at again).
    virtual bool IsAlive() const = 0;
};

/// The first live Damageable on `object` or its ancestors, or nullptr.
Damageable* FindDamageable(engine::SceneObject& object);

/// One shot that struck something that takes damage, as the HUD hears of it.
struct LandedShot {
    /// The object of whoever fired (the character holding the weapon, or the AI shooter).
    engine::SceneObject* shooter = nullptr;
    /// The object of the Damageable that was hit.
    engine::SceneObject* victim = nullptr;
    /// The weapon's name as the player reads it ("" when it has none).
    std::string weapon;
    float damage = 0.0f;
    /// Whether this shot took the victim's last health.
    bool killed = false;
};

/// Raised for every shot that lands, by the player's weapons and the AI shooters alike; one per
/// run of the game.
engine::Event<const LandedShot&>& ShotsLanded();

/// Hits `target` (a component) with `damage` and tells the listeners of ShotsLanded.
void LandShot(Damageable& target, engine::SceneObject& shooter, std::string weapon, float damage);

/// One shot as it was fired, after its ray: where it left and where it ended. Effects (the
/// muzzle's flash, sparks where it struck, the camera's recoil) hear of every shot through this.
struct FiredShot {
    /// The object of whoever fired (the character holding the weapon, or the AI shooter).
    engine::SceneObject* shooter = nullptr;
    /// The point it left from, and the object it leaves from when it has one (a weapon's muzzle),
    /// which a flash follows while it shows.
    engine::Vector3 from{0.0f};
    engine::Transform* muzzle = nullptr;
    /// Where it ended: the point it struck, or the end of its reach.
    engine::Vector3 to{0.0f};
    /// Whether it struck a surface at `to`, facing `normal`.
    bool struck = false;
    engine::Vector3 normal{0.0f, 1.0f, 0.0f};
    /// The object of the Damageable it hit, or nullptr (a wall, the ground, a miss).
    engine::SceneObject* victim = nullptr;
    /// Degrees the shooter's view kicks up with it (the weapon's recoil).
    float recoil = 0.0f;
};

/// Raised for every shot fired, by the player's weapons and the AI shooters alike, after the
/// shot's own work (damage, ShotsLanded) is done; one per run of the game.
engine::Event<const FiredShot&>& ShotsFired();

/// What the third-person camera asks of the character's ability: whether it is in use.
class AbilityUse {
  public:
    virtual ~AbilityUse() = default;
    virtual bool IsUsingAbility() const = 0;
};

}  // namespace character
