/*
 * Answers the PlayFab-style calls over HTTP requests that are already parsed. Handle finds the
 * endpoint, throttles sign-ins, checks the body and, where needed, the session ticket, then passes
 * a Call to Dispatch, which picks the handler. Each handler reads its input through Fields,
 * refuses bad input before it touches the store, and builds a success or error response. Logins
 * end in LoginAnswer with a new ticket, of which the store is given only the hash. Exceptions from
 * the ticket check and the handlers become error responses in Handle.
 */
#include "backend/Router.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace backend {

using playfab::ErrorResponse;
using playfab::HttpRequest;
using playfab::HttpResponse;
using playfab::Json;
using playfab::PlayFabErrorCode;
using Details = std::map<std::string, std::vector<std::string>>;

namespace {

enum class Endpoint {
    LoginWithAndroidDeviceID,
    LoginWithCustomID,
    LoginWithEmailAddress,
    LinkCustomID,
    UnlinkAndroidDeviceID,
    AddUsernamePassword,
};

struct EndpointInfo {
    const char* path;
    Endpoint endpoint;
    bool signIn;    // throttled per client address
    bool signedIn;  // needs a session ticket
};

// Each row sets exactly one of the two flags: the logins are throttled and need no ticket, the
// others need a ticket and skip the throttle.
constexpr EndpointInfo kEndpoints[] = {
    {"/Client/LoginWithAndroidDeviceID", Endpoint::LoginWithAndroidDeviceID, true, false},
    {"/Client/LoginWithCustomID", Endpoint::LoginWithCustomID, true, false},
    {"/Client/LoginWithEmailAddress", Endpoint::LoginWithEmailAddress, true, false},
    {"/Client/LinkCustomID", Endpoint::LinkCustomID, false, true},
    {"/Client/UnlinkAndroidDeviceID", Endpoint::UnlinkAndroidDeviceID, false, true},
    {"/Client/AddUsernamePassword", Endpoint::AddUsernamePassword, false, true},
};

// Sent as LastLoginTime when there is no earlier sign-in, so that the field is present in every
// login answer.
constexpr const char* kNeverLoggedIn = "0001-01-01T00:00:00Z";

// Wall-clock time rather than a steady clock, because the values are stored in the database and
// compared again after a restart.
int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Formats in UTC, so 0 becomes 1970-01-01T00:00:00Z. gmtime_r fills a local struct, which lets
// request threads call this at the same time.
std::string IsoTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which plain char can hold for bytes above 0x7f.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// "application/json", "application/json; charset=utf-8": the media type must be JSON.
bool IsJsonContentType(const std::optional<std::string>& header) {
    if (!header) return false;
    // Without a ';' find returns npos and substr takes the whole header. " Application/JSON ;
    // charset=utf-8" passes after lowering and trimming, while "application/jsonp" does not.
    std::string type = Lower(header->substr(0, header->find(';')));
    auto first = type.find_first_not_of(" \t");
    auto last = type.find_last_not_of(" \t");
    return first != std::string::npos && type.substr(first, last - first + 1) == "application/json";
}

/// A plausible address: one '@' with something before it, a dotted domain after it, no spaces or
/// control characters, at most 254 characters.
bool IsEmailAddress(const std::string& email) {
    // Counts bytes, so an address with non-ASCII letters reaches the limit with fewer characters.
    if (email.size() > 254) return false;
    auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) {
        return false;
    }
    std::string domain = email.substr(at + 1);
    auto dot = domain.find('.');
    if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    // With a signed char the bytes of non-ASCII UTF-8 letters would be negative and count as below
    // the space; as unsigned char they pass.
    return std::none_of(email.begin(), email.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';';
    });
}

/// Reads a request's fields, collecting PlayFab-style details for the missing and mistyped ones.
class Fields {
  public:
    // Keeps a reference, so the body has to outlive this object.
    explicit Fields(const Json& body) : body_(body) {}

