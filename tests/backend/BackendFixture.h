/*
 * Requests are built in memory and handed straight to Router::Handle, with no socket between, and
 * the response is parsed into an Answer. Call fills in a Post for a client call and passes it to
 * Send, and DeviceLogin goes through Call to get the ticket that later calls need.
 */
#pragma once
// A local back end in memory with a cheap password cost, and a way to post to its router.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/Router.h"

namespace backend::testing {

using Json = nlohmann::json;

inline constexpr const char* kTitle = "TESTTITLE";

inline BackendConfig TestConfig() {
    BackendConfig config;
    config.titleId = kTitle;
    config.passwordCost = PasswordCost::Minimal();
    config.throttle = ThrottleSettings::Unlimited();
    return config;
}

/// What the router answered, read back.
struct Answer {
    int status = 0;
    Json body;
    std::optional<std::string> retryAfter;

    // Gives 0 when the body has no errorCode, so 0 stands for success.
    int ErrorCode() const { return body.value("errorCode", 0); }
    // Throws when the answer carries no data. The reference points into this Answer, which must
    // outlive it.
    const Json& Data() const { return body.at("data"); }
};

// Tests fill this by position, so the order of the members matters.
struct Post {
    std::string path;
    std::string body;
    std::optional<std::string> ticket;
    std::string contentType = "application/json";
    std::string method = "POST";
    std::string address = "10.0.0.1";
};

inline Answer Send(Router& router, const Post& post) {
    playfab::HttpRequest request;
    request.method = post.method;
    request.path = post.path;
    // An empty contentType leaves the header out altogether, which differs from sending an empty
    // one.
    if (!post.contentType.empty()) request.headers.emplace_back("Content-Type", post.contentType);
    if (post.ticket) request.headers.emplace_back("X-Authorization", *post.ticket);
    request.body = post.body;
    request.clientAddress = post.address;
    playfab::HttpResponse response = router.Handle(request);
    Answer answer;
    answer.status = response.status;
    // Throws on a body that is not JSON, so error answers must be JSON too.
    answer.body = Json::parse(response.body);
    answer.retryAfter = response.Header("Retry-After");
    return answer;
}

inline Answer Call(Router& router, const std::string& call, const Json& body,
                   std::optional<std::string> ticket = std::nullopt) {
    return Send(router, Post{"/Client/" + call, body.dump(), std::move(ticket)});
}

/// Signs in with a device id (creating the account); the session ticket.
inline std::string DeviceLogin(Router& router, const std::string& deviceId,
                               std::string* playFabId = nullptr) {
    Answer answer =
        Call(router, "LoginWithAndroidDeviceID",
             {{"TitleId", kTitle}, {"AndroidDeviceId", deviceId}, {"CreateAccount", true}});
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    if (playFabId) *playFabId = answer.Data().value("PlayFabId", "");
    return answer.Data().value("SessionTicket", "");
}

}  // namespace backend::testing
