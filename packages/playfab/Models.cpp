/*
 * Turns requests into the JSON that is sent and reads the `data` of an answer back into results. A
 * ToJson starts from the fields that go out in any case and lets the Put helpers add the optional
 * ones, so an unset field is absent from the JSON and not null. Reading throws when a field a
 * login cannot do without is missing or has the wrong type, and PlayFabClient::Call turns that
 * into an error for the caller.
 */
#include "packages/playfab/Models.h"

#include <stdexcept>

#include <fmt/format.h>

namespace playfab {

namespace {

template <class T>
void PutOptional(Json& out, const char* name, const std::optional<T>& value) {
    // Tests whether a value was set, not what it is: CreateAccount set to false is still written
    // as false, and a key list set to an empty vector is written as [].
    if (value) out[name] = *value;
}

// Tags have no unset state, so an empty map counts as none and the key is left out.
void PutTags(Json& out, const TagMap& tags) {
    if (!tags.empty()) out["CustomTags"] = tags;
}

void PutInfo(Json& out, const std::optional<GetPlayerCombinedInfoRequestParams>& info) {
    if (info) out["InfoRequestParameters"] = ToJson(*info);
}

std::string ReadString(const Json& data, const char* name, bool required) {
    auto it = data.find(name);
    // A null counts as missing: an error for a required field, an empty string for another.
    if (it == data.end() || it->is_null()) {
        if (required) throw std::runtime_error(fmt::format("the result has no {}", name));
        return {};
    }
    // Reached for optional fields too, so a LastLoginTime of 5 is an error and not an empty
    // string.
    if (!it->is_string())
        throw std::runtime_error(fmt::format("the result's {} is not text", name));
    return it->get<std::string>();
}

}  // namespace

Json ToJson(const PlayerProfileViewConstraints& v) {
    return {{"ShowAvatarUrl", v.ShowAvatarUrl},
            {"ShowBannedUntil", v.ShowBannedUntil},
            {"ShowCampaignAttributions", v.ShowCampaignAttributions},
            {"ShowContactEmailAddresses", v.ShowContactEmailAddresses},
            {"ShowCreated", v.ShowCreated},
            {"ShowDisplayName", v.ShowDisplayName},
            {"ShowExperimentVariants", v.ShowExperimentVariants},
            {"ShowLastLogin", v.ShowLastLogin},
            {"ShowLinkedAccounts", v.ShowLinkedAccounts},
            {"ShowLocations", v.ShowLocations},
            {"ShowMemberships", v.ShowMemberships},
            {"ShowOrigination", v.ShowOrigination},
            {"ShowPushNotificationRegistrations", v.ShowPushNotificationRegistrations},
            {"ShowStatistics", v.ShowStatistics},
            {"ShowTags", v.ShowTags},
            {"ShowTotalValueToDateInUsd", v.ShowTotalValueToDateInUsd},
            {"ShowValuesToDate", v.ShowValuesToDate}};
}

Json ToJson(const GetPlayerCombinedInfoRequestParams& v) {
    Json out = {{"GetCharacterInventories", v.GetCharacterInventories},
                {"GetCharacterList", v.GetCharacterList},
                {"GetPlayerProfile", v.GetPlayerProfile},
                {"GetPlayerStatistics", v.GetPlayerStatistics},
                {"GetTitleData", v.GetTitleData},
                {"GetUserAccountInfo", v.GetUserAccountInfo},
                {"GetUserData", v.GetUserData},
                {"GetUserInventory", v.GetUserInventory},
                {"GetUserReadOnlyData", v.GetUserReadOnlyData},
                {"GetUserVirtualCurrency", v.GetUserVirtualCurrency}};
    PutOptional(out, "PlayerStatisticNames", v.PlayerStatisticNames);
    // Once set, the nested constraints go out with all their flags, even those that are false.
    if (v.ProfileConstraints) out["ProfileConstraints"] = ToJson(*v.ProfileConstraints);
    PutOptional(out, "TitleDataKeys", v.TitleDataKeys);
    PutOptional(out, "UserDataKeys", v.UserDataKeys);
    PutOptional(out, "UserReadOnlyDataKeys", v.UserReadOnlyDataKeys);
    return out;
}

Json ToJson(const LoginWithAndroidDeviceIDRequest& v) {
    Json out = {{"TitleId", v.TitleId}};
    PutOptional(out, "AndroidDeviceId", v.AndroidDeviceId);
    PutOptional(out, "AndroidDevice", v.AndroidDevice);
    PutOptional(out, "OS", v.OS);
    PutOptional(out, "CreateAccount", v.CreateAccount);
    PutInfo(out, v.InfoRequestParameters);
    PutTags(out, v.CustomTags);
    return out;
}

Json ToJson(const LoginWithCustomIDRequest& v) {
    Json out = {{"TitleId", v.TitleId}};
    PutOptional(out, "CustomId", v.CustomId);
    PutOptional(out, "CreateAccount", v.CreateAccount);
    PutInfo(out, v.InfoRequestParameters);
    PutTags(out, v.CustomTags);
    return out;
}

Json ToJson(const LoginWithEmailAddressRequest& v) {
    Json out = {{"TitleId", v.TitleId}, {"Email", v.Email}, {"Password", v.Password}};
    PutInfo(out, v.InfoRequestParameters);
    PutTags(out, v.CustomTags);
    return out;
}

Json ToJson(const LinkCustomIDRequest& v) {
    Json out = {{"CustomId", v.CustomId}};
    PutOptional(out, "ForceLink", v.ForceLink);
    PutTags(out, v.CustomTags);
    return out;
}

Json ToJson(const UnlinkAndroidDeviceIDRequest& v) {
    // An explicit object: a default Json is null, so a request with no device and no tags would be
    // sent as `null` and not as `{}`.
    Json out = Json::object();
    PutOptional(out, "AndroidDeviceId", v.AndroidDeviceId);
    PutTags(out, v.CustomTags);
    return out;
}

Json ToJson(const AddUsernamePasswordRequest& v) {
    Json out = {{"Username", v.Username}, {"Email", v.Email}, {"Password", v.Password}};
    PutTags(out, v.CustomTags);
    return out;
}

// Fields are filled in order, so a throw can leave `out` half written; Call discards it then.
void FromJson(const Json& data, LoginResult& out) {
    out.SessionTicket = ReadString(data, "SessionTicket", true);
    out.PlayFabId = ReadString(data, "PlayFabId", true);
    auto created = data.find("NewlyCreated");
    // The flag must be a real boolean: neither 1 nor "true" is accepted, and null counts as
    // missing.
    if (created == data.end() || !created->is_boolean()) {
        throw std::runtime_error("the result has no NewlyCreated flag");
    }
    out.NewlyCreated = created->get<bool>();
    out.LastLoginTime = ReadString(data, "LastLoginTime", false);
    // These two are kept as raw JSON of whatever type. The lookups need `data` to be an object,
    // which the required fields above have already shown.
    out.InfoResultPayload = data.value("InfoResultPayload", Json());
    out.EntityToken = data.value("EntityToken", Json());
}

// These results carry no fields, so whatever came in `data` is accepted and success alone is the
// answer.
void FromJson(const Json&, LinkCustomIDResult&) {}
void FromJson(const Json&, UnlinkAndroidDeviceIDResult&) {}

void FromJson(const Json& data, AddUsernamePasswordResult& out) {
    out.Username = ReadString(data, "Username", false);
}

}  // namespace playfab
