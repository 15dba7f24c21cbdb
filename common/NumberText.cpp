#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

namespace {

constexpr int kFloatDigits = 7;

/// A finite, non-zero magnitude as `digits` significant decimal digits d0.d1d2... × 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

/// Rounds `all`, the leading significant digits of a magnitude whose first one has the given
/// decimal exponent, to `count` digits, half away from zero on what `all` holds.
Decimal RoundDigits(const std::string& all, int exponent, int count) {
    Decimal d{all.substr(0, count), exponent};
    if (all[count] >= '5') {
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exponent;
        }
    }
    return d;
}

/// |v|'s first `count` significant decimal digits and the exponent of the first one, read from
/// its scientific text with `count - 1` digits after the point.
Decimal LeadingDigits(double magnitude, int count) {
    char buffer[160];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                      std::chars_format::scientific, count - 1);
    *end = '\0';
    const char* e = std::strchr(buffer, 'e');
    std::string all(1, buffer[0]);
    all.append(static_cast<const char*>(buffer + 2), e);
    return {std::move(all), std::atoi(e + 1)};
}

/// Rounds |v| to `count` significant digits, half away from zero on its exact decimal expansion,
/// so that a tie is a real tie (no round-half-even, no rounding twice). Sixteen digits, correctly
/// rounded, decide every case but the one where they end in a five and zeros: a float converts
/// to double exactly and differs from its sixteen digits by at most half of the last, so only
/// there can the rest of its expansion (fewer than 120 digits) tip the rounding either way.
Decimal RoundSignificant(float v, int count) {
    constexpr int kDeciding = 16;
    const double magnitude = std::fabs(static_cast<double>(v));
    Decimal leading = LeadingDigits(magnitude, kDeciding);
    bool tie = leading.digits[count] == '5';
    for (int i = count + 1; tie && i < kDeciding; ++i)
        tie = leading.digits[i] == '0';
    if (tie) leading = LeadingDigits(magnitude, 120);
    return RoundDigits(leading.digits, leading.exponent, count);
}

/// NaN and the infinities, or nullptr for a finite value.
const char* NonFinite(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return nullptr;
}

}  // namespace

std::string FormatFloat(float v) {
    if (const char* text = NonFinite(v)) return text;
    if (v == 0.0f) return "0";

    Decimal d = RoundSignificant(v, kFloatDigits);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();

    std::string out = v < 0 ? "-" : "";
    if (d.exponent >= kFloatDigits || d.exponent < -4) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += "." + d.digits.substr(1);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                      std::abs(d.exponent));
        return out + exponent;
    }
    if (d.exponent < 0) return out + "0." + std::string(-d.exponent - 1, '0') + d.digits;

    const size_t whole = static_cast<size_t>(d.exponent) + 1;
    if (d.digits.size() <= whole) return out + d.digits + std::string(whole - d.digits.size(), '0');
    return out + d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string FormatWhole(float v) {
    if (const char* text = NonFinite(v)) return text;
    if (v == 0.0f) return "0";

    // Round the 7-digit mantissa at the decimal point.
    const Decimal d = RoundSignificant(v, kFloatDigits);
    std::string whole;
    if (d.exponent < 0) {
        whole = d.exponent == -1 && d.digits[0] >= '5' ? "1" : "0";
    } else {
        const size_t count = static_cast<size_t>(d.exponent) + 1;
        whole = count >= d.digits.size() ? d.digits + std::string(count - d.digits.size(), '0')
                                         : d.digits.substr(0, count);
        if (count < d.digits.size() && d.digits[count] >= '5') {
            int i = static_cast<int>(whole.size()) - 1;
            while (i >= 0 && whole[i] == '9')
                whole[i--] = '0';
            if (i >= 0) {
                ++whole[i];
            } else {
                whole.insert(whole.begin(), '1');
            }
        }
    }
    if (whole == "0") return whole;
    return v < 0 ? "-" + whole : whole;
}

std::string FormatInt(int v) {
    return std::to_string(v);
}

std::string FormatBool(bool v) {
    return v ? "True" : "False";
}

std::string FormatPlaceholder(std::string_view pattern, std::string_view arg) {
    constexpr std::string_view kPlaceholder = "{0}";
    std::string out;
    size_t from = 0;
    for (size_t at; (at = pattern.find(kPlaceholder, from)) != std::string_view::npos;
         from = at + kPlaceholder.size()) {
        out.append(pattern.substr(from, at - from));
        out.append(arg);
    }
    out.append(pattern.substr(from));
    return out;
}

}  // namespace common
