/*
 * Converts between character identifiers and their names through one table, read in both
 * directions, so the two lookups agree.
 */
#include "characters/StaticVariableClass.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Tarvex::GameManager {

namespace {
struct Named {
    std::string_view name;
    CharacterIdentifier character;
};
// The names must be lower case, because CharacterFromName lowers its argument before comparing; an
// entry with a capital would never match.
constexpr std::array<Named, 4> kCharacters{{{"maria", CharacterIdentifier::MARIA},
                                            {"zain", CharacterIdentifier::ZAIN},
                                            {"varuzur", CharacterIdentifier::VARUZUR},
                                            {"damien", CharacterIdentifier::DAMIEN}}};
}  // namespace

std::optional<CharacterIdentifier> CharacterFromName(std::string_view name) {
    std::string lower(name);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Named& entry : kCharacters) {
        if (entry.name == lower) return entry.character;
    }
    return std::nullopt;
}

std::string_view CharacterName(CharacterIdentifier character) {
    for (const Named& entry : kCharacters) {
        if (entry.character == character) return entry.name;
    }
    // Reached by `none` and by a value that has no table entry.
    return "none";
}

}  // namespace Tarvex::GameManager