    // A null counts as missing, and so does an empty string when the field is required; an
    // optional empty string comes back as "". A required field yields nothing only after a problem
    // has been recorded, which is why handlers may dereference the result once Ok() is true.
    std::optional<std::string> Text(const char* name, bool required) {
        auto it = body_.find(name);
        if (it == body_.end() || it->is_null()) {
            if (required) Problem(name, fmt::format("The {} field is required.", name));
            return std::nullopt;
        }
        if (!it->is_string()) {
            Problem(name, fmt::format("The {} field must be a string.", name));
            return std::nullopt;
        }
        std::string value = it->get<std::string>();
        if (required && value.empty()) {
            Problem(name, fmt::format("The {} field is required.", name));
            return std::nullopt;
        }
        return value;
    }

    // Missing and null mean false. Only a JSON boolean is accepted: the string "true" is recorded
    // as a problem.
    bool Flag(const char* name) {
        auto it = body_.find(name);
        if (it == body_.end() || it->is_null()) return false;
        if (!it->is_boolean()) {
            Problem(name, fmt::format("The {} field must be true or false.", name));
            return false;
        }
        return it->get<bool>();
    }

    // The pointer refers into the request body and is valid only as long as that is.
    const Json* Object(const char* name) {
        auto it = body_.find(name);
        if (it == body_.end() || it->is_null()) return nullptr;
        if (!it->is_object()) {
            Problem(name, fmt::format("The {} field must be an object.", name));
            return nullptr;
        }
        return &*it;
    }

    // Problems gather per field instead of ending the read, so one refusal can name everything
    // that is wrong with a request.
    void Problem(const std::string& name, std::string message) {
        details_[name].push_back(std::move(message));
    }
    bool Ok() const { return details_.empty(); }
    HttpResponse Refusal() {
        return ErrorResponse(PlayFabErrorCode::InvalidParams, "Invalid input parameters", details_);
    }

  private:
    const Json& body_;
    Details details_;
};

/// A login's TitleId: required, and it must be the title served. The refusal, if any.
std::optional<HttpResponse> CheckTitle(Fields& fields, const std::string& titleId) {
    // A missing title is recorded in `fields`, whereas a wrong one is returned, which lets the
    // caller report field problems first. The comparison is case-sensitive.
    auto title = fields.Text("TitleId", true);
    if (title && *title != titleId) {
        return ErrorResponse(PlayFabErrorCode::InvalidTitleId,
                             fmt::format("Invalid title id {}", *title));
    }
    return std::nullopt;
}

/// GetPlayerCombinedInfoResultPayload for what the request asked for, from what the local back end
/// keeps (no inventories, statistics or data of its own: those come back empty).
Json InfoPayload(const Json& params, const PlayerRecord& player, bool newlyCreated,
                 const std::string& titleId) {
    // A flag that is missing or not a boolean counts as not asked for; it does not refuse the
    // login.
    auto asked = [&](const char* flag) {
        auto it = params.find(flag);
        return it != params.end() && it->is_boolean() && it->get<bool>();
    };
    Json payload = {{"UserDataVersion", 0}, {"UserReadOnlyDataVersion", 0}};
    std::string created = IsoTime(player.created);
    if (asked("GetUserAccountInfo")) {
        Json titleInfo = {{"Created", created}, {"isBanned", false}};
        if (player.firstLogin) titleInfo["FirstLogin"] = IsoTime(*player.firstLogin);
        // The record is the one after the sign-in, so this is the present login; the time of the
        // one before it goes out as LastLoginTime in LoginAnswer.
        if (player.lastLogin) titleInfo["LastLogin"] = IsoTime(*player.lastLogin);
        Json account = {
            {"PlayFabId", player.playFabId}, {"Created", created}, {"TitleInfo", titleInfo}};
        if (player.username) account["Username"] = *player.username;
        // Present even without an e-mail, so the object is then empty rather than missing.
        account["PrivateInfo"] = Json::object();
        if (player.email) account["PrivateInfo"]["Email"] = *player.email;
        if (player.customId) account["CustomIdInfo"] = {{"CustomId", *player.customId}};
        if (player.androidDeviceId) {
            account["AndroidDeviceInfo"] = {{"AndroidDeviceId", *player.androidDeviceId}};
        }
        payload["AccountInfo"] = account;
    }
    // A player created by this very sign-in gets no profile, even when the request asks for one.
    if (asked("GetPlayerProfile") && !newlyCreated) {
        Json profile = {{"PlayerId", player.playFabId}, {"TitleId", titleId}};
        if (player.username) profile["DisplayName"] = *player.username;
        payload["PlayerProfile"] = profile;
    }
    if (asked("GetUserInventory")) payload["UserInventory"] = Json::array();
    if (asked("GetUserVirtualCurrency")) payload["UserVirtualCurrency"] = Json::object();
    if (asked("GetUserData")) payload["UserData"] = Json::object();
    if (asked("GetUserReadOnlyData")) payload["UserReadOnlyData"] = Json::object();
    if (asked("GetCharacterList")) payload["CharacterList"] = Json::array();
    if (asked("GetCharacterInventories")) payload["CharacterInventories"] = Json::array();
    if (asked("GetTitleData")) payload["TitleData"] = Json::object();
    if (asked("GetPlayerStatistics")) payload["PlayerStatistics"] = Json::array();
    return payload;
}

}  // namespace

