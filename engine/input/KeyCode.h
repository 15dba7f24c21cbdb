#pragma once
/// Key codes of keyboard keys and mouse buttons, and their names in scripts and scene files.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Printable keys use their (lower-case) character codes; the others lie above 255.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    Keypad0 = 256,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
};

/// One more than the largest key code.
inline constexpr int kKeyCodeCount = 326;

/// The key a name denotes, ignoring case: the input names ("escape", "space", "up", "left shift",
/// "f1", "mouse 0", "[0]"), a letter or digit ("F", "f", "1"), or the code's own name
/// ("UpArrow", "Alpha1"). None for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);
/// The name that KeyFromName reads back as `key`: the input name where there is one ("left
/// shift", "mouse 0"), else the letter, digit, "F1".."F12" or "[0]".."[9]"; "" for None or a
/// code that is no key.
std::string KeyName(KeyCode key);

}  // namespace engine
