#pragma once
/// The run's choice of the local player's character: class-wide state of one run of the game.
///
/// Three places may choose, and the strongest one that has chosen wins when a match starts:
/// the menu (for the next match), then the command line (`--character`, for the whole run), then
/// the match scene's own `TarvexGameManager.localPlayer.character`.

#include "characters/StaticVariableClass.h"
#include "engine/core/Reflection.h"

namespace Tarvex::GameManager {

/// What the run has chosen so far; none where a place has not chosen.
struct RunCharacterChoice {
    CharacterIdentifier fromMenu = CharacterIdentifier::none;
    CharacterIdentifier fromCommandLine = CharacterIdentifier::none;

    /// The running runtime's choice.
    static RunCharacterChoice& Current();

    /// The character a match whose scene names `sceneCharacter` spawns.
    CharacterIdentifier For(CharacterIdentifier sceneCharacter) const {
        if (IsPlayable(fromMenu)) return fromMenu;
        if (IsPlayable(fromCommandLine)) return fromCommandLine;
        return sceneCharacter;
    }
};

/// The menu's choice for the next match (a value outside 1 to 4 clears it).
void ChooseCharacterForNextMatch(CharacterIdentifier character);

/// A scene control for the menu: a button calls `SelectCharacter` with a character by name or
/// number ("MARIA" or 1), which becomes the run's choice for the next match.
class CharacterSelection : public engine::Component {
  public:
    /// The choice as the menu last set it (for labels and dumps).
    CharacterIdentifier selected = CharacterIdentifier::none;

    void SelectCharacter(CharacterIdentifier character);

    static void Describe(engine::TypeBuilder<CharacterSelection>& t);
};

}  // namespace Tarvex::GameManager