/// One request on its way through the router.
struct Router::Call {
    // Both references point to data that Handle holds, so a Call must not be kept after the
    // request has been answered.
    const EndpointInfo& info;
    const Json& body;
    std::string playFabId;  // the signed-in player, for signed-in calls
};

// The hasher and the throttle take their settings from config_, since the parameter has been moved
// from by then. Members are initialised in the order of their declaration, so config_ has to be
// declared before them.
Router::Router(AccountStore& store, BackendConfig config)
    : store_(store),
      config_(std::move(config)),
      hasher_(config_.passwordCost),
      throttle_(config_.throttle) {}

// Unsalted and without a key, so the same ticket gives the same hash each time and a session can
// be looked up by it. The 32 hash bytes become 64 hex digits.
std::string Router::HashTicket(const std::string& ticket) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(ticket.data()),
                       ticket.size(), nullptr, 0);
    char hex[2 * sizeof hash + 1];
    return sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
}

// Has two results: the plain ticket goes to the caller through `ticket`, and the returned session
// carries its hash and expiry for the store. With the default lifetime the session ends 86400
// seconds after `now`.
NewSession Router::StartSession(std::string& ticket, int64_t now) const {
    unsigned char bytes[32];  // 256 bits
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    ticket = sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return NewSession{HashTicket(ticket), now + config_.sessionLifetimeSeconds};
}

