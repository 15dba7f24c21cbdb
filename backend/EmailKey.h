#pragma once
/// The key under which an e-mail address is unique: the same for every spelling that differs only
/// in case or in Unicode normalization ("üser@exämple.com", "ÜSER@EXÄMPLE.COM" and the decomposed
/// forms of either).

#include <optional>
#include <string>
#include <string_view>

namespace backend {

/// The address folded with Unicode's NFKC_Casefold mapping (ICU); nothing when it is not valid
/// UTF-8.
std::optional<std::string> EmailKey(std::string_view email);

}  // namespace backend
