#pragma once
/// What a shot hits: any component that takes damage implements this, and a shot looks for it on
/// the object of the collider it hits and then on that object's ancestors.

namespace engine {
class SceneObject;
}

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

/// What the third-person camera asks of the character's ability: whether it is in use.
class AbilityUse {
  public:
    virtual ~AbilityUse() = default;
    virtual bool IsUsingAbility() const = 0;
};

}  // namespace character
