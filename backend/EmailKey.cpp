/*
 * Turns an e-mail address into a comparison key: the bytes are checked as UTF-8, converted to
 * UTF-16, folded and normalized in one ICU step, and written back as UTF-8.
 */
#include "backend/EmailKey.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace backend {

namespace {

bool IsUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> EmailKey(std::string_view email) {
    // Checked first because fromUTF8 replaces malformed bytes with U+FFFD, which would give
    // different broken addresses the same key.
    if (email.size() > INT32_MAX || !IsUtf8(email)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString folded =
        fold->normalize(icu::UnicodeString::fromUTF8(
                            icu::StringPiece(email.data(), static_cast<int32_t>(email.size()))),
                        status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string key;
    folded.toUTF8String(key);
    return key;
}

}  // namespace backend
