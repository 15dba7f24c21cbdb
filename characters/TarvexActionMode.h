/*
 * Gives the abstract base a concrete type. Five overrides forward straight to TarvexAction, while
 * TurnOffAbility carries its own copy of the base's code, so a change to the codes belongs in
 * both.
 */
#pragma once
/// The ability component that characters carry: TarvexAction as it is.

#include "characters/TarvexAction.h"

class TarvexActionMode : public TarvexAction {
  public:
    void TurnOffAbility(int i) override;
    void Awake() override { TarvexAction::Awake(); }
    void Update() override { TarvexAction::Update(); }
    void LateUpdate() override { TarvexAction::LateUpdate(); }
    void SetAction() override { TarvexAction::SetAction(); }
    void SetZeroAction(int i) override { TarvexAction::SetZeroAction(i); }

    static void Describe(engine::TypeBuilder<TarvexActionMode>& t);
};
