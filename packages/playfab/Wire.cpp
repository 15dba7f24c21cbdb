/*
 * Builds PlayFab's JSON envelopes on the answering side and takes them apart on the calling side.
 * SuccessResponse and ErrorResponse produce an HttpResponse; ParseResponse turns one back into
 * either a `data` object or a filled PlayFabError. Answers that are not PlayFab envelopes go
 * through ConnectionFailure, so a caller handles them like an unreachable service. The functions
 * keep no state between calls, and the status and error name lookups serve both directions.
 */
#include "packages/playfab/Wire.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/core/Limits.h"

namespace playfab {

namespace {

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// casts are needed since std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> FindHeader(const std::vector<std::pair<std::string, std::string>>& all,
                                      std::string_view name) {
    // Scans in order, so with duplicate headers the earliest one wins. The value is returned as a
    // copy.
    for (auto& [key, value] : all) {
        if (SameName(key, name)) return value;
    }
    return std::nullopt;
}

HttpResponse JsonResponse(int status, const Json& body) {
    HttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    response.body = body.dump();
    return response;
}

}  // namespace

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

// Details come out in key order, one line per message, with no trailing newline: message "Bad
// input" with Email: {"a", "b"} gives "Bad input\nEmail: a\nEmail: b".
std::string PlayFabError::GenerateErrorReport() const {
    std::string report = ErrorMessage;
    for (auto& [key, messages] : ErrorDetails) {
        for (auto& message : messages)
            report += fmt::format("\n{}: {}", key, message);
    }
    return report;
}

std::string HttpStatusWord(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 404:
            return "NotFound";
        case 405:
            return "MethodNotAllowed";
        case 413:
            return "RequestEntityTooLarge";
        case 415:
            return "UnsupportedMediaType";
        case 429:
            return "TooManyRequests";
        case 500:
            return "InternalServerError";
        case 503:
            return "ServiceUnavailable";
        default:
            // A status without a word here is given as its digits, such as "502".
            return std::to_string(status);
    }
}

int HttpStatusFor(PlayFabErrorCode code) {
    switch (code) {
        case PlayFabErrorCode::NotAuthenticated:
            return 401;
        case PlayFabErrorCode::InvalidAPIEndpoint:
            return 404;
        case PlayFabErrorCode::APIClientRequestRateLimitExceeded:
            return 429;
        case PlayFabErrorCode::InternalServerError:
            return 500;
        case PlayFabErrorCode::ServiceUnavailable:
            return 503;
        default:
            // Codes without a case of their own count as a bad request.
            return 400;
    }
}

