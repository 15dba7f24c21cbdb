#pragma once
/// `tarvex backend`: the local back end as an HTTP server on a loopback address, until SIGINT or
/// SIGTERM.

#include <functional>
#include <string>

#include "backend/BackendConfig.h"

namespace CLI {
class App;
}

namespace backend {

struct BackendServerOptions {
    std::string listen = "127.0.0.1:8090";  // ADDR:PORT; loopback addresses only without TLS
    std::string database;                   // empty: backend.sqlite3 in the data directory
    std::string dataDir;                    // empty: the user's data directory
    int threads = 64;
    int connectionsPerAddress = 128;  // 0: no limit of its own
    std::string tlsCertFile;          // both set: HTTPS, on any address
    std::string tlsKeyFile;
    BackendConfig config;
};

/// Serves until SIGINT or SIGTERM; returns the exit status: 0 after a clean stop, 2 for a bad
/// option value, 1 when the server cannot start (address in use, unusable database).
int RunBackendServer(const BackendServerOptions& options);

/// Registers the `backend` subcommand and its options on `app`; when the subcommand runs,
/// `setExitCode` receives RunBackendServer's status.
void AddBackendCommand(CLI::App& app, std::function<void(int)> setExitCode);

/// Splits "ADDR:PORT" ("[::1]:PORT" for IPv6); an address that is not loopback needs `tls`.
/// Throws std::invalid_argument saying what is wrong.
std::pair<std::string, int> ParseListenAddress(const std::string& listen, bool tls = false);

}  // namespace backend