HttpResponse Router::Handle(const HttpRequest& request) {
    // 1. Only the six calls, posted.
    const EndpointInfo* info = nullptr;
    for (auto& candidate : kEndpoints) {
        if (request.path == candidate.path) info = &candidate;
    }
    // A known path with another method gets the same answer as an unknown path.
    if (!info || request.method != "POST") {
        return ErrorResponse(PlayFabErrorCode::InvalidAPIEndpoint,
                             "The requested URL is not a valid API endpoint for this title");
    }

    // 2. Sign-ins are limited per client address, before any work is done for them.
    if (info->signIn) {
        // A value means refused and holds the seconds to wait, which go into the answer. The body
        // has not been looked at yet, so malformed sign-ins pass through the throttle too.
        if (auto wait = throttle_.Admit(request.clientAddress)) {
            return ErrorResponse(
                PlayFabErrorCode::APIClientRequestRateLimitExceeded,
                "The client has exceeded the maximum API request rate and is being throttled", {},
                0, *wait);
        }
    }

    // 3. The envelope: size, content type, JSON object.
    if (request.body.size() > config_.maxBodyBytes) {
        return ErrorResponse(
            PlayFabErrorCode::InvalidRequest,
            fmt::format("The request body is larger than {} bytes", config_.maxBodyBytes), {}, 413);
    }
    if (!IsJsonContentType(request.Header("Content-Type"))) {
        return ErrorResponse(PlayFabErrorCode::InvalidContentType,
                             "The content type must be application/json");
    }
    // With exceptions off, a syntax error yields a discarded value instead of a throw, so it has
    // to be tested for. Arrays and bare values parse but are refused as well, because Fields looks
    // names up in an object.
    Json body = Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded() || !body.is_object()) {
        return ErrorResponse(PlayFabErrorCode::InvalidJSONContent,
                             "The request body is not a JSON object");
    }

    // HasherBusy derives from std::runtime_error, so its handler has to come before the general
    // one; otherwise a full queue would be answered as an internal error.
    try {
        // 4. Signed-in calls need a live session ticket.
        Call call{*info, body, {}};
        if (info->signedIn) {
            // A missing or empty header skips the lookup. It gets the same answer as a ticket for
            // which the store finds no live session.
            auto ticket = request.Header("X-Authorization");
            auto player = ticket && !ticket->empty()
                              ? store_.SessionPlayer(HashTicket(*ticket), NowSeconds())
                              : std::nullopt;
            if (!player) {
                return ErrorResponse(PlayFabErrorCode::NotAuthenticated,
                                     "This API method requires a valid session ticket "
                                     "(X-Authorization) from a login");
            }
            // The player comes from the session and not from the body, so a signed-in call acts on
            // the account its ticket belongs to.
            call.playFabId = *player;
        }
        return Dispatch(call);
    } catch (const HasherBusy&) {
        // Nothing was stored: the request can be made again as it stands.
        return ErrorResponse(PlayFabErrorCode::APIClientRequestRateLimitExceeded,
                             "The server is busy with other sign-ins and is throttling this one",
                             {}, 0, 1);
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the client gets a general message.
        engine::Log::Error(fmt::format("backend: {} failed: {}", info->path, e.what()));
        return ErrorResponse(PlayFabErrorCode::InternalServerError,
                             "The local back end could not complete the request");
    }
}

HttpResponse Router::Dispatch(const Call& call) {
    switch (call.info.endpoint) {
        case Endpoint::LoginWithAndroidDeviceID:
            return LoginWithAndroidDeviceID(call);
        case Endpoint::LoginWithCustomID:
            return LoginWithCustomID(call);
        case Endpoint::LoginWithEmailAddress:
            return LoginWithEmailAddress(call);
        case Endpoint::LinkCustomID:
            return LinkCustomID(call);
        case Endpoint::UnlinkAndroidDeviceID:
            return UnlinkAndroidDeviceID(call);
        case Endpoint::AddUsernamePassword:
            return AddUsernamePassword(call);
    }
    // Needed for a value outside the enum. The switch has no default, so compilers that warn about
    // unhandled enum values can point out a new endpoint here.
    return ErrorResponse(PlayFabErrorCode::InvalidAPIEndpoint, "Unknown call");
}

HttpResponse Router::LoginAnswer(const SignInRecord& record, const std::string& ticket,
                                 const Call& call) {
    Json data = {
        {"SessionTicket", ticket},
        {"PlayFabId", record.player.playFabId},
        {"NewlyCreated", record.newlyCreated},
        {"LastLoginTime", record.previousLogin ? IsoTime(*record.previousLogin) : kNeverLoggedIn}};
    // Without InfoRequestParameters the answer has no InfoResultPayload at all.
    if (auto params = call.body.find("InfoRequestParameters");
        params != call.body.end() && params->is_object()) {
        data["InfoResultPayload"] =
            InfoPayload(*params, record.player, record.newlyCreated, config_.titleId);
    }
    return playfab::SuccessResponse(std::move(data));
}

