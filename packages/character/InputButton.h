#pragma once
/// An on-screen button of the character's input: a UI button's click calls `Press`, which feeds
/// the same input as its key. Jump, crouch, slide, reload, the ability's action and pick-up count
/// in the frame of the press; run, fire and aim switch between held and released.

#include "engine/Engine.h"

namespace character {

class ShooterMeleeInput;

class InputButton : public engine::Component {
  public:
    enum class Action { Jump, Crouch, Slide, Run, Fire, Aim, Reload, Ability, PickUp };

    /// Whose input it feeds (the match hands the spawned character's over).
    engine::Ref<ShooterMeleeInput> input;
    Action action = Action::Jump;
    /// For run, fire and aim: whether the button holds its input now.
    bool held = false;

    void Press();

    static void Describe(engine::TypeBuilder<InputButton>& t);
};

}  // namespace character
