/*
 * Turns command-line options into a running server and its outcome into an exit status.
 * AddBackendCommand binds the options to one shared struct, and the subcommand's callback hands
 * that struct to RunBackendServer. That function checks the options first, then installs the
 * signal handlers, builds the back end and the server on top of it, and blocks on a pipe until a
 * handler writes to it. The pipe is a process-wide global, so only one run can be active at a
 * time.
 */
#include "backend/BackendCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "backend/Server.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "packages/playfab/Wire.h"

namespace backend {

// Splits at the last colon, so the colons of an IPv6 address stay in the host: "[::1]:8090" gives
// "::1" and 8090.
std::pair<std::string, int> ParseListenAddress(const std::string& listen, bool tls) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size()) {
        throw std::invalid_argument(
            fmt::format("--listen '{}': expected ADDR:PORT, e.g. 127.0.0.1:8090", listen));
    }
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string portText = listen.substr(colon + 1);
    int port = 0;
    try {
        size_t used = 0;
        port = std::stoi(portText, &used);
        // std::stoi stops at the first character that is no digit, so "80x" would pass as 80
        // without this check. The throw lands in the catch below, which puts its own message in
        // place of this one.
        if (used != portText.size()) throw std::invalid_argument("trailing characters");
    } catch (const std::exception&) {
        throw std::invalid_argument(
            fmt::format("--listen '{}': '{}' is not a port", listen, portText));
    }
    // A value such as 70000 or -1 parses and is stopped here, while one too large for an int makes
    // std::stoi throw and is reported as "not a port". Port 0 passes.
    if (port < 0 || port > 65535) {
        throw std::invalid_argument(
            fmt::format("--listen '{}': port {} is out of range", listen, port));
    }
    // Plain HTTP must not carry passwords off the machine: other addresses need TLS.
    if (!tls && !playfab::IsLoopbackHost(host)) {
        throw std::invalid_argument(fmt::format(
            "--listen '{}': without --tls-cert and --tls-key the local back end serves loopback "
            "addresses only",
            listen));
    }
    return {host, port};
}

namespace {

/// SIGINT and SIGTERM, whichever thread they arrive on, become a byte on this pipe.
int stopPipe[2] = {-1, -1};

// Runs in signal context, where few functions may be called; write is one of them. The byte is the
// signal's number (15 for SIGTERM), which the waiting thread reads back for its log line.
void OnStopSignal(int signal) {
    unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

int RunBackendServer(const BackendServerOptions& options) {
    std::pair<std::string, int> address;
    try {
        // Refuses one without the other, so from here on the certificate alone tells whether TLS
        // is on.
        if (options.tlsCertFile.empty() != options.tlsKeyFile.empty())
            throw std::invalid_argument("--tls-cert and --tls-key go together");
        address = ParseListenAddress(options.listen, !options.tlsCertFile.empty());
    } catch (const std::invalid_argument& e) {
        engine::Log::Error(e.what());
        return 2;
    }
    if (options.config.titleId.empty()) {
        engine::Log::Error("--title-id must not be empty");
        return 2;
    }
    // The pipe has to exist before the handlers are installed, because they write to it. O_CLOEXEC
    // keeps both ends out of programs this process executes.
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
        engine::Log::Error("backend: cannot make the stop pipe");
        return 1;
    }
    struct sigaction stop {
    }, oldInt{}, oldTerm{};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, &oldInt);
    ::sigaction(SIGTERM, &stop, &oldTerm);

    int status = 0;
    try {
        std::filesystem::path dataDir = options.dataDir.empty()
                                            ? engine::DefaultDataDir()
                                            : std::filesystem::path(options.dataDir);
        std::filesystem::path database = options.database;
        // The data directory is created only when the database goes there; with --db the path is
        // used as given.
        if (database.empty()) {
            engine::EnsureDataDir(dataDir);
            database = dataDir / LocalBackend::kDatabaseName;
        }
        // Declared before the server, which works on its router, so that the server is destroyed
        // first.
        LocalBackend backend(database, options.config);
        ServerSettings settings;
        settings.host = address.first;
        settings.port = address.second;
        settings.threads = options.threads;
        settings.maxConnectionsPerAddress = options.connectionsPerAddress;
        settings.tlsCertFile = options.tlsCertFile;
        settings.tlsKeyFile = options.tlsKeyFile;
        Server server(backend.GetRouter(), settings);
        engine::Log::Info(fmt::format("backend: serving title {} on {} (database {})",
                                      options.config.titleId, server.BaseUrl(), database.string()));
        unsigned char signal = 0;
        // A signal that arrives during start-up isn't lost: its byte waits in the pipe and this
        // read returns at once. The handlers are installed without SA_RESTART, so the read itself
        // can be interrupted and is then repeated.
        while (::read(stopPipe[0], &signal, 1) < 0 && errno == EINTR) {
        }
        engine::Log::Info(fmt::format("backend: stopping on {}", strsignal(signal)));
        server.Stop();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("backend: {}", e.what()));
        // Falls through instead of returning, so that a failed start also restores the old
        // handlers and closes the pipe. The handlers go back first; otherwise a late signal would
        // write to a closed descriptor.
        status = 1;
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    stopPipe[0] = stopPipe[1] = -1;
    return status;
}

// The parser keeps references to the option fields and fills them after this function has
// returned, so the struct is shared and the callback's copy of the pointer keeps it alive.
void AddBackendCommand(CLI::App& app, std::function<void(int)> setExitCode) {
    auto options = std::make_shared<BackendServerOptions>();
    auto* command = app.add_subcommand(
        "backend", "The local back end as an HTTP server on 127.0.0.1 (or HTTPS on any address)");
    command
        ->add_option("--listen", options->listen,
                     "ADDR:PORT to listen on (loopback only, unless with TLS)")
        ->capture_default_str();
    command->add_option("--tls-cert", options->tlsCertFile,
                        "PEM certificate (chain) to serve HTTPS with");
    command->add_option("--tls-key", options->tlsKeyFile, "PEM private key of the certificate");
    command->add_option("--db", options->database,
                        "Database file (default: backend.sqlite3 in the data directory)");
    command->add_option("--title-id", options->config.titleId, "The PlayFab title id served")
        ->capture_default_str();
    command->add_option("--data-dir", options->dataDir, "Data directory");
    command->add_option("--threads", options->threads, "Requests handled at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    command
        ->add_option("--connections-per-address", options->connectionsPerAddress,
                     "Connections open at once from one client address (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65536));
    command
        ->add_option("--signin-burst", options->config.throttle.burstLimit,
                     "Sign-ins per client address per burst window")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command
        ->add_option("--signin-burst-seconds", options->config.throttle.burstWindowSeconds,
                     "Length of the burst window")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command
        ->add_option("--signin-sustained", options->config.throttle.sustainedLimit,
                     "Sign-ins per client address per sustained window")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command
        ->add_option("--signin-sustained-seconds", options->config.throttle.sustainedWindowSeconds,
                     "Length of the sustained window")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command
        ->add_option("--hash-ops", options->config.passwordCost.opsLimit,
                     "argon2id passes per password hash")
        ->capture_default_str()
        ->check(CLI::Range(1ull, 64ull));
    // From 8 KiB to 4 GiB; the shift is done in size_t because 1 << 32 does not fit an int.
    command
        ->add_option("--hash-memory", options->config.passwordCost.memLimit,
                     "argon2id memory per password hash, in bytes")
        ->capture_default_str()
        ->check(CLI::Range(size_t{8192}, size_t{1} << 32));
    command->callback([options, setExitCode] { setExitCode(RunBackendServer(*options)); });
}

}  // namespace backend
