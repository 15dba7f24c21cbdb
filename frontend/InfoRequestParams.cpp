/*
 * Converts a PlayFab combined-info request between JSON and its struct, driven by tables that pair
 * a JSON key with a pointer to the member it fills. Read and Write walk the same tables, so a row
 * added there is both parsed and written. ProfileConstraints, the one nested object, is handled by
 * hand in both directions, with its own table for the flags inside it. Reading is strict: a key
 * that neither a table nor a special case claims is reported as a failure.
 */
#include "frontend/InfoRequestParams.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace {

using playfab::GetPlayerCombinedInfoRequestParams;
using playfab::PlayerProfileViewConstraints;

// The member pointer lets one loop serve different structs of bools; the name must equal the JSON
// key exactly, case included.
template <class R>
using FlagList = std::vector<std::pair<const char*, bool R::*>>;

const FlagList<GetPlayerCombinedInfoRequestParams>& InfoFlags() {
    using P = GetPlayerCombinedInfoRequestParams;
    static const FlagList<P> flags = {{"GetCharacterInventories", &P::GetCharacterInventories},
                                      {"GetCharacterList", &P::GetCharacterList},
                                      {"GetPlayerProfile", &P::GetPlayerProfile},
                                      {"GetPlayerStatistics", &P::GetPlayerStatistics},
                                      {"GetTitleData", &P::GetTitleData},
                                      {"GetUserAccountInfo", &P::GetUserAccountInfo},
                                      {"GetUserData", &P::GetUserData},
                                      {"GetUserInventory", &P::GetUserInventory},
                                      {"GetUserReadOnlyData", &P::GetUserReadOnlyData},
                                      {"GetUserVirtualCurrency", &P::GetUserVirtualCurrency}};
    return flags;
}

const FlagList<PlayerProfileViewConstraints>& ProfileFlags() {
    using P = PlayerProfileViewConstraints;
    static const FlagList<P> flags = {
        {"ShowAvatarUrl", &P::ShowAvatarUrl},
        {"ShowBannedUntil", &P::ShowBannedUntil},
        {"ShowCampaignAttributions", &P::ShowCampaignAttributions},
        {"ShowContactEmailAddresses", &P::ShowContactEmailAddresses},
        {"ShowCreated", &P::ShowCreated},
        {"ShowDisplayName", &P::ShowDisplayName},
        {"ShowExperimentVariants", &P::ShowExperimentVariants},
        {"ShowLastLogin", &P::ShowLastLogin},
        {"ShowLinkedAccounts", &P::ShowLinkedAccounts},
        {"ShowLocations", &P::ShowLocations},
        {"ShowMemberships", &P::ShowMemberships},
        {"ShowOrigination", &P::ShowOrigination},
        {"ShowPushNotificationRegistrations", &P::ShowPushNotificationRegistrations},
        {"ShowStatistics", &P::ShowStatistics},
        {"ShowTags", &P::ShowTags},
        {"ShowTotalValueToDateInUsd", &P::ShowTotalValueToDateInUsd},
        {"ShowValuesToDate", &P::ShowValuesToDate}};
    return flags;
}

using KeyList = std::optional<std::vector<std::string>> GetPlayerCombinedInfoRequestParams::*;
// Kept apart from the flags because these members are optional: an unset list and an empty one are
// different states, and both survive a round trip.
const std::vector<std::pair<const char*, KeyList>>& InfoLists() {
    using P = GetPlayerCombinedInfoRequestParams;
    static const std::vector<std::pair<const char*, KeyList>> lists = {
        {"PlayerStatisticNames", &P::PlayerStatisticNames},
        {"TitleDataKeys", &P::TitleDataKeys},
        {"UserDataKeys", &P::UserDataKeys},
        {"UserReadOnlyDataKeys", &P::UserReadOnlyDataKeys}};
    return lists;
}

/// Reads the flags of `flags` from an object; any other key fails, naming the known ones.
template <class R, class Other>
void ReadFlags(R& out, const Json& v, ReadContext& c, const FlagList<R>& flags, Other&& other) {
    // Null fails here as well, so a caller that accepts null must handle it before calling.
    if (!v.is_object()) c.Fail("expected an object, found " + detail::DescribeJson(v));
    for (auto it = v.begin(); it != v.end(); ++it) {
        c.At(it.key(), [&] {
            for (const auto& [name, member] : flags) {
                if (it.key() == name) {
                    // The return below leaves the lambda, not ReadFlags, so a matched key never
                    // reaches the fallback.
                    Codec<bool>::Read(out.*member, it.value(), c);
                    return;
                }
            }
            // Asked only after the flag table has missed. True means the callback has dealt with
            // the key; false sends it on to the failure below.
            if (other(it.key(), it.value())) return;
            std::string known;
            for (const auto& [name, member] : flags)
                known += (known.empty() ? "" : ", ") + std::string(name);
            c.Fail(fmt::format("unknown field '{}' (known: {})", it.key(), known));
        });
    }
}

}  // namespace

void Codec<GetPlayerCombinedInfoRequestParams>::Read(GetPlayerCombinedInfoRequestParams& out,
                                                     const Json& v, ReadContext& c) {
    // Starts from defaults, so keys missing from the JSON don't keep what `out` held before.
    out = GetPlayerCombinedInfoRequestParams{};
    ReadFlags(out, v, c, InfoFlags(), [&](const std::string& key, const Json& value) {
        if (key == "ProfileConstraints") {
            if (value.is_null()) {
                out.ProfileConstraints.reset();
                return true;
            }
            // Filled separately and assigned once read; flags the object leaves out keep the
            // struct's defaults. An empty object still sets ProfileConstraints, unlike null.
            PlayerProfileViewConstraints constraints;
            // The callback claims nothing, so a nested key outside the profile table fails.
            ReadFlags(constraints, value, c, ProfileFlags(),
                      [](const std::string&, const Json&) { return false; });
            out.ProfileConstraints = constraints;
            return true;
        }
        for (const auto& [name, member] : InfoLists()) {
            if (key != name) continue;
            // For example, "TitleDataKeys": null leaves the list unset and Write omits it, while
            // [] sets an empty list that Write emits as [].
            if (value.is_null()) {
                (out.*member).reset();
            } else {
                std::vector<std::string> keys;
                Codec<std::vector<std::string>>::Read(keys, value, c);
                out.*member = std::move(keys);
            }
            return true;
        }
        return false;
    });
}

Json Codec<GetPlayerCombinedInfoRequestParams>::Write(const GetPlayerCombinedInfoRequestParams& v) {
    Json out = Json::object();
    // Flags are written even when false, whereas the optional members below appear only when set.
    for (const auto& [name, member] : InfoFlags())
        out[name] = v.*member;
    if (v.ProfileConstraints) {
        Json profile = Json::object();
        for (const auto& [name, member] : ProfileFlags())
            profile[name] = (*v.ProfileConstraints).*member;
        out["ProfileConstraints"] = profile;
    }
    for (const auto& [name, member] : InfoLists())
        if (v.*member) out[name] = *(v.*member);
    return out;
}

}  // namespace engine
