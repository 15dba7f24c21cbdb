#pragma once
/// PlayFab's error codes: the ones this game and the local back end use by name, and the name of
/// any code from PlayFab's full list.

#include <cstddef>
#include <string>

namespace playfab {

/// The codes used by name. The numbers are PlayFab's, except the two client-side codes below 500,
/// which the client raises itself when no answer from the service could be had.
enum class PlayFabErrorCode : int {
    Success = 0,
    ConnectionError = 1,    // client-side: the service could not be reached or answered nonsense
    ConnectionTimeout = 2,  // client-side: the request ran out of time
    InvalidParams = 1000,
    AccountNotFound = 1001,
    InvalidTitleId = 1004,
    InvalidEmailAddress = 1005,
    EmailAddressNotAvailable = 1006,
    InvalidUsername = 1007,
    InvalidPassword = 1008,
    UsernameNotAvailable = 1009,
    AccountAlreadyLinked = 1011,
    AccountNotLinked = 1014,
    UnknownError = 1039,
    InvalidRequest = 1071,
    NotAuthenticated = 1074,
    InternalServerError = 1110,
    DeviceNotLinked = 1120,
    ServiceUnavailable = 1123,
    InvalidAPIEndpoint = 1131,
    InvalidEmailOrPassword = 1142,
    InvalidContentType = 1144,
    LinkedIdentifierAlreadyClaimed = 1184,
    APIClientRequestRateLimitExceeded = 1199,
    InvalidJSONContent = 1200,
};

/// The name of `code` in PlayFab's code list (or of a client-side code); the number as text when
/// the list has no name for it.
std::string ErrorName(int code);
inline std::string ErrorName(PlayFabErrorCode code) {
    return ErrorName(static_cast<int>(code));
}

namespace detail {
struct NamedCode {
    int code;
    const char* name;
};
extern const NamedCode kErrorNames[];
extern const size_t kErrorNameCount;
}  // namespace detail

}  // namespace playfab
