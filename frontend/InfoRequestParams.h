#pragma once
/// PlayFab's player-info request parameters as scene data: an object with PlayFab's own names,
///
///     {"GetUserAccountInfo": true, "GetPlayerProfile": true,
///      "ProfileConstraints": {"ShowDisplayName": true}, "UserDataKeys": ["level"]}
///
/// Flags left out are false; lists left out (or null) are none, i.e. every key.

#include "engine/core/Codecs.h"
#include "packages/playfab/Models.h"

namespace engine {

template <>
struct Codec<playfab::GetPlayerCombinedInfoRequestParams> {
    static void Read(playfab::GetPlayerCombinedInfoRequestParams& out, const Json& v,
                     ReadContext& c);
    static Json Write(const playfab::GetPlayerCombinedInfoRequestParams& v);
};

}  // namespace engine
