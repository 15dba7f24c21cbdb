/*
 * Serves the router over HTTP or HTTPS through libmicrohttpd, keeping its I/O threads free of
 * router work. The library calls Handle several times for one request: first with the headers,
 * then with pieces of the body, then with none left. Handle then suspends the connection and
 * passes the request to the worker pool, whose job stores the answer and resumes the connection so
 * that a further call can queue it. Meanwhile a sweeper thread shuts down connections whose
 * request is overdue, sharing the connection set and deadlines with the callbacks under mutex_.
 * Stop must retire the workers before the daemon, because their jobs still resume its connections.
 */
#include "backend/Server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/ReadFile.h"
#include "packages/playfab/WorkerPool.h"

namespace backend {

using Clock = std::chrono::steady_clock;

// One open socket, made and deleted by OnConnection. The deadline is shared between the library's
// threads and the sweeper, so it is touched under mutex_ once the object is in the set.
struct Server::Connection {
    int fd = -1;
    /// When the request being read must have arrived whole; max while one is being answered.
    Clock::time_point deadline;
    bool closing = false;  // shut down by the sweeper
};

// One request from its headers to its completion, held in the library's per-request state pointer.
// It has no lock: the library's thread and the worker take turns, with suspend and resume marking
// the handover.
struct Server::Exchange {
    playfab::HttpRequest request;
    Connection* connection = nullptr;
    bool refused = false;  // over the body limit: answered and closed
    bool started = false;  // handed to a worker
    std::optional<playfab::HttpResponse> answer;
};

namespace {

/// The most a PEM certificate chain or key file may hold.
constexpr std::size_t kMaxPemBytes = 1u << 20;

// Returning MHD_NO makes the library drop the connection without an answer.
MHD_Result Queue(MHD_Connection* connection, const playfab::HttpResponse& answer,
                 bool close = false) {
    // The library copies the body, so the exchange that owns the answer may be deleted while bytes
    // are still being sent.
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    bool typed = false;
    for (auto& [name, value] : answer.headers) {
        // Header names ignore case, so an answer carrying "content-type" doesn't get a second,
        // default one.
        typed = typed || strcasecmp(name.c_str(), "Content-Type") == 0;
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    if (!typed)
        MHD_add_response_header(response, "Content-Type", "application/json; charset=utf-8");
    if (close) MHD_add_response_header(response, "Connection", "close");
    MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
    // This gives up only our own reference; a queued response is kept alive by the library until
    // it is sent.
    MHD_destroy_response(response);
    return queued;
}

// Used when Content-Length already gives the excess away. A body that outgrows the limit while
// being read gets no answer, only a closed connection.
playfab::HttpResponse TooLarge() {
    return playfab::ErrorResponse(playfab::PlayFabErrorCode::InvalidRequest,
                                  "The request body is too large", {}, 413);
}

// Repeated headers are kept as separate entries in the order the library reports them. MHD_YES
// asks for the next one.
MHD_Result CollectHeader(void* out, MHD_ValueKind, const char* name, const char* value) {
    static_cast<playfab::HttpRequest*>(out)->headers.emplace_back(name, value ? value : "");
    return MHD_YES;
}

std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "unknown";
    // Zeroed and large enough for either family, so an address of another family leaves it empty
    // and yields "unknown".
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    } else if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    }
    return text[0] ? text : "unknown";
}

/// Messages the library logs while the server starts, to say why it could not.
struct StartLog {
    std::mutex mutex;
    std::string text;
    bool starting = true;
};

// May run on several library threads at once, hence the lock. Messages are joined into one line:
// "a\n" followed by "b\n" becomes "a; b".
void LogFromLibrary(void* cls, const char* format, va_list arguments) {
    auto* log = static_cast<StartLog*>(cls);
    std::lock_guard lock(log->mutex);
    if (!log->starting) return;  // after the start, a client's mistakes are not the server's
    char buffer[512];
    // A message longer than 511 characters is cut, not overrun.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    if (!line.empty()) log->text += (log->text.empty() ? "" : "; ") + line;
}

