/*
 * Checks the translation between PlayFab's JSON and the client's types without any network: ToJson
 * for requests, ParseResponse for answers, and the names and report text of errors. Whatever
 * ParseResponse cannot read as a success or a proper error must still come back as a PlayFabError
 * with a message, so callers have one failure path.
 */
#include <gtest/gtest.h>

#include "packages/playfab/Models.h"
#include "packages/playfab/Wire.h"

namespace playfab {
namespace {

TEST(WireTest, ErrorReportIsTheMessageThenOneLinePerDetail) {
    PlayFabError error;
    error.ErrorMessage = "Invalid input parameters";
    EXPECT_EQ(error.GenerateErrorReport(), "Invalid input parameters");
    // Set with Username first, yet the report lists Email first, so details come out ordered by
    // field name. A field with two messages gets two lines, each with its name, and no newline
    // follows the last.
    error.ErrorDetails = {{"Username", {"Username contains invalid characters."}},
                          {"Email", {"The Email field is required.", "Second."}}};
    EXPECT_EQ(error.GenerateErrorReport(),
              "Invalid input parameters\nEmail: The Email field is required.\nEmail: Second.\n"
              "Username: Username contains invalid characters.");
}

TEST(WireTest, ErrorNamesComeFromPlayFabsList) {
    // The odd spelling for 500 is expected as it stands and differs from the name for 1039, so
    // don't correct it. A code without a name, negative ones included, becomes its digits.
    const std::pair<int, const char*> cases[] = {
        {1001, "AccountNotFound"},
        {1039, "UnknownError"},
        {500, "UnkownError"},
        {1199, "APIClientRequestRateLimitExceeded"},
        {22000, "PlayerCreationDisabled"},
        {1, "ConnectionError"},
        {2, "ConnectionTimeout"},
        {0, "Success"},
        {4242, "4242"},
        {-7, "-7"},
    };
    for (auto& [code, name] : cases)
        EXPECT_EQ(ErrorName(code), name) << code;
}

/// A success answer whose data holds arrays nested `depth` deep.
std::string Nested(size_t depth) {
    // Nested(2) gives "a":[[]]. The data object and the outer object add two levels, so
    // Nested(120) is 122 deep, within the limit of 128.
    return R"({"code":200,"status":"OK","data":{"a":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}}";
}

TEST(WireTest, AnswersAreReadAsResultOrError) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool success;
        int error;
    };
    // Answers that carry no usable error code get code 1, ConnectionError, whatever their HTTP
    // status, even 200.
    const Case cases[] = {
        {"success", 200, R"({"code":200,"status":"OK","data":{"Username":"u"}})", {}, true, 0},
        {"error with details",
         400,
         R"({"code":400,"status":"BadRequest","error":"InvalidParams","errorCode":1000,"errorMessage":"Invalid input parameters","errorDetails":{"Username":["Username contains invalid characters."]}})",
         {},
         false,
         1000},
        {"throttled, time in the header only",
         429,
         R"({"code":429,"status":"TooManyRequests","error":"APIClientRequestRateLimitExceeded","errorCode":1199,"errorMessage":"slow down"})",
         {{"Retry-After", "8"}},
         false,
         1199},
        {"a proxy's HTML page", 502, "<html>Bad gateway</html>", {}, false, 1},
        {"200 without data", 200, R"({"code":200,"status":"OK"})", {}, false, 1},
        {"error without a code", 400, R"({"code":400,"status":"BadRequest"})", {}, false, 1},
        // Nesting as deep as a scene file may hold is read; a million deep is refused unread.
        {"data nested 120 deep", 200, Nested(120), {}, true, 0},
        {"data nested a million deep", 200, Nested(1'000'000), {}, false, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponse response{c.status, c.headers, c.body};
        ParsedResponse parsed = ParseResponse(response, "/Client/Test");
        EXPECT_EQ(parsed.data.has_value(), c.success);
        if (c.success) continue;
        EXPECT_EQ(parsed.error.Error, c.error);
        // The endpoint comes from the argument, as none of the bodies contains it.
        EXPECT_EQ(parsed.error.ApiEndpoint, "/Client/Test");
        EXPECT_FALSE(parsed.error.ErrorMessage.empty());
    }
    EXPECT_NE(ParseResponse({200, {}, Nested(1000)}, "/")
                  .error.ErrorMessage.find("nests arrays and objects deeper than 128 levels"),
              std::string::npos);
    // The checks from here on pick rows of cases by position, so a row inserted before them shifts
    // what they test.
    auto details = ParseResponse({400, {}, cases[1].body}, "/Client/X").error;
    EXPECT_EQ(details.GenerateErrorReport(),
              "Invalid input parameters\nUsername: Username contains invalid characters.");
    EXPECT_EQ(details.HttpStatus, "BadRequest");
    EXPECT_EQ(ParseResponse({429, cases[2].headers, cases[2].body}, "/").error.RetryAfterSeconds,
              8);
}

TEST(WireTest, RequestsCarryEveryInfoFlagAndOnlyTheFieldsSet) {
    LoginWithAndroidDeviceIDRequest request;
    request.TitleId = "T";
    request.AndroidDeviceId = "0123456789abcdef";
    request.CreateAccount = true;
    request.InfoRequestParameters = GetPlayerCombinedInfoRequestParams{};
    Json json = ToJson(request);
    EXPECT_EQ(json["TitleId"], "T");
    // An unset field is left out entirely, not written as null.
    EXPECT_FALSE(json.contains("OS"));
    EXPECT_FALSE(json.contains("CustomTags"));
    // The flags are written even though none was set here.
    EXPECT_EQ(json["InfoRequestParameters"].size(), 10u) << "all ten flags, no key lists";
    // With nothing set the result must still be an empty object, not a JSON null.
    EXPECT_EQ(ToJson(UnlinkAndroidDeviceIDRequest{}), Json::object());
}

}  // namespace
}  // namespace playfab
