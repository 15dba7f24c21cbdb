/*
 * Chooses the transport for the configured back end and builds the run's login service on it.
 * ConfigureConnection only records the settings; the first AuthService::Instance() call turns them
 * into a transport and a service. Both work on one state object held by the runtime, so
 * configuration has to come first.
 */
#include "packages/playfab/Connection.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "packages/playfab/AuthService.h"
#include "packages/playfab/CurlTransport.h"
#include "packages/playfab/InProcessTransport.h"
#include "packages/playfab/SessionTransport.h"

namespace playfab {

namespace {

/// The run's login service and what it was made from.
struct AuthServiceState {
    // Kept after configuration because the service is made later, from these values.
    ConnectionSettings connection;
    std::unique_ptr<AuthService> service;
};

}  // namespace

bool IsTitleId(const std::string& titleId) {
    if (titleId.empty() || titleId.size() > 32) return false;
    for (char c : titleId) {
        // Explicit ASCII ranges keep the result independent of the locale. "TARVEX" passes; an
        // empty text or "a.b" does not.
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

std::shared_ptr<Transport> MakeTransport(const ConnectionSettings& settings,
                                         const std::filesystem::path& dataDir) {
    // Checked ahead of the back-end choice, so an invalid id is refused for embedded and URL back
    // ends too.
    if (!IsTitleId(settings.titleId)) {
        throw std::invalid_argument(
            fmt::format("title id '{}': expected 1 to 32 letters and digits", settings.titleId));
    }
    if (settings.backend == "embedded") {
        if (settings.embedded) return settings.embedded(settings.titleId, dataDir);
        const std::string reason = "No local back end is built into this program";
        engine::Log::Error(reason);
        // Without a factory the caller still gets a working transport, so the failure shows up as
        // an ordinary PlayFab error on each request and not as an exception at start. The handler
        // copies `reason` because it outlives this call.
        return std::make_shared<InProcessTransport>([reason](const HttpRequest&) {
            return ErrorResponse(PlayFabErrorCode::ServiceUnavailable, reason);
        });
    }
    CurlTransportSettings curl;
    curl.caFile = settings.caFile;
    if (settings.backend == "playfab") {
        curl.baseUrl = HostedBaseUrl(settings.titleId);
    } else if (settings.backend.starts_with("http://") ||
               settings.backend.starts_with("https://")) {
        // Only the scheme is checked here; the CurlTransport constructor applies the loopback rule
        // for plain http and may throw as well.
        curl.baseUrl = settings.backend;
    } else {
        throw std::invalid_argument(fmt::format(
            "--backend '{}': expected embedded, playfab or an http(s) URL", settings.backend));
    }
    return std::make_shared<CurlTransport>(curl);
}

void ConfigureConnection(engine::Runtime& runtime, ConnectionSettings settings) {
    auto& state = runtime.ClassState<AuthServiceState>();
    state.connection = std::move(settings);
    // Dropping the service makes the next Instance() build one from the new settings. A reference
    // obtained earlier is no longer valid.
    state.service.reset();
}

}  // namespace playfab

AuthService& AuthService::Instance() {
    engine::Runtime& runtime = engine::Runtime::Require();
    auto& state = runtime.ClassState<playfab::AuthServiceState>();
    // If building throws, for example on a bad title id, `service` stays empty and the next call
    // tries again.
    if (!state.service) {
        auto dataDir = engine::DataDir(runtime);
        state.service = std::make_unique<AuthService>(
            playfab::SessionTransport(
                runtime, [&] { return playfab::MakeTransport(state.connection, dataDir); }),
            state.connection.titleId, runtime.MainThread(), engine::StoredSettings(runtime),
            playfab::LoadDeviceIdentity(dataDir));
    }
    return *state.service;
}
