#pragma once
/// PlayFab's wire format: HTTP requests and answers as the transports carry them, the envelopes
/// around results and errors, and the error record with its report text.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "packages/playfab/ErrorCodes.h"

namespace playfab {

using Json = nlohmann::json;

/// An HTTP request as a transport carries it. Header names compare without regard to case.
struct HttpRequest {
    std::string method = "POST";
    std::string path;  // e.g. "/Client/LoginWithCustomID"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string clientAddress;  // the peer's address, for throttling ("in-process" in-process)

    /// The first header called `name`, if any.
    std::optional<std::string> Header(std::string_view name) const;
};

/// An HTTP answer.
struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> Header(std::string_view name) const;
};

/// A failed call as PlayFab reports it (the error envelope), or as the client reports a transport
/// failure (codes ConnectionError and ConnectionTimeout, HTTP code 0).
struct PlayFabError {
    int HttpCode = 0;
    std::string HttpStatus;
    int Error = 0;  // the numeric PlayFab error code
    std::string ErrorName;
    std::string ErrorMessage;
    std::map<std::string, std::vector<std::string>> ErrorDetails;
    int RetryAfterSeconds = 0;  // throttling only
    std::string ApiEndpoint;    // the call's path, e.g. "/Client/LinkCustomID"

    PlayFabErrorCode Code() const { return static_cast<PlayFabErrorCode>(Error); }
    /// The message, then one line "key: message" per detail.
    std::string GenerateErrorReport() const;
};

/// The word PlayFab puts in `status` for an HTTP status code ("OK", "BadRequest", ...).
std::string HttpStatusWord(int status);

/// The success envelope {"code": 200, "status": "OK", "data": ...}.
HttpResponse SuccessResponse(Json data);

/// An error envelope. `httpStatus` 0: the status that goes with `code` (HttpStatusFor);
/// `retryAfterSeconds` above 0 adds the throttling field and the Retry-After header.
HttpResponse ErrorResponse(PlayFabErrorCode code, std::string message,
                           std::map<std::string, std::vector<std::string>> details = {},
                           int httpStatus = 0, int retryAfterSeconds = 0);

/// The HTTP status the local back end answers `code` with.
int HttpStatusFor(PlayFabErrorCode code);

/// What an answer says: the result's `data`, or the error. `endpoint` is recorded in the error.
struct ParsedResponse {
    std::optional<Json> data;
    PlayFabError error;
};
ParsedResponse ParseResponse(const HttpResponse& response, std::string_view endpoint);

/// Whether `host` names this machine's loopback interface ("localhost", 127.x.x.x, ::1 with or
/// without brackets): the only hosts that plain HTTP may be spoken to or served on.
bool IsLoopbackHost(std::string_view host);

/// A client-side error: the service could not be reached (or gave no PlayFab answer).
PlayFabError ConnectionFailure(PlayFabErrorCode code, std::string message, std::string endpoint);

}  // namespace playfab