// `data` should be a JSON object, even an empty one: ParseResponse refuses null, arrays and plain
// values with "no data".
HttpResponse SuccessResponse(Json data) {
    return JsonResponse(200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
}

HttpResponse ErrorResponse(PlayFabErrorCode code, std::string message,
                           std::map<std::string, std::vector<std::string>> details, int httpStatus,
                           int retryAfterSeconds) {
    // The chosen status goes into both the envelope and the HTTP status line, so the two agree. A
    // rate limit code with `httpStatus` 0 and `retryAfterSeconds` 5 gives 429, "TooManyRequests",
    // the body field 5 and the header "5".
    int status = httpStatus ? httpStatus : HttpStatusFor(code);
    Json body = {{"code", status},
                 {"status", HttpStatusWord(status)},
                 {"error", ErrorName(code)},
                 {"errorCode", static_cast<int>(code)},
                 {"errorMessage", std::move(message)}};
    // Optional fields have to be added before JsonResponse, which turns the body into text.
    if (!details.empty()) body["errorDetails"] = details;
    if (retryAfterSeconds > 0) body["retryAfterSeconds"] = retryAfterSeconds;
    HttpResponse response = JsonResponse(status, body);
    if (retryAfterSeconds > 0) {
        response.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
    }
    return response;
}

bool IsLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// HttpCode and HttpStatus keep their defaults, 0 and empty, which fits a call that got no answer.
// ParseResponse sets HttpCode afterwards, because there an answer did arrive.
PlayFabError ConnectionFailure(PlayFabErrorCode code, std::string message, std::string endpoint) {
    PlayFabError error;
    error.Error = static_cast<int>(code);
    error.ErrorName = ErrorName(code);
    error.ErrorMessage = std::move(message);
    error.ApiEndpoint = std::move(endpoint);
    return error;
}

// On success only `data` is set and `error` keeps its defaults; on failure `data` stays empty.
// Callers can therefore tell the two apart by `data` alone.
ParsedResponse ParseResponse(const HttpResponse& response, std::string_view endpoint) {
    ParsedResponse parsed;
    // Nesting is bounded as in scene files: every later reader of the tree (a copy, a dump into
    // a recording) walks it recursively.
    struct TooDeep {};
    Json body;
    try {
        // Malformed JSON gives a discarded value instead of an exception, but TooDeep, thrown by
        // the callback, still gets out. Throwing there stops the parse at the limit, before a
        // deeper tree is built.
        body = Json::parse(
            response.body,
            [](int depth, Json::parse_event_t, Json&) {
                if (depth > engine::limits::kMaxJsonDepth) throw TooDeep{};
                return true;
            },
            /*allow_exceptions=*/false);
    } catch (const TooDeep&) {
        parsed.error = ConnectionFailure(
            PlayFabErrorCode::ConnectionError,
            fmt::format("The server's answer to {} nests arrays and objects deeper than {} levels",
                        endpoint, engine::limits::kMaxJsonDepth),
            std::string(endpoint));
        parsed.error.HttpCode = response.status;
        return parsed;
    }
    // Fills `parsed` through the reference and returns a copy of it, so each use is a return that
    // ends the parse.
    auto notPlayFab = [&](std::string_view why) {
        parsed.error = ConnectionFailure(
            PlayFabErrorCode::ConnectionError,
            fmt::format("The server's answer to {} is not a PlayFab response (HTTP {}, {})",
                        endpoint, response.status, why),
            std::string(endpoint));
        parsed.error.HttpCode = response.status;
        return parsed;
    };
    if (body.is_discarded() || !body.is_object()) return notPlayFab("not a JSON object");

    // Both tests matter: an envelope with an `errorCode` is an error even under HTTP 200, and any
    // other status needs an `errorCode` to be understood.
    if (response.status == 200 && !body.contains("errorCode")) {
        auto data = body.find("data");
        if (data == body.end() || !data->is_object()) return notPlayFab("no data");
        parsed.data = *data;
        return parsed;
    }

    auto code = body.find("errorCode");
    if (code == body.end() || !code->is_number_integer()) return notPlayFab("no error code");
    PlayFabError& error = parsed.error;
    // The envelope's own values take precedence, and the HTTP status fills in what it lacks.
    // HttpCode is settled first because the default status word derives from it: HTTP 404 without
    // `code` and `status` gives 404 and "NotFound". In the same way Error is set before the
    // default for ErrorName.
    error.HttpCode = body.value("code", response.status);
    error.HttpStatus = body.value("status", HttpStatusWord(error.HttpCode));
    error.Error = code->get<int>();
    error.ErrorName = body.value("error", ErrorName(error.Error));
    error.ErrorMessage = body.value("errorMessage", std::string());
    error.ApiEndpoint = std::string(endpoint);
    if (auto details = body.find("errorDetails"); details != body.end() && details->is_object()) {
        for (auto& [key, messages] : details->items()) {
            // The entry is created before the messages are looked at, so a key with unusable
            // messages stays with an empty list and adds nothing to the report. A lone string is
            // taken as a list of one.
            auto& list = error.ErrorDetails[key];
            if (messages.is_array()) {
                for (auto& m : messages) {
                    if (m.is_string()) list.push_back(m.get<std::string>());
                }
            } else if (messages.is_string()) {
                list.push_back(messages.get<std::string>());
            }
        }
    }
    // The body's field takes precedence; the header counts only when that field is absent or not a
    // number. Header text that does not start with a number reads as 0, the same as no wait given.
    if (auto retry = body.find("retryAfterSeconds"); retry != body.end() && retry->is_number()) {
        error.RetryAfterSeconds = retry->get<int>();
    } else if (auto header = response.Header("Retry-After")) {
        error.RetryAfterSeconds = std::atoi(header->c_str());
    }
    return parsed;
}

// The switch settles three codes by itself; the others are looked up in the table.
std::string ErrorName(int code) {
    switch (static_cast<PlayFabErrorCode>(code)) {
        case PlayFabErrorCode::Success:
            return "Success";
        case PlayFabErrorCode::ConnectionError:
            return "ConnectionError";
        case PlayFabErrorCode::ConnectionTimeout:
            return "ConnectionTimeout";
        default:
            break;
    }
    const auto* begin = detail::kErrorNames;
    const auto* end = detail::kErrorNames + detail::kErrorNameCount;
    // Binary search, so kErrorNames must stay sorted by ascending code.
    auto it = std::lower_bound(begin, end, code,
                               [](const detail::NamedCode& e, int c) { return e.code < c; });
    // The search stops at the first entry not below `code`, which may be a higher one or the end.
    // With entries 10 and 12, code 11 lands on 12, fails this test and is returned as "11".
    if (it != end && it->code == code) return it->name;
    return std::to_string(code);
}

}  // namespace playfab
