/*
 * Handles the in-use codes and registers the type with the fields and operations shared by the
 * base.
 */
#include "characters/TarvexActionMode.h"

void TarvexActionMode::TurnOffAbility(int i) {
    if (i == 1) isUsingAbility = false;
    if (i == 2) isUsingAbility = true;
}

void TarvexActionMode::Describe(engine::TypeBuilder<TarvexActionMode>& t) {
    t.Name("TarvexActionMode");
    DescribeAction(t);
}
