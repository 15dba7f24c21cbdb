#pragma once
/// The game's shared enumeration of the playable characters.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tarvex::GameManager {

/// Holds only the character identifier; nothing to construct.
struct StaticVariableClass {
    StaticVariableClass() = delete;

    /// The four playable characters; 0 (none) is every field's default.
    enum class CharacterIdentifier : int32_t {
        none = 0,
        MARIA = 1,
        ZAIN = 2,
        VARUZUR = 3,
        DAMIEN = 4,
    };
};

using CharacterIdentifier = StaticVariableClass::CharacterIdentifier;

/// The identifier of a character by its name, ignoring case ("maria", "Zain", "DAMIEN"), or
/// nullopt for any other name ("none" included: it is not a character).
std::optional<CharacterIdentifier> CharacterFromName(std::string_view name);
/// The lower-case name of a playable character ("maria"), or "none".
std::string_view CharacterName(CharacterIdentifier character);
/// Whether the value is one of the four playable characters (1 to 4).
constexpr bool IsPlayable(CharacterIdentifier character) {
    const auto value = static_cast<int32_t>(character);
    return value >= 1 && value <= 4;
}

}  // namespace Tarvex::GameManager
