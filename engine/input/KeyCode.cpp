/*
 * Turns text into key codes and back. KeyFromName lower-cases its input, then tries a single
 * letter or digit, the name table and last the numbered families through NumberedName; KeyName
 * goes the other way over the same table and code ranges. The two must change together, since a
 * name that KeyName returns has to read back as the same key.
 */
#include "engine/input/KeyCode.h"

#include <cctype>
#include <string>

namespace engine {

namespace {

struct NamedKey {
    std::string_view name;  // lower case
    KeyCode key;
};

// Several names may share a key and KeyName returns the first match, so order matters: UpArrow
// gives "up" because that entry precedes "uparrow". Lookup compares with lower-cased text, so an
// entry with a capital would never match.
constexpr NamedKey kKeyNames[] = {
    // The input names.
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"delete", KeyCode::Delete},
    {"enter", KeyCode::KeypadEnter},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"right", KeyCode::RightArrow},
    {"left", KeyCode::LeftArrow},
    {"insert", KeyCode::Insert},
    {"home", KeyCode::Home},
    {"end", KeyCode::End},
    {"page up", KeyCode::PageUp},
    {"page down", KeyCode::PageDown},
    {"right shift", KeyCode::RightShift},
    {"left shift", KeyCode::LeftShift},
    {"right ctrl", KeyCode::RightControl},
    {"left ctrl", KeyCode::LeftControl},
    {"right alt", KeyCode::RightAlt},
    {"left alt", KeyCode::LeftAlt},
    {"mouse 0", KeyCode::Mouse0},
    {"mouse 1", KeyCode::Mouse1},
    {"mouse 2", KeyCode::Mouse2},
    // The codes' own names, where they differ.
    {"uparrow", KeyCode::UpArrow},
    {"downarrow", KeyCode::DownArrow},
    {"rightarrow", KeyCode::RightArrow},
    {"leftarrow", KeyCode::LeftArrow},
    {"pageup", KeyCode::PageUp},
    {"pagedown", KeyCode::PageDown},
    {"rightshift", KeyCode::RightShift},
    {"leftshift", KeyCode::LeftShift},
    {"rightcontrol", KeyCode::RightControl},
    {"leftcontrol", KeyCode::LeftControl},
    {"rightalt", KeyCode::RightAlt},
    {"leftalt", KeyCode::LeftAlt},
    {"keypadenter", KeyCode::KeypadEnter},
    {"mouse0", KeyCode::Mouse0},
    {"mouse1", KeyCode::Mouse1},
    {"mouse2", KeyCode::Mouse2},
};

/// "n" followed by a number in first..last, for the numbered families ("f1", "alpha3", "[4]").
std::optional<int> NumberedName(std::string_view name, std::string_view prefix,
                                std::string_view suffix, int first, int last) {
    // Needs at least one character between prefix and suffix, so "[]" fails here and the length
    // passed to substr below cannot wrap around.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Two digits cap n at 99, so the loop cannot overflow. Leading zeros pass: "f01" reads as 1.
    if (digits.size() > 2) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < first || n > last) return std::nullopt;
    return n;
}

}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
    std::string lower(name);
    // tolower is undefined for most negative values, which a plain char holding a non-ASCII byte
    // can be, hence the cast through unsigned char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    if (lower.size() == 1) {
        const char c = lower[0];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
    }
    for (const NamedKey& entry : kKeyNames) {
        if (entry.name == lower) return entry.key;
    }
    if (const auto n = NumberedName(lower, "f", "", 1, 12)) {
        // This family starts at 1, hence the - 1: "f5" gives 282 + 5 - 1 = 286, which is F5.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + *n - 1);
    }
    if (const auto n = NumberedName(lower, "alpha", "", 0, 9)) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + *n);
    }
    if (const auto n = NumberedName(lower, "[", "]", 0, 9)) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + *n);
    }
    if (const auto n = NumberedName(lower, "keypad", "", 0, 9)) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + *n);
    }
    return std::nullopt;
}

std::string KeyName(KeyCode key) {
    const int code = static_cast<int>(key);
    // Letters and digits come back in upper case (119 gives "W"); KeyFromName lowers them again.
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) {
        return std::string(1, static_cast<char>(std::toupper(code)));
    }
    for (const NamedKey& entry : kKeyNames) {
        if (entry.key == key) return std::string(entry.name);
    }
    const int f1 = static_cast<int>(KeyCode::F1), keypad0 = static_cast<int>(KeyCode::Keypad0);
    // Code 293 gives 293 - 282 + 1 = 12, so "F12"; code 260 gives "[4]" on the next line.
    if (code >= f1 && code < f1 + 12) return "F" + std::to_string(code - f1 + 1);
    if (code >= keypad0 && code < keypad0 + 10) return "[" + std::to_string(code - keypad0) + "]";
    return "";
}

}  // namespace engine