HttpResponse Router::SignInWith(AccountStore::Identity identity, const std::string& id, bool create,
                                const Call& call, const char* notFoundMessage) {
    std::string ticket;
    int64_t now = NowSeconds();
    // StartSession fills `ticket` while the arguments are evaluated, so it is set before the store
    // is called. The same `now` serves as sign-in time and as the start of the session's lifetime.
    // When no player is found the ticket is dropped and never sent.
    auto record = store_.SignInWith(identity, id, create, now, StartSession(ticket, now));
    if (!record) return ErrorResponse(PlayFabErrorCode::AccountNotFound, notFoundMessage);
    return LoginAnswer(*record, ticket, call);
}

// Reads every field before it returns anything, so that all field problems are reported together.
HttpResponse Router::LoginWithAndroidDeviceID(const Call& call) {
    Fields fields(call.body);
    auto titleRefusal = CheckTitle(fields, config_.titleId);
    auto deviceId = fields.Text("AndroidDeviceId", true);
    // The value is not used; the call only refuses a field of the wrong type. OS and
    // InfoRequestParameters are read for the same reason.
    fields.Text("AndroidDevice", false);
    fields.Text("OS", false);
    bool create = fields.Flag("CreateAccount");
    fields.Object("InfoRequestParameters");
    // Field problems win over a wrong title: a request with both gets InvalidParams.
    if (!fields.Ok()) return fields.Refusal();
    if (titleRefusal) return *titleRefusal;

    return SignInWith(AccountStore::Identity::AndroidDevice, *deviceId, create, call,
                      "No account is linked to this Android device");
}

HttpResponse Router::LoginWithCustomID(const Call& call) {
    Fields fields(call.body);
    auto titleRefusal = CheckTitle(fields, config_.titleId);
    auto customId = fields.Text("CustomId", true);
    bool create = fields.Flag("CreateAccount");
    fields.Object("InfoRequestParameters");
    if (!fields.Ok()) return fields.Refusal();
    if (titleRefusal) return *titleRefusal;

    return SignInWith(AccountStore::Identity::CustomId, *customId, create, call,
                      "No account is linked to this custom id");
}

HttpResponse Router::LoginWithEmailAddress(const Call& call) {
    Fields fields(call.body);
    auto titleRefusal = CheckTitle(fields, config_.titleId);
    auto email = fields.Text("Email", true);
    auto password = fields.Text("Password", true);
    fields.Object("InfoRequestParameters");
    // A malformed address is a field problem here and is answered with InvalidParams, unlike in
    // AddUsernamePassword, which has an error code of its own for it.
    if (email && !IsEmailAddress(*email)) fields.Problem("Email", "Email address is not valid.");
    if (!fields.Ok()) return fields.Refusal();
    if (titleRefusal) return *titleRefusal;

    auto player = store_.FindByEmail(*email);
    if (!player) {
        return ErrorResponse(PlayFabErrorCode::AccountNotFound, "User not found");
    }
    // The order saves work: an account without a password, or a password over 100 bytes, is
    // refused without taking a place in the hasher. AddUsernamePassword accepts no more than 100
    // bytes, so a longer one could not match.
    if (!player->passwordHash || password->size() > 100 ||
        !hasher_.Verify(*player->passwordHash, *password)) {
        return ErrorResponse(PlayFabErrorCode::InvalidEmailOrPassword,
                             "Invalid email address or password");
    }
    std::string ticket;
    // Read after the password check, which may have waited in the hasher's queue, so that the
    // session gets its full lifetime.
    int64_t now = NowSeconds();
    auto record = store_.SignInPlayer(player->playFabId, now, StartSession(ticket, now));
    if (!record) return ErrorResponse(PlayFabErrorCode::AccountNotFound, "User not found");
    return LoginAnswer(*record, ticket, call);
}

HttpResponse Router::LinkCustomID(const Call& call) {
    Fields fields(call.body);
    auto customId = fields.Text("CustomId", true);
    bool force = fields.Flag("ForceLink");
    if (!fields.Ok()) return fields.Refusal();

    if (store_.LinkCustomId(call.playFabId, *customId, force, NowSeconds()) ==
        LinkOutcome::ClaimedByAnother) {
        return ErrorResponse(PlayFabErrorCode::LinkedIdentifierAlreadyClaimed,
                             "This custom id is already linked to another account");
    }
    return playfab::SuccessResponse(Json::object());
}

