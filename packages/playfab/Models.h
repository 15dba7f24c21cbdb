#pragma once
/// The requests and results of the six client calls, with their JSON forms. Field names are
/// PlayFab's (PascalCase), so that a request reads as it goes on the wire.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "packages/playfab/Wire.h"

namespace playfab {

using TagMap = std::map<std::string, std::string>;

/// Which parts of a player's profile a login returns (PlayerProfileViewConstraints).
struct PlayerProfileViewConstraints {
    bool ShowAvatarUrl = false;
    bool ShowBannedUntil = false;
    bool ShowCampaignAttributions = false;
    bool ShowContactEmailAddresses = false;
    bool ShowCreated = false;
    bool ShowDisplayName = false;
    bool ShowExperimentVariants = false;
    bool ShowLastLogin = false;
    bool ShowLinkedAccounts = false;
    bool ShowLocations = false;
    bool ShowMemberships = false;
    bool ShowOrigination = false;
    bool ShowPushNotificationRegistrations = false;
    bool ShowStatistics = false;
    bool ShowTags = false;
    bool ShowTotalValueToDateInUsd = false;
    bool ShowValuesToDate = false;
};

/// Which player data a login returns with its result (GetPlayerCombinedInfoRequestParams). All ten
/// flags always go on the wire; a key list left empty (none) means every key.
struct GetPlayerCombinedInfoRequestParams {
    bool GetCharacterInventories = false;
    bool GetCharacterList = false;
    bool GetPlayerProfile = false;
    bool GetPlayerStatistics = false;
    bool GetTitleData = false;
    bool GetUserAccountInfo = false;
    bool GetUserData = false;
    bool GetUserInventory = false;
    bool GetUserReadOnlyData = false;
    bool GetUserVirtualCurrency = false;
    std::optional<std::vector<std::string>> PlayerStatisticNames;
    std::optional<PlayerProfileViewConstraints> ProfileConstraints;
    std::optional<std::vector<std::string>> TitleDataKeys;
    std::optional<std::vector<std::string>> UserDataKeys;
    std::optional<std::vector<std::string>> UserReadOnlyDataKeys;
};

struct LoginWithAndroidDeviceIDRequest {
    std::string TitleId;
    std::optional<std::string> AndroidDeviceId;
    std::optional<std::string> AndroidDevice;  // the device model
    std::optional<std::string> OS;             // the operating system's description
    std::optional<bool> CreateAccount;
    std::optional<GetPlayerCombinedInfoRequestParams> InfoRequestParameters;
    TagMap CustomTags;
};

struct LoginWithCustomIDRequest {
    std::string TitleId;
    std::optional<std::string> CustomId;
    std::optional<bool> CreateAccount;
    std::optional<GetPlayerCombinedInfoRequestParams> InfoRequestParameters;
    TagMap CustomTags;
};

struct LoginWithEmailAddressRequest {
    std::string TitleId;
    std::string Email;
    std::string Password;
    std::optional<GetPlayerCombinedInfoRequestParams> InfoRequestParameters;
    TagMap CustomTags;
};

struct LinkCustomIDRequest {
    std::string CustomId;
    std::optional<bool> ForceLink;
    TagMap CustomTags;
};

struct UnlinkAndroidDeviceIDRequest {
    std::optional<std::string> AndroidDeviceId;  // none: the device used last to sign in
    TagMap CustomTags;
};

struct AddUsernamePasswordRequest {
    std::string Username;
    std::string Email;
    std::string Password;
    TagMap CustomTags;
};

/// The result of the three logins.
struct LoginResult {
    std::string SessionTicket;
    std::string PlayFabId;
    bool NewlyCreated = false;
    std::string LastLoginTime;  // ISO-8601 UTC; "0001-01-01T00:00:00Z" for a first login
    Json InfoResultPayload;     // null when the login returned none
    Json EntityToken;           // null when the login returned none
};

struct LinkCustomIDResult {};
struct UnlinkAndroidDeviceIDResult {};
struct AddUsernamePasswordResult {
    std::string Username;
};

Json ToJson(const PlayerProfileViewConstraints& value);
Json ToJson(const GetPlayerCombinedInfoRequestParams& value);
Json ToJson(const LoginWithAndroidDeviceIDRequest& value);
Json ToJson(const LoginWithCustomIDRequest& value);
Json ToJson(const LoginWithEmailAddressRequest& value);
Json ToJson(const LinkCustomIDRequest& value);
Json ToJson(const UnlinkAndroidDeviceIDRequest& value);
Json ToJson(const AddUsernamePasswordRequest& value);

/// Reads a result's `data`. Throws std::runtime_error naming the field when it does not match.
void FromJson(const Json& data, LoginResult& out);
void FromJson(const Json& data, LinkCustomIDResult& out);
void FromJson(const Json& data, UnlinkAndroidDeviceIDResult& out);
void FromJson(const Json& data, AddUsernamePasswordResult& out);

}  // namespace playfab
