// The back end's router from the bytes of a request: "METHOD PATH", header lines "Name: value",
// an empty line, then the body. Every answer must be PlayFab's JSON envelope with a status that
// HTTP allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/Router.h"

namespace {

// Splits the bytes without ever refusing them: a missing part is left empty. The path is
// everything after the first space, so "GET /a b" gives the path "/a b".
playfab::HttpRequest RequestFrom(std::string_view bytes) {
    playfab::HttpRequest request;
    // Cuts one line off the front of `bytes`, ending in LF or CRLF. Without a newline it takes all
    // that is left.
    auto line = [&bytes]() {
        size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return text;
    };
    std::string_view first = line();
    size_t space = first.find(' ');
    request.method = std::string(first.substr(0, space));
    request.path = space == std::string_view::npos ? "" : std::string(first.substr(space + 1));
    // Ends at the empty line or when the bytes run out, since an exhausted view also yields an
    // empty line.
    for (std::string_view header = line(); !header.empty(); header = line()) {
        // A header without a colon becomes a name with an empty value.
        size_t colon = header.find(':');
        std::string_view value = colon == std::string_view::npos ? "" : header.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.headers.emplace_back(std::string(header.substr(0, colon)), std::string(value));
    }
    request.body = std::string(bytes);
    request.clientAddress = "203.0.113.7";
    return request;
}

// Cheap password hashing keeps each input fast, and no throttle applies, as all inputs share one
// client address.
backend::BackendConfig Config() {
    backend::BackendConfig config;
    config.passwordCost = backend::PasswordCost::Minimal();
    config.throttle = backend::ThrottleSettings::Unlimited();
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One in-memory back end serves the whole process, so accounts or data made by one input are
    // still there for the next.
    static backend::LocalBackend* local = new backend::LocalBackend(":memory:", Config());
    playfab::HttpResponse answer = local->GetRouter().Handle(
        RequestFrom(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (answer.status < 200 || answer.status > 599) std::abort();
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so aborts
    // below.
    auto body = nlohmann::json::parse(answer.body, nullptr, false);
    if (!body.is_object() || !body.contains("code") || !body.contains("status")) std::abort();
    return 0;
}
