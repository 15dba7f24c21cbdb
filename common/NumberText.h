#pragma once
/// The texts the game makes of numbers: the general float format, the countdown's whole numbers,
/// integers, booleans and `{0}` placeholders. Invariant culture throughout.

#include <string>
#include <string_view>

namespace common {

/// General format with 7 significant digits and no trailing zeros ("85.5", "0.3333333"); exponent
/// form from 1E+07 on and below 0.0001 ("1.234568E+07", "1E-05"). Zero is "0", never "-0".
std::string FormatFloat(float v);

/// The countdown's whole number: the value cut to 7 significant digits, then rounded half away
/// from zero ("3" for 2.5, "-3" for -2.5); a value that rounds to zero is "0", never "-0".
std::string FormatWhole(float v);

std::string FormatInt(int v);

/// "True" or "False".
std::string FormatBool(bool v);

/// `pattern` with every "{0}" replaced by `arg`.
std::string FormatPlaceholder(std::string_view pattern, std::string_view arg);

}  // namespace common
