/*
 * Registers the button's single field, its link to a shooter input.
 */
#include "characters/TarvexButton.h"

#include "packages/character/ShooterMeleeInput.h"

void TarvexButton::Describe(engine::TypeBuilder<TarvexButton>& t) {
    t.Name("TarvexButton");
    t.Field("shooterMeleeInput", &TarvexButton::shooterMeleeInput);
}
