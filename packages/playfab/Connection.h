#pragma once
/// Which PlayFab service the game signs in to (`--backend
/// embedded|playfab|URL`), and the run's login service made from that choice.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "packages/playfab/Transport.h"

namespace engine {
class Runtime;
}

namespace playfab {

/// Makes the transport into a back end served in this process, for a title,
/// with its data under a directory. The package has none of its own: whoever
/// knows both the package and a back end (the tarvex command) hands one in.
using EmbeddedBackendFactory = std::function<std::shared_ptr<Transport>(
    const std::string& titleId, const std::filesystem::path& dataDir)>;

/// The game's PlayFab connection settings.
struct ConnectionSettings {
    /// "embedded": the local back end in this process, its database in the data
    /// directory; "playfab": PlayFab's hosted service for the title; or a base
    /// URL (https://..., or http:// to a loopback address such as the `tarvex
    /// backend` server).
    std::string backend = "embedded";
    /// The PlayFab title id. The local back end serves this title.
    std::string titleId = "TARVEX";
    /// Certificate authorities (PEM) to trust besides the system's, for a server
    /// with its own certificate (`tarvex backend --tls-cert`).
    std::string caFile;
    /// What "embedded" signs in to. Without one, every request is answered with
    /// ServiceUnavailable.
    EmbeddedBackendFactory embedded;
};

/// Whether `titleId` can name a PlayFab title: 1 to 32 ASCII letters and
/// digits. The hosted service's address is made from it, so nothing else may
/// pass.
bool IsTitleId(const std::string& titleId);

/// The transport for `settings`, an embedded back end's data under `dataDir`.
/// Throws std::invalid_argument naming the value when `backend` is none of the
/// forms above or the title id is not one.
std::shared_ptr<Transport> MakeTransport(const ConnectionSettings& settings,
                                         const std::filesystem::path& dataDir);

/// Sets the connection of the run's login service; call before its first use.
/// The data directory is the runtime's (engine::SetDataDir).
void ConfigureConnection(engine::Runtime& runtime, ConnectionSettings settings);

}  // namespace playfab
