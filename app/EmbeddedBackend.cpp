/*
 * Answers the game's PlayFab requests from a back end in the same process. EmbeddedBackend opens
 * the database and returns a transport whose handler passes each request to the router. Connection
 * only stores that function's address in the settings, so no database is opened until it is
 * called.
 */
#include "app/EmbeddedBackend.h"

#include <fmt/format.h>

#include "backend/Router.h"
#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "packages/playfab/InProcessTransport.h"

namespace tarvex {

std::shared_ptr<playfab::Transport> EmbeddedBackend(const std::string& titleId,
                                                    const std::filesystem::path& dataDir) {
    backend::BackendConfig config;
    config.titleId = titleId;
    std::shared_ptr<backend::LocalBackend> local;
    try {
        engine::EnsureDataDir(dataDir);
        local = std::make_shared<backend::LocalBackend>(
            dataDir / backend::LocalBackend::kDatabaseName, config);
    } catch (const std::exception& e) {
        // The game goes on; every sign-in is answered with the reason.
        std::string reason = fmt::format("The local back end is not available: {}", e.what());
        engine::Log::Error(reason);
        // The handler outlives this catch block, so it captures its own copy of the reason.
        return std::make_shared<playfab::InProcessTransport>([reason](const playfab::HttpRequest&) {
            return playfab::ErrorResponse(playfab::PlayFabErrorCode::ServiceUnavailable, reason);
        });
    }
    // The handler captures just a raw pointer into the back end. The shared pointer passed beside
    // it carries the ownership along, since local goes out of scope on return.
    backend::Router* router = &local->GetRouter();
    return std::make_shared<playfab::InProcessTransport>(
        [router](const playfab::HttpRequest& request) { return router->Handle(request); }, local);
}

playfab::ConnectionSettings Connection(std::string backend, std::string titleId,
                                       std::string caFile) {
    return playfab::ConnectionSettings{std::move(backend), std::move(titleId), std::move(caFile),
                                       &EmbeddedBackend};
}

}  // namespace tarvex
