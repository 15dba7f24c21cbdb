/*
 * Passes a button press on to the shared ShooterMeleeInput: momentary actions make one call, while
 * run, fire and aim flip `held` and send the new state.
 */
#include "packages/character/InputButton.h"

#include "packages/character/ShooterMeleeInput.h"

namespace character {

void InputButton::Press() {
    // `input` has to be set by the time of the first press.
    ShooterMeleeInput& in = *input;
    switch (action) {
        case Action::Jump:
            in.PressJump();
            break;
        case Action::Crouch:
            in.PressCrouch();
            break;
        case Action::Slide:
            in.PressSlide();
            break;
        case Action::Reload:
            in.PressReload();
            break;
        case Action::Ability:
            in.PressAction();
            break;
        case Action::PickUp:
            in.PressPickUp();
            break;
        case Action::Run:
            // Flipped before it is sent: starting from false, the first press sends true and the
            // second sends false. The fire and aim cases work the same way.
            held = !held;
            in.SetRun(held);
            break;
        case Action::Fire:
            held = !held;
            in.SetFire(held);
            break;
        case Action::Aim:
            held = !held;
            in.SetAim(held);
            break;
    }
}

void InputButton::Describe(engine::TypeBuilder<InputButton>& t) {
    t.Name("InputButton");
    t.Field("input", &InputButton::input);
    t.Field("action", &InputButton::action);
    t.Field("held", &InputButton::held);
    t.Operation("Press", &InputButton::Press);
}

}  // namespace character
