/*
 * The router is tested from outside, by posting calls to a LocalBackend and reading the JSON it
 * answers. Most single-call behaviour sits in a table of cases, each run against a fresh World of
 * three players, with the common envelope checked first and the case's own check after it. The
 * separate tests cover what needs several calls or another configuration: repeated logins, expiry,
 * throttling, a full hash queue, secrets on disk and in the log, and a restart.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "BackendFixture.h"
#include "engine/core/Log.h"

namespace backend::testing {
namespace {

namespace fs = std::filesystem;

/// Three players: A registered (device dev-a, alice1 / alice@example.com / secret-a), B with the
/// custom id cust-b (device dev-b), C with only its device dev-c.
struct World {
    // An in-memory database of its own for each World, so nothing a case changes is seen by
    // another.
    LocalBackend backend{":memory:", TestConfig()};
    std::string a, b, c;        // session tickets
    std::string aId, bId, cId;  // PlayFab ids

    // The sign-ins come first because the two calls after them need the tickets of A and B. A
    // failed EXPECT here is reported but does not stop the constructor, so the case still runs.
    World() {
        Router& router = backend.GetRouter();
        a = DeviceLogin(router, "dev-a", &aId);
        b = DeviceLogin(router, "dev-b", &bId);
        c = DeviceLogin(router, "dev-c", &cId);
        EXPECT_EQ(
            Call(router, "AddUsernamePassword",
                 {{"Username", "alice1"}, {"Email", "alice@example.com"}, {"Password", "secret-a"}},
                 a)
                .status,
            200);
        EXPECT_EQ(Call(router, "LinkCustomID", {{"CustomId", "cust-b"}}, b).status, 200);
    }
    Router& router() { return backend.GetRouter(); }
};

// Whose ticket goes with the request. None sends no ticket header, while Bogus sends a ticket that
// no login handed out.
enum class Auth { None, A, B, C, Bogus };

// One row of the table. Rows are filled by position, so a new field belongs at the end, with a
// default, or the existing rows shift.
struct Case {
    const char* name;
    std::string call;
    Json body;
    Auth auth = Auth::None;
    int error = 0;  // 0: success
    int status = 200;
    // Runs after the envelope checks on the same World, so it can make further calls to see what
    // the request changed.
    std::function<void(World&, const Answer&)> check = nullptr;
    std::string rawBody = "";  // sent instead of body when set
    std::string contentType = "application/json";
    std::string method = "POST";
};

// Takes the body by value and overwrites any TitleId in it. Rows that test a wrong or absent title
// therefore write their body without this helper.
Json Title(Json body) {
    body["TitleId"] = kTitle;
    return body;
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// The table is built once, on the first call, and the reference stays valid afterwards. The checks
// capture nothing: they get the World and the Answer of the running case as arguments.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // ---- LoginWithAndroidDeviceID ----
        {"device: known device signs in", "LoginWithAndroidDeviceID",
         Title({{"AndroidDeviceId", "dev-a"}}), Auth::None, 0, 200,
         [](World& w, const Answer& r) {
             EXPECT_EQ(r.Data()["PlayFabId"], w.aId);
             // CreateAccount was not sent, and the device is known from World, so no account may
             // be made.
             EXPECT_FALSE(r.Data()["NewlyCreated"].get<bool>());
         }},
        {"device: new device with CreateAccount makes an account", "LoginWithAndroidDeviceID",
         Title({{"AndroidDeviceId", "dev-new"},
                {"CreateAccount", true},
                {"OS", "Linux 6"},
                {"AndroidDevice", "x86_64"}}),
         Auth::None, 0, 200,
         [](World& w, const Answer& r) {
             EXPECT_TRUE(r.Data()["NewlyCreated"].get<bool>());
             // The three players of World and the new one.
             EXPECT_EQ(w.backend.Store().PlayerCount(), 4);
         }},
        {"device: new device without CreateAccount", "LoginWithAndroidDeviceID",
         Title({{"AndroidDeviceId", "dev-new"}}), Auth::None, 1001, 400,
         [](World& w, const Answer&) { EXPECT_EQ(w.backend.Store().PlayerCount(), 3); }},
        {"device: another title",
         "LoginWithAndroidDeviceID",
         {{"TitleId", "OTHER"}, {"AndroidDeviceId", "dev-a"}},
         Auth::None,
         1004,
         400},
        {"device: no title",
         "LoginWithAndroidDeviceID",
         {{"AndroidDeviceId", "dev-a"}},
         Auth::None,
         1000,
         400,
         [](World&, const Answer& r) {
             // errorDetails is keyed by the name of the offending field.
             EXPECT_TRUE(r.body["errorDetails"].contains("TitleId")) << r.body.dump();
         }},
        {"device: no device id", "LoginWithAndroidDeviceID", Title({{"CreateAccount", true}}),
         Auth::None, 1000, 400,
         [](World&, const Answer& r) {
             // Each field maps to a list of messages, hence the index.
             EXPECT_EQ(r.body["errorDetails"]["AndroidDeviceId"][0],
                       "The AndroidDeviceId field is required.");
         }},
        {"device: device id of the wrong type", "LoginWithAndroidDeviceID",
         Title({{"AndroidDeviceId", 42}, {"CreateAccount", "yes"}}), Auth::None, 1000, 400,
         [](World&, const Answer& r) {
             // Both fields have the wrong type and both must be named: validation may not stop at
             // the first bad field.
             EXPECT_TRUE(r.body["errorDetails"].contains("AndroidDeviceId"));
             EXPECT_TRUE(r.body["errorDetails"].contains("CreateAccount"));
         }},
        {"device: charset in the content type is fine", "LoginWithAndroidDeviceID",
         Title({{"AndroidDeviceId", "dev-a"}}), Auth::None, 0, 200, nullptr, "",
         "Application/JSON; charset=utf-8"},

        // ---- LoginWithCustomID ----
        {"custom id: linked id signs in", "LoginWithCustomID", Title({{"CustomId", "cust-b"}}),
         Auth::None, 0, 200,
         [](World& w, const Answer& r) { EXPECT_EQ(r.Data()["PlayFabId"], w.bId); }},
        {"custom id: unknown id without CreateAccount", "LoginWithCustomID",
         Title({{"CustomId", "cust-x"}, {"CreateAccount", false}}), Auth::None, 1001, 400},
        {"custom id: unknown id with CreateAccount", "LoginWithCustomID",
         Title({{"CustomId", "cust-x"}, {"CreateAccount", true}}), Auth::None, 0, 200,
         [](World&, const Answer& r) { EXPECT_TRUE(r.Data()["NewlyCreated"].get<bool>()); }},

        // ---- LoginWithEmailAddress ----
        {"e-mail: right password", "LoginWithEmailAddress",
         Title({{"Email", "alice@example.com"}, {"Password", "secret-a"}}), Auth::None, 0, 200,
         [](World& w, const Answer& r) { EXPECT_EQ(r.Data()["PlayFabId"], w.aId); }},
        {"e-mail: address in another case", "LoginWithEmailAddress",
         Title({{"Email", "Alice@Example.COM"}, {"Password", "secret-a"}}), Auth::None, 0, 200},
        {"e-mail: unknown address", "LoginWithEmailAddress",
         Title({{"Email", "nobody@example.com"}, {"Password", "secret-a"}}), Auth::None, 1001, 400},
        {"e-mail: wrong password", "LoginWithEmailAddress",
         Title({{"Email", "alice@example.com"}, {"Password", "secret-b"}}), Auth::None, 1142, 400},
        {"e-mail: password over 100 characters", "LoginWithEmailAddress",
         Title({{"Email", "alice@example.com"}, {"Password", Repeat('p', 101)}}), Auth::None, 1142,
         400},
        {"e-mail: no password", "LoginWithEmailAddress", Title({{"Email", "alice@example.com"}}),
         Auth::None, 1000, 400},
        {"e-mail: empty address and password", "LoginWithEmailAddress",
         Title({{"Email", ""}, {"Password", ""}}), Auth::None, 1000, 400,
         [](World&, const Answer& r) {
             // Empty strings are refused as invalid input with 1000, before any account lookup
             // could answer 1001.
             EXPECT_TRUE(r.body["errorDetails"].contains("Email"));
             EXPECT_TRUE(r.body["errorDetails"].contains("Password"));
         }},

        // ---- LinkCustomID ----
        {"link: a new id",
         "LinkCustomID",
         {{"CustomId", "cust-c"}},
         Auth::C,
         0,
         200,
         [](World& w, const Answer& r) {
             // A success with nothing to tell still carries data, as an empty object.
             EXPECT_EQ(r.Data(), Json::object());
             // Signing in without CreateAccount shows that the link was really stored, since an
             // unknown id would be refused.
             auto login = Call(w.router(), "LoginWithCustomID", Title({{"CustomId", "cust-c"}}));
             EXPECT_EQ(login.Data()["PlayFabId"], w.cId);
         }},
        {"link: another player's id", "LinkCustomID", {{"CustomId", "cust-b"}}, Auth::C, 1184, 400},
        {"link: another player's id with ForceLink",
         "LinkCustomID",
         {{"CustomId", "cust-b"}, {"ForceLink", true}},
         Auth::C,
         0,
         200,
         [](World& w, const Answer&) {
             auto login = Call(w.router(), "LoginWithCustomID", Title({{"CustomId", "cust-b"}}));
             // World gave cust-b to B. With ForceLink the id moves, so the same login now reaches
             // C.
             EXPECT_EQ(login.Data()["PlayFabId"], w.cId);
         }},
        {"link: own id again", "LinkCustomID", {{"CustomId", "cust-b"}}, Auth::B, 0, 200},
        {"link: no ticket", "LinkCustomID", {{"CustomId", "cust-c"}}, Auth::None, 1074, 401},
        {"link: unknown ticket", "LinkCustomID", {{"CustomId", "cust-c"}}, Auth::Bogus, 1074, 401},
        {"link: no custom id", "LinkCustomID", Json::object(), Auth::C, 1000, 400},

        // ---- UnlinkAndroidDeviceID ----
        {"unlink: without an id unlinks the device used last", "UnlinkAndroidDeviceID",
         Json::object(), Auth::C, 0, 200,
         [](World& w, const Answer&) {
             // With the link gone the device is unknown, and without CreateAccount the login ends
             // in 1001 rather than in a new account.
             auto login = Call(w.router(), "LoginWithAndroidDeviceID",
                               Title({{"AndroidDeviceId", "dev-c"}}));
             EXPECT_EQ(login.ErrorCode(), 1001);
             // The ticket must outlive the device link: the answer wanted is 1120 for the missing
             // device, not 1074 for a refused ticket.
             auto again = Call(w.router(), "UnlinkAndroidDeviceID", Json::object(), w.c);
             EXPECT_EQ(again.ErrorCode(), 1120) << "no device is left to unlink";
         }},
        {"unlink: the named device",
         "UnlinkAndroidDeviceID",
         {{"AndroidDeviceId", "dev-c"}},
         Auth::C,
         0,
         200},
        {"unlink: another player's device",
         "UnlinkAndroidDeviceID",
         {{"AndroidDeviceId", "dev-a"}},
         Auth::C,
         1120,
         400,
         [](World& w, const Answer&) {
             // A refused unlink must leave the other player's link as it was.
             auto login = Call(w.router(), "LoginWithAndroidDeviceID",
                               Title({{"AndroidDeviceId", "dev-a"}}));
             EXPECT_EQ(login.status, 200) << "A keeps its device";
         }},
        {"unlink: no ticket", "UnlinkAndroidDeviceID", Json::object(), Auth::None, 1074, 401},

        // ---- AddUsernamePassword ----
        {"add: name, e-mail and password",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "carol@example.com"}, {"Password", "secret-c"}},
         Auth::C,
         0,
         200,
         [](World& w, const Answer& r) {
             EXPECT_EQ(r.Data()["Username"], "carol1");
             // The new credentials are tried at once, which shows that they were stored with C's
             // account and not just echoed in the answer.
             auto login = Call(w.router(), "LoginWithEmailAddress",
                               Title({{"Email", "carol@example.com"}, {"Password", "secret-c"}}));
             EXPECT_EQ(login.Data()["PlayFabId"], w.cId);
         }},
        {"add: e-mail taken (in another case)",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "ALICE@example.com"}, {"Password", "secret-c"}},
         Auth::C,
         1006,
         400},
        {"add: e-mail address beyond ASCII, then in another case",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "üser@exämple.com"}, {"Password", "secret-c"}},
         Auth::C,
         0,
         200,
         [](World& w, const Answer&) {
             // Upper case, and the decomposed form of the lower case: one address.
             for (const char* spelling : {"ÜSER@EXÄMPLE.COM", "u\u0308ser@exa\u0308mple.com"}) {
                 SCOPED_TRACE(spelling);
                 // B tries to take the address and must be refused. As B gets no credentials from
                 // this, the second spelling meets the same 1006 and not the 1011 of an account
                 // that already has them.
                 auto taken = Call(
                     w.router(), "AddUsernamePassword",
                     {{"Username", "bob1"}, {"Email", spelling}, {"Password", "secret-b"}}, w.b);
                 EXPECT_EQ(taken.body["errorCode"], 1006);
                 // The same spelling must also find the account at sign-in, so registering and
                 // looking up have to fold addresses alike.
                 auto login = Call(w.router(), "LoginWithEmailAddress",
                                   Title({{"Email", spelling}, {"Password", "secret-c"}}));
                 EXPECT_EQ(login.Data()["PlayFabId"], w.cId);
             }
         }},
        {"add: user name taken (in another case)",
         "AddUsernamePassword",
         {{"Username", "ALICE1"}, {"Email", "carol@example.com"}, {"Password", "secret-c"}},
         Auth::C,
         1009,
         400},
        {"add: not an e-mail address",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "carol.example.com"}, {"Password", "secret-c"}},
         Auth::C,
         1005,
         400},
        {"add: password of 5 characters",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "carol@example.com"}, {"Password", "12345"}},
         Auth::C,
         1008,
         400},
        {"add: password of 101 characters",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "carol@example.com"}, {"Password", Repeat('p', 101)}},
         Auth::C,
         1008,
         400},
        {"add: user name of 2 characters",
         "AddUsernamePassword",
         {{"Username", "ab"}, {"Email", "carol@example.com"}, {"Password", "secret-c"}},
         Auth::C,
         1000,
         400,
         [](World&, const Answer& r) { EXPECT_TRUE(r.body["errorDetails"].contains("Username")); }},
        {"add: user name of 21 characters",
         "AddUsernamePassword",
         {{"Username", Repeat('a', 21)}, {"Email", "carol@example.com"}, {"Password", "secret-c"}},
         Auth::C,
         1000,
         400},
        {"add: user name with a space",
         "AddUsernamePassword",
         {{"Username", "carol one"}, {"Email", "carol@example.com"}, {"Password", "secret-c"}},
         Auth::C,
         1000,
         400,
         [](World&, const Answer& r) {
             // The length of this name is allowed, so the message must be about the space in it.
             EXPECT_EQ(r.body["errorDetails"]["Username"][0],
                       "Username contains invalid characters.");
         }},
        {"add: account already has them",
         "AddUsernamePassword",
         {{"Username", "alice2"}, {"Email", "alice2@example.com"}, {"Password", "secret-a"}},
         Auth::A,
         1011,
         400},
        {"add: no e-mail",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Password", "secret-c"}},
         Auth::C,
         1000,
         400},
        {"add: no ticket",
         "AddUsernamePassword",
         {{"Username", "carol1"}, {"Email", "carol@example.com"}, {"Password", "secret-c"}},
         Auth::None,
         1074,
         401},

        // ---- the envelope ----
        {"another call", "GetAccountInfo", Json::object(), Auth::A, 1131, 404},
        {"a call in another case", "loginwithcustomid", Title({{"CustomId", "cust-b"}}), Auth::None,
         1131, 404},
        {"a GET", "LoginWithCustomID", Title({{"CustomId", "cust-b"}}), Auth::None, 1131, 404,
         nullptr, "", "application/json", "GET"},
        {"text content type", "LoginWithCustomID", Title({{"CustomId", "cust-b"}}), Auth::None,
         1144, 400, nullptr, "", "text/plain"},
        {"no content type", "LoginWithCustomID", Title({{"CustomId", "cust-b"}}), Auth::None, 1144,
         400, nullptr, "", ""},
        {"a body that is not JSON",
         "LoginWithCustomID",
         {},
         Auth::None,
         1200,
         400,
         nullptr,
         "{\"TitleId\": "},
        {"a JSON array", "LoginWithCustomID", {}, Auth::None, 1200, 400, nullptr, "[1, 2]"},
        {"a body over 64 KiB",
         "LoginWithCustomID",
         {},
         Auth::None,
         1071,
         413,
         nullptr,
         "{\"Pad\": \"" + Repeat('x', 64 * 1024) + "\"}"},
    };
    return cases;
}

TEST(RouterTest, EachCallSucceedsAndFailsAsPlayFabDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        World world;
        std::optional<std::string> ticket;
        // For Auth::None the optional stays empty and Send leaves the X-Authorization header out.
        switch (c.auth) {
            case Auth::None:
                break;
            case Auth::A:
                ticket = world.a;
                break;
            case Auth::B:
                ticket = world.b;
                break;
            case Auth::C:
                ticket = world.c;
                break;
            case Auth::Bogus:
                // Has a plausible length but belongs to no session, and must be refused just as a
                // missing ticket is.
                ticket = std::string(64, 'F');
                break;
        }
        // A non-empty rawBody replaces the JSON body, which lets a row send broken or oversized
        // text. An empty one means "use body", so a row cannot send an empty request this way.
        Post post{"/Client/" + c.call, c.rawBody.empty() ? c.body.dump() : c.rawBody, ticket,
                  c.contentType, c.method};
        Answer answer = Send(world.router(), post);
        EXPECT_EQ(answer.status, c.status) << answer.body.dump();
        // The HTTP status is repeated inside the body as code, and the two must agree.
        EXPECT_EQ(answer.body["code"], c.status);
        // An error of 0 in the row selects the success envelope, with status OK and an object as
        // data. Any other value selects the error envelope.
        if (c.error == 0) {
            EXPECT_EQ(answer.body["status"], "OK");
            EXPECT_TRUE(answer.body["data"].is_object());
        } else {
            EXPECT_EQ(answer.ErrorCode(), c.error) << answer.body.dump();
            // The expected name is looked up from the expected number, so rows need to give the
            // number alone.
            EXPECT_EQ(answer.body["error"], playfab::ErrorName(c.error));
            EXPECT_TRUE(answer.body["errorMessage"].is_string());
        }
        // Comes last, since a check may itself change the world by calling the router again.
        if (c.check) c.check(world, answer);
    }
}

TEST(RouterTest, ALoginAnswersWithIdsTicketAndTheInfoAskedFor) {
    LocalBackend backend(":memory:", TestConfig());
    // The same request is sent twice below. CreateAccount makes the account the first time and
    // must have no effect the second time, when the device is known.
    Json request = Title(
        {{"AndroidDeviceId", "dev-1"},
         {"CreateAccount", true},
         {"InfoRequestParameters", {{"GetUserAccountInfo", true}, {"GetPlayerProfile", true}}}});
    Answer first = Call(backend.GetRouter(), "LoginWithAndroidDeviceID", request);
    // A reference into first, which therefore has to stay alive and unchanged while the second
    // answer is compared with it.
    const Json& data = first.Data();
    // regex_match tests the whole string, so the id must be exactly 16 upper-case hexadecimal
    // digits.
    EXPECT_TRUE(std::regex_match(data["PlayFabId"].get<std::string>(), std::regex("[0-9A-F]{16}")));
    // At four bits for a hexadecimal digit, 64 characters hold 256 bits.
    EXPECT_GE(data["SessionTicket"].get<std::string>().size(), 64u) << "at least 256 random bits";
    EXPECT_TRUE(data["NewlyCreated"].get<bool>());
    // There was no earlier login to report, and the field is filled with this earliest date
    // instead of being left out.
    EXPECT_EQ(data["LastLoginTime"], "0001-01-01T00:00:00Z");
    const Json& info = data["InfoResultPayload"];
    EXPECT_EQ(info["AccountInfo"]["PlayFabId"], data["PlayFabId"]);
    EXPECT_EQ(info["AccountInfo"]["AndroidDeviceInfo"]["AndroidDeviceId"], "dev-1");
    // The request did ask for the profile, so its absence here is the answer for a new player and
    // not a missing option.
    EXPECT_FALSE(info.contains("PlayerProfile")) << "a new player has no profile yet";
    EXPECT_EQ(info["UserDataVersion"], 0);

    Answer second = Call(backend.GetRouter(), "LoginWithAndroidDeviceID", request);
    EXPECT_FALSE(second.Data()["NewlyCreated"].get<bool>());
    EXPECT_EQ(second.Data()["PlayFabId"], data["PlayFabId"]);
    // Each login issues a ticket of its own, even for the same player and device.
    EXPECT_NE(second.Data()["SessionTicket"], data["SessionTicket"]);
    // This pattern checks the form alone and would also accept the year 0001 value, which is why
    // the next check rules that value out.
    EXPECT_TRUE(std::regex_match(second.Data()["LastLoginTime"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_NE(second.Data()["LastLoginTime"], "0001-01-01T00:00:00Z");
    EXPECT_TRUE(second.Data()["InfoResultPayload"].contains("PlayerProfile"));
    // Both sessions stay valid.
    for (auto* answer : {&first, &second}) {
        // Both sessions belong to one player, so the second call links an id the player already
        // owns, which is allowed. What is tested is that the second login did not end the first
        // session.
        auto link = Call(backend.GetRouter(), "LinkCustomID", {{"CustomId", "c-1"}},
                         answer->Data()["SessionTicket"].get<std::string>());
        EXPECT_EQ(link.status, 200);
    }
}

TEST(RouterTest, AnExpiredTicketIsRefused) {
    BackendConfig config = TestConfig();
    // A negative lifetime puts the expiry before the moment of sign-in, so the ticket is out of
    // date at once and the test need not wait.
    config.sessionLifetimeSeconds = -1;
    LocalBackend backend(":memory:", config);
    // The login itself must still answer 200, as DeviceLogin expects. The expiry shows when the
    // ticket is used.
    std::string ticket = DeviceLogin(backend.GetRouter(), "dev-1");
    EXPECT_EQ(Call(backend.GetRouter(), "LinkCustomID", {{"CustomId", "c"}}, ticket).ErrorCode(),
              1074);
}

TEST(RouterTest, SignInsAreThrottledPerAddress) {
    BackendConfig config = TestConfig();
    // TestConfig sets the throttle to unlimited, so just the burst limit is put back: three
    // sign-ins in 60 seconds.
    config.throttle.burstLimit = 3;
    config.throttle.burstWindowSeconds = 60;
    LocalBackend backend(":memory:", config);
    Router& router = backend.GetRouter();
    Post login{"/Client/LoginWithCustomID",
               Title({{"CustomId", "c-1"}, {"CreateAccount", true}}).dump()};
    // The first of these creates the account and the other two sign in to it, and all three count
    // towards the limit.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Send(router, login).status, 200);
    // The fourth sign-in from the address, refused although the same request has just succeeded.
    Answer refused = Send(router, login);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["status"], "TooManyRequests");
    EXPECT_EQ(refused.ErrorCode(), 1199);
    EXPECT_EQ(refused.body["error"], "APIClientRequestRateLimitExceeded");
    int wait = refused.body["retryAfterSeconds"].get<int>();
    // The wait is given in whole seconds, at least one, and cannot be longer than the window.
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(refused.retryAfter);
    // The header and the body must tell the client the same wait.
    EXPECT_EQ(*refused.retryAfter, std::to_string(wait));
    EXPECT_FALSE(refused.body.contains("data"));

    Post elsewhere = login;
    // Everything but the address stays the same, custom id included, so a success shows that the
    // limit goes by address and not by account.
    elsewhere.address = "10.0.0.2";
    EXPECT_EQ(Send(router, elsewhere).status, 200) << "another address has its own limit";
}

TEST(RouterTest, PasswordHashesWaitingBeyondTheQueueAreThrottled) {
    // One hash at a time, two waiting; each hash costs tens of milliseconds here, so a dozen
    // wrong passwords at once overrun the queue.
    BackendConfig config = TestConfig();
    // The sign-in throttle stays unlimited from TestConfig, so a 429 in this test comes from the
    // hash queue and not from the limit per address.
    config.passwordCost.opsLimit = 3;
    // In bytes: 32 shifted left by 20 bits is 32 MiB for each hash.
    config.passwordCost.memLimit = 32u << 20;
    config.passwordCost.concurrency = 1;
    config.passwordCost.queueLimit = 2;
    LocalBackend backend(":memory:", config);
    Router& router = backend.GetRouter();
    std::string ticket = DeviceLogin(router, "dev-a");
    // An assertion, because the flood needs a stored hash for its wrong passwords to be compared
    // with.
    ASSERT_EQ(
        Call(router, "AddUsernamePassword",
             {{"Username", "alice1"}, {"Email", "alice@example.com"}, {"Password", "right-pass"}},
             ticket)
            .status,
        200);
    constexpr int kCallers = 12;
    // Sized before the threads start, so each writes its own element and the vector never
    // reallocates under them. No lock is needed.
    std::vector<Answer> answers(kCallers);
    std::atomic<int> ready = 0;
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            // Each thread reports in and then waits until all 12 have done so. Without this the
            // early threads could finish hashing before the late ones start, and the queue might
            // never fill.
            ++ready;
            while (ready < kCallers)
                std::this_thread::yield();
            answers[static_cast<size_t>(i)] =
                Call(router, "LoginWithEmailAddress",
                     Title({{"Email", "alice@example.com"}, {"Password", "wrong-pass"}}));
        });
    }
    // Joining comes before the answers are read, as the threads are still writing them until then.
    for (auto& caller : callers)
        caller.join();
    int refused = 0, throttled = 0;
    for (const Answer& answer : answers) {
        if (answer.ErrorCode() == 1142) {  // InvalidEmailOrPassword: hashed and compared
            ++refused;
        } else {
            // Whatever was not hashed must be a proper throttling answer, with a time to retry.
            // Any other failure is an error here.
            EXPECT_EQ(answer.status, 429) << answer.body.dump();
            EXPECT_EQ(answer.ErrorCode(), 1199) << answer.body.dump();
            EXPECT_TRUE(answer.retryAfter);
            ++throttled;
        }
    }
    // How many callers get through depends on timing, so the exact split is not tested. With 12
    // arriving for three places, at least one of each kind is expected.
    EXPECT_GE(refused, 1);
    EXPECT_GE(throttled, 1) << "no more than one running and two waiting";
    // Once the flood is over the queue is empty again.
    EXPECT_EQ(Call(router, "LoginWithEmailAddress",
                   Title({{"Email", "alice@example.com"}, {"Password", "right-pass"}}))
                  .status,
              200);
    // Without a setting, hashes at once hold no more than the memory budget between them.
    PasswordHasher hasher(PasswordCost{});
    // Multiplied as size_t, since the memory limit is a byte count and the product could exceed an
    // int.
    EXPECT_LE(static_cast<size_t>(hasher.Concurrency()) * PasswordCost{}.memLimit,
              PasswordCost::kHashMemoryBudget);
    // Zero hashes at once would satisfy the budget check above, yet no password could then be
    // hashed.
    EXPECT_GE(hasher.Concurrency(), 1);
}

TEST(RouterTest, PasswordsAndTicketsAreStoredOnlyAsHashesAndNeverLogged) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-router-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The log is shared by the whole process, so entries of earlier tests are dropped before this
    // one looks through it.
    engine::Log::Process().Clear();
    std::string ticket;
    {
        // On disk instead of in memory, because the test reads the stored bytes. The block ends
        // the back end before they are read.
        LocalBackend backend(dir / "db.sqlite3", TestConfig());
        ticket = DeviceLogin(backend.GetRouter(), "dev-1");
        Call(backend.GetRouter(), "AddUsernamePassword",
             {{"Username", "dora1"}, {"Email", "dora@example.com"}, {"Password", "hunter2-dora"}},
             ticket);
        // One login with the right password and one with a wrong one, so that the log is checked
        // after both outcomes.
        Call(backend.GetRouter(), "LoginWithEmailAddress",
             Title({{"Email", "dora@example.com"}, {"Password", "hunter2-dora"}}));
        Call(backend.GetRouter(), "LoginWithEmailAddress",
             Title({{"Email", "dora@example.com"}, {"Password", "wrong-password"}}));
    }
    std::string bytes;
    // Takes in every file in the directory, so any file SQLite leaves beside the database is
    // searched as well.
    for (auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        bytes += text.str();
        // Masks out the permissions of other users, which must all be off. Those of the owner and
        // the group are not tested.
        EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::others_all, fs::perms::none)
            << entry.path();
    }
    EXPECT_EQ(bytes.find("hunter2-dora"), std::string::npos);
    EXPECT_EQ(bytes.find(ticket), std::string::npos);
    // These two must be found. They show that the hashes did reach the files as readable bytes,
    // without which the two searches above would succeed on any empty database.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
    EXPECT_NE(bytes.find(Router::HashTicket(ticket)), std::string::npos);
    for (auto& entry : engine::Log::Process().Entries()) {
        EXPECT_EQ(entry.message.find("hunter2"), std::string::npos) << entry.message;
        // An empty ticket would be found at position 0 and fail here, so a login that gave no
        // ticket cannot pass unnoticed.
        EXPECT_EQ(entry.message.find(ticket), std::string::npos) << entry.message;
    }
    fs::remove_all(dir);
}

TEST(RouterTest, ARestartKeepsEveryAccountAndLink) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-restart-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::path db = dir / "db.sqlite3";
    // Sized up front because DeviceLogin writes each id through a pointer to its element.
    std::vector<std::string> ids(5);
    {
        // The block closes this back end before the same file is opened again below.
        LocalBackend backend(db, TestConfig());
        for (int i = 0; i < 5; ++i) {
            std::string n = std::to_string(i);
            std::string ticket = DeviceLogin(backend.GetRouter(), "dev-" + n, &ids[i]);
            Call(backend.GetRouter(), "AddUsernamePassword",
                 {{"Username", "player" + n},
                  {"Email", "p" + n + "@example.com"},
                  {"Password", "secret-" + n}},
                 ticket);
            Call(backend.GetRouter(), "LinkCustomID", {{"CustomId", "remembered-" + n}}, ticket);
        }
    }
    LocalBackend reopened(db, TestConfig());
    // Counted before the logins that follow, so it reflects what the file held.
    EXPECT_EQ(reopened.Store().PlayerCount(), 5);
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        Router& router = reopened.GetRouter();
        // All three ways of signing in must reach the id noted before the restart. None of them
        // sends CreateAccount, so a lost link would show as an error and not be hidden by a new
        // account.
        EXPECT_EQ(Call(router, "LoginWithEmailAddress",
                       Title({{"Email", "p" + n + "@example.com"}, {"Password", "secret-" + n}}))
                      .Data()["PlayFabId"],
                  ids[i]);
        EXPECT_EQ(Call(router, "LoginWithCustomID", Title({{"CustomId", "remembered-" + n}}))
                      .Data()["PlayFabId"],
                  ids[i]);
        EXPECT_EQ(Call(router, "LoginWithAndroidDeviceID", Title({{"AndroidDeviceId", "dev-" + n}}))
                      .Data()["PlayFabId"],
                  ids[i]);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace backend::testing
