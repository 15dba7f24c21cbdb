#pragma once
/// The character's special ability: it recharges over `actionRestoreTime` seconds of game time,
/// showing the progress on the ability button's fill, then becomes ready (the glow material
/// emits, the button shows, the generic-animation action is switched on). Events of the ability's
/// animation, wired in the scene, mark it in use (`TurnOffAbility(2)` / `(1)`) and spend it
/// (`SetZeroAction(1)`). In tutorial mode the timer stands still and the ability is ready again
/// as soon as it is spent.

#include "characters/StaticVariableClass.h"
#include "engine/Engine.h"
#include "packages/character/Damageable.h"

namespace engine {
class Animator;
class Image;
class Material;
}  // namespace engine

namespace character {
class GenericAnimationAction;
}

/// The abstract base: every field and overridable operation. Characters carry TarvexActionMode.
class TarvexAction : public engine::Component, public character::AbilityUse {
  public:
    using CharacterIdentifier = Tarvex::GameManager::StaticVariableClass::CharacterIdentifier;

    TarvexAction();
    ~TarvexAction() override = 0;

    /// Whose ability this is; read by nothing.
    CharacterIdentifier character = CharacterIdentifier::none;
    /// Set while the ability's animation plays; the third-person camera reads it.
    bool isUsingAbility = false;
    /// Found on the same object when the component is created.
    engine::Ref<character::GenericAnimationAction> genericAnimation;
    /// The recharge timer runs.
    bool startCountDown = false;
    /// Seconds recharged so far.
    float actionCoolTime = 0.0f;
    /// Seconds needed to recharge.
    float actionRestoreTime = 0.0f;
    /// The ability button (an image and a canvas group on it).
    engine::Ref<engine::SceneObject> uiForActions;
    /// The glow material; its "_EMISSION" keyword shows the ready state.
    engine::Ref<engine::Material> blueVaruzur;
    /// The recharge fill; its object shows while recharging.
    engine::Ref<engine::Image> uiFill;
    /// The ability's icon; its object is hidden while recharging.
    engine::Ref<engine::Image> abilityIcon;
    /// The ready animation of the ability interface (an image on its object too).
    engine::Ref<engine::Animator> uiCanvas;
    /// The lock overlay of the ability button.
    engine::Ref<engine::SceneObject> uiLock;
    /// Tutorial mode: the ability is made ready by the tutorial only.
    bool isTuto = false;

    // Overridable operations, in slot order.
    /// 1 clears `isUsingAbility`, 2 sets it, any other code changes nothing.
    virtual void TurnOffAbility(int i);
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    /// Makes the ability ready.
    virtual void SetAction();
    /// 1 spends the ability and restarts the recharge; any other code does nothing.
    virtual void SetZeroAction(int i);

    bool IsUsingAbility() const override { return isUsingAbility; }

    static void Describe(engine::TypeBuilder<TarvexAction>& t);

  protected:
    /// What the late step schedules once recharged: SetAction, unless the ability has been
    /// spent in the meantime.
    void SetActionIfRecharged();

    /// The registration every concrete ability shares.
    template <class T>
    static void DescribeAction(engine::TypeBuilder<T>& t);
};
