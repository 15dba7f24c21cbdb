/*
 * Stores the menu's choice in state held by the running runtime, which must exist before a choice
 * is made or read.
 */
#include "characters/CharacterChoice.h"

#include "engine/core/Runtime.h"

namespace Tarvex::GameManager {

RunCharacterChoice& RunCharacterChoice::Current() {
    return engine::Runtime::Require().ClassState<RunCharacterChoice>();
}

void ChooseCharacterForNextMatch(CharacterIdentifier character) {
    // An unplayable value overwrites an earlier menu choice with none, so For falls through to the
    // command line.
    RunCharacterChoice::Current().fromMenu =
        IsPlayable(character) ? character : CharacterIdentifier::none;
}

void CharacterSelection::SelectCharacter(CharacterIdentifier character) {
    // Same test as in the call below, keeping selected equal to fromMenu.
    selected = IsPlayable(character) ? character : CharacterIdentifier::none;
    ChooseCharacterForNextMatch(character);
}

void CharacterSelection::Describe(engine::TypeBuilder<CharacterSelection>& t) {
    t.Name("CharacterSelection");
    t.Field("selected", &CharacterSelection::selected);
    t.Operation("SelectCharacter", &CharacterSelection::SelectCharacter);
}

}  // namespace Tarvex::GameManager