// One log serves all servers in the process, which is why the constructor clears it before a
// start. It is never destroyed, so a library thread logging during process exit still finds it.
StartLog& TheStartLog() {
    static StartLog* log = new StartLog();
    return *log;
}

std::string ReadPem(const std::string& path, const char* what) {
    try {
        return engine::ReadRegularFile(path, kMaxPemBytes);
    } catch (const engine::ReadFileError& e) {
        throw std::runtime_error(fmt::format("the TLS {} {} {}", what, path, e.what()));
    }
}

}  // namespace

/// The library's callbacks, with access to the server.
struct ServerCallbacks {
    static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url,
                                const char* method, const char*, const char* uploadData,
                                size_t* uploadSize, void** state) {
        return static_cast<MHD_Result>(static_cast<Server*>(self)->Handle(
            connection, url, method, uploadData, uploadSize, state));
    }

    // Ends the exchange however the request finished. The pointer is null if Handle never ran for
    // the request, and then there is nothing to free.
    static void OnRequestDone(void* self, MHD_Connection*, void** state,
                              MHD_RequestTerminationCode) {
        auto* server = static_cast<Server*>(self);
        auto* exchange = static_cast<Server::Exchange*>(*state);
        if (!exchange) return;
        *state = nullptr;
        if (Server::Connection* c = exchange->connection) {
            // A kept-alive connection's next request has its own time to arrive.
            std::lock_guard lock(server->mutex_);
            c->deadline = Clock::now() + std::chrono::seconds(server->settings_.readTimeoutSeconds);
        }
        delete exchange;
    }

    static void OnConnection(void* self, MHD_Connection* connection, void** state,
                             MHD_ConnectionNotificationCode what) {
        auto* server = static_cast<Server*>(self);
        std::lock_guard lock(server->mutex_);
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* c = new Server::Connection();
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            // With no descriptor known, -1 makes the sweeper pass this connection over.
            c->fd = info ? info->connect_fd : -1;
            // Time runs from the connection's start, so a client that connects and sends nothing
            // is also cut off.
            c->deadline = Clock::now() + std::chrono::seconds(server->settings_.readTimeoutSeconds);
            server->connections_.insert(c);
            *state = c;
        } else if (auto* c = static_cast<Server::Connection*>(*state)) {
            // Called before the socket is closed: the sweeper never touches a reused descriptor.
            server->connections_.erase(c);
            delete c;
            *state = nullptr;
        }
    }
};