HttpResponse Router::UnlinkAndroidDeviceID(const Call& call) {
    Fields fields(call.body);
    auto deviceId = fields.Text("AndroidDeviceId", false);
    if (!fields.Ok()) return fields.Refusal();
    // An empty id is treated like a missing one, and the store then unlinks the device used last.
    if (deviceId && deviceId->empty()) deviceId.reset();

    if (store_.UnlinkAndroidDevice(call.playFabId, deviceId) == UnlinkOutcome::NotLinked) {
        return ErrorResponse(PlayFabErrorCode::DeviceNotLinked,
                             "This Android device is not linked to the account");
    }
    return playfab::SuccessResponse(Json::object());
}

// Checks run from cheap to costly: field shapes, address, password length, whether the name and
// address are free, and only then the hash.
HttpResponse Router::AddUsernamePassword(const Call& call) {
    Fields fields(call.body);
    auto username = fields.Text("Username", true);
    auto email = fields.Text("Email", true);
    auto password = fields.Text("Password", true);
    if (username) {
        // Counts bytes. An empty name never gets here, since Text has already recorded it as
        // missing.
        if (username->size() < 3 || username->size() > 20) {
            fields.Problem("Username", "Username must be between 3 and 20 characters.");
        } else if (!std::all_of(username->begin(), username->end(),
                                [](unsigned char c) { return std::isalnum(c) != 0; })) {
            fields.Problem("Username", "Username contains invalid characters.");
        }
    }
    if (!fields.Ok()) return fields.Refusal();
    // Has to follow the Ok() check, which guarantees that the address and the password are set.
    if (!IsEmailAddress(*email)) {
        return ErrorResponse(PlayFabErrorCode::InvalidEmailAddress, "Invalid email address");
    }
    // The upper bound belongs together with the one in LoginWithEmailAddress: raising it here
    // alone would create passwords that cannot sign in.
    if (password->size() < 6 || password->size() > 100) {
        return ErrorResponse(PlayFabErrorCode::InvalidPassword,
                             "Password must be between 6 and 100 characters");
    }

    // The default branch stands for UsernameTaken. Added would end up there too, so this is called
    // only with a refusal.
    auto refusal = [](AddCredentialsOutcome outcome) {
        switch (outcome) {
            case AddCredentialsOutcome::AccountAlreadyLinked:
                return ErrorResponse(PlayFabErrorCode::AccountAlreadyLinked,
                                     "This account already has a user name and password");
            case AddCredentialsOutcome::EmailTaken:
                return ErrorResponse(PlayFabErrorCode::EmailAddressNotAvailable,
                                     "Email address not available");
            default:
                return ErrorResponse(PlayFabErrorCode::UsernameNotAvailable,
                                     "Username not available");
        }
    };
    // Checked before hashing, so that a refused request costs no hash.
    if (auto taken = store_.CheckCredentialsFree(call.playFabId, *username, *email)) {
        return refusal(*taken);
    }
    // Slow, and done outside the store's transactions so that other changes need not wait for it.
    // When the hasher is full this throws, and Handle asks the client to retry.
    std::string hash = hasher_.Hash(*password);
    // This outcome decides: two requests for the same name can both pass the earlier check while
    // their hashes are computed, and the store checks again as it writes.
    auto outcome = store_.AddUsernamePassword(call.playFabId, *username, *email, hash);
    if (outcome != AddCredentialsOutcome::Added) return refusal(outcome);
    return playfab::SuccessResponse({{"Username", *username}});
}

// The router works on store_ for as long as it lives, so store_ has to be declared first: it is
// then built before the router and destroyed after it.
LocalBackend::LocalBackend(const std::filesystem::path& database, BackendConfig config)
    : store_(database), router_(store_, std::move(config)) {}

}  // namespace backend