// Called repeatedly for one request; the exchange in *state tells which stage it has reached.
// MHD_YES means carry on, MHD_NO means close the connection.
int Server::Handle(MHD_Connection* connection, const char* url, const char* method,
                   const char* uploadData, size_t* uploadSize, void** state) {
    const size_t limit = router_.Config().maxBodyBytes;
    auto* exchange = static_cast<Exchange*>(*state);
    if (!exchange) {
        // The headers are in.
        exchange = new Exchange();
        *state = exchange;
        exchange->request.method = method;
        exchange->request.path = url;
        exchange->request.clientAddress = ClientAddress(connection);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &exchange->request);
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        // The socket context is the pointer OnConnection stored when the connection started.
        exchange->connection = info ? static_cast<Connection*>(info->socket_context) : nullptr;
        // A body declared too large is refused before any of it is read.
        if (const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length")) {
            char* end = nullptr;
            unsigned long long declared = std::strtoull(length, &end, 10);
            // A length with trailing text isn't judged here, and the count of received bytes below
            // still applies. A number too big for the type becomes its maximum and is refused; one
            // equal to the limit passes.
            if (end != length && *end == '\0' && declared > limit) {
                exchange->refused = true;
                return Queue(connection, TooLarge(), true);
            }
        }
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (exchange->refused) return MHD_NO;
        // With a limit of 1000 and 900 bytes held, a piece of 100 is taken and one of 101 ends the
        // request. This also covers bodies sent without a length.
        if (exchange->request.body.size() + *uploadSize > limit) {
            // However the body is framed, reading stops here and the connection closes.
            exchange->refused = true;
            return MHD_NO;
        }
        exchange->request.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    // The refusal has been queued already; queuing another answer would be an error.
    if (exchange->refused) return MHD_YES;
    // Reached after the worker has resumed the connection.
    if (exchange->answer) return Queue(connection, *exchange->answer);
    if (exchange->started) return MHD_YES;
    // The request is in whole: no deadline while it is answered.
    if (exchange->connection) {
        std::lock_guard lock(mutex_);
        // No time is ever past the maximum, so the sweeper leaves the connection alone until
        // OnRequestDone sets a new deadline.
        exchange->connection->deadline = Clock::time_point::max();
    }
    exchange->started = true;
    // Held until the job is handed over, so Stop can't take the pool away between the check and
    // Run.
    std::lock_guard lock(workersMutex_);
    if (!workers_) {
        return Queue(connection,
                     playfab::ErrorResponse(playfab::PlayFabErrorCode::ServiceUnavailable,
                                            "The server is stopping", {}, 503),
                     true);
    }
    // Suspending must come before Run: a quick worker could otherwise resume a connection that
    // isn't suspended yet, which would then stay suspended.
    MHD_suspend_connection(connection);
    // The raw pointers stay valid because a suspended connection doesn't complete its request. The
    // resume depends on the router's promise not to throw.
    workers_->Run([this, exchange, connection] {
        exchange->answer = router_.Handle(exchange->request);
        MHD_resume_connection(connection);
    });
    return MHD_YES;
}

// Enforces a limit on the whole request. The library's own timeout measures inactivity, so a
// client sending a byte now and then would never meet it.
void Server::Sweep() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Wakes about five times a second, so a connection may outlive its deadline by some 200
        // ms. An early wake only means an extra pass.
        sweepWake_.wait_for(lock, std::chrono::milliseconds(200));
        const auto now = Clock::now();
        for (Connection* c : connections_) {
            // The closing flag keeps a connection from being shut down again on later passes while
            // the library gets round to closing it.
            if (c->closing || c->fd < 0 || now < c->deadline) continue;
            // The library sees the connection end and closes it in its own thread.
            ::shutdown(c->fd, SHUT_RDWR);
            c->closing = true;
        }
    }
}

Server::Server(Router& router, ServerSettings settings)
    : router_(router), settings_(std::move(settings)) {
    // True when exactly one of the two is given; both or neither is fine.
    if (settings_.tlsCertFile.empty() != settings_.tlsKeyFile.empty()) {
        throw std::runtime_error("TLS needs both a certificate file and a key file");
    }
    tls_ = !settings_.tlsCertFile.empty();
    if (tls_) {
        // Kept in members because the library is given pointers into these strings, not copies.
        certPem_ = ReadPem(settings_.tlsCertFile, "certificate");
        keyPem_ = ReadPem(settings_.tlsKeyFile, "key");
    }

    // The address to bind: a numeric address or a name that resolves to one.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string portText = std::to_string(settings_.port);
    if (::getaddrinfo(settings_.host.c_str(), portText.c_str(), &hints, &found) != 0 || !found) {
        throw std::runtime_error(fmt::format("cannot listen on {}:{} (unknown address)",
                                             settings_.host, settings_.port));
    }
    sockaddr_storage address{};
    // Only the first address found is used, copied out because the list is freed before the daemon
    // starts.
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    const bool ipv6 = found->ai_family == AF_INET6;
    ::freeaddrinfo(found);

    // The pool must exist before the daemon: requests can arrive as soon as it starts, and without
    // a pool they would be answered with 503.
    workers_ = std::make_unique<playfab::WorkerPool>(settings_.threads);

    unsigned int flags =
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (ipv6) flags |= MHD_USE_IPv6;
    // The library's turbo mode never closes a TLS connection whose handshake stalls or breaks
    // (its descriptor and connection slot stay taken for good), so it serves plain HTTP only.
    if (tls_) {
        flags |= MHD_USE_TLS;
    } else {
        flags |= MHD_USE_TURBO;
    }
    StartLog& log = TheStartLog();
    {
        std::lock_guard lock(log.mutex);
        log.text.clear();
        log.starting = true;
    }
    // A quarter of the processors, within 2 to 8: 4 processors give 2 threads, 16 give 4, 64 give
    // 8. An unknown count is reported as 0 and also gives 2.
    const unsigned int ioThreads = std::clamp(std::thread::hardware_concurrency() / 4, 2u, 8u);
    // The logger comes first so that complaints about later options reach it. The connection
    // timeout is the longer of the two settings, since the library has one for both directions;
    // with 10 to read and 30 to write it is 30, and Sweep enforces the 10.
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&LogFromLibrary), &log},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_THREAD_POOL_SIZE, ioThreads, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(settings_.maxConnections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT,
         static_cast<intptr_t>(settings_.maxConnectionsPerAddress), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT,
         static_cast<intptr_t>(
             std::max(settings_.readTimeoutSeconds, settings_.writeTimeoutSeconds)),
         nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 32 * 1024, nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, SOMAXCONN, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&ServerCallbacks::OnRequestDone),
         this},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&ServerCallbacks::OnConnection),
         this},
    };
    if (tls_) {
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, certPem_.data()});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, keyPem_.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(flags, static_cast<uint16_t>(settings_.port), nullptr, nullptr,
                               &ServerCallbacks::OnRequest, this, MHD_OPTION_ARRAY, options.data(),
                               MHD_OPTION_END);
    std::string why;
    {
        std::lock_guard lock(log.mutex);
        log.starting = false;
        why = log.text;
    }
    if (!daemon_) {
        workers_.reset();
        throw std::runtime_error(fmt::format("cannot listen on {}:{} ({})", settings_.host,
                                             settings_.port,
                                             why.empty() ? "address in use?" : why));
    }
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    // With port 0 the system picks one, so the real port is asked for here and used by BaseUrl.
    port_ = bound ? bound->port : settings_.port;
    // Started last, since a constructor that threw with this thread running would end the process.
    sweeper_ = std::thread([this] { Sweep(); });
}

Server::~Server() {
    Stop();
}

std::string Server::BaseUrl() const {
    bool bracket = settings_.host.find(':') != std::string::npos;
    return fmt::format("{}://{}{}{}:{}", tls_ ? "https" : "http", bracket ? "[" : "",
                       settings_.host, bracket ? "]" : "", port_);
}

// Runs once; a later call, such as the destructor's, returns immediately.
void Server::Stop() {
    if (stopped_.exchange(true) || !daemon_) return;
    // No new connections; the requests in hand are answered (their connections resume), then
    // everything closes.
    MHD_socket listening = MHD_quiesce_daemon(daemon_);
    std::unique_ptr<playfab::WorkerPool> workers;
    {
        std::lock_guard lock(workersMutex_);
        // From here on Handle finds no pool and answers 503. The pool is destroyed after the lock
        // is released, so library threads waiting in Handle aren't held up while the workers
        // finish.
        workers = std::move(workers_);
    }
    workers.reset();
    // The library must not be stopped with connections still suspended, so this has to follow the
    // end of the workers.
    MHD_stop_daemon(daemon_);
    // Quiescing hands the listening socket back to the caller, so the daemon no longer closes it.
    if (listening != MHD_INVALID_SOCKET) ::close(listening);
    daemon_ = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the sweeper can't check the flag, miss the notification and
        // then sleep through a full interval.
        stopping_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

}  // namespace backend
