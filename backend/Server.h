#pragma once
/// The local back end as an HTTP server (libmicrohttpd): plain HTTP on a loopback address, or
/// HTTPS (GnuTLS) on any address.
///
/// Connections are read by a few event-driven threads (a quarter of the cores, 2 to 8), so a slow
/// or idle connection costs a socket and a little memory, never a thread. A request must arrive
/// whole (headers and body) within `readTimeoutSeconds` of the connection opening (or of the
/// previous answer on a kept-alive connection), or its connection is closed; a body is refused with
/// 413 as soon as it passes the router's limit, however it is framed. Requests that have arrived
/// whole are answered by `threads` workers.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include "backend/Router.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace playfab {
class WorkerPool;
}

namespace backend {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8090;   // 0: any free port (see Server::Port)
    int threads = 64;  // requests answered at once
    /// A request must arrive whole within this (from the connection's start, or from the end of
    /// the previous answer on a kept-alive connection); an idle connection closes after it too.
    int readTimeoutSeconds = 5;
    /// An answer must be taken by the client without a pause longer than this.
    int writeTimeoutSeconds = 5;
    int maxConnections = 4096;
    /// Connections open at once from one client address; 0: no limit of its own.
    int maxConnectionsPerAddress = 128;
    /// PEM files of the certificate (chain) and its private key; both set: HTTPS.
    std::string tlsCertFile;
    std::string tlsKeyFile;
};

/// Serves a router over HTTP on its own threads until Stop (or destruction).
class Server {
  public:
    /// Binds at once; throws std::runtime_error naming the address (or the TLS file) when it
    /// cannot.
    Server(Router& router, ServerSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// The port bound (useful with port 0).
    int Port() const { return port_; }
    /// "http://host:port", or "https://host:port" with TLS.
    std::string BaseUrl() const;
    /// Stops accepting, finishes the requests in hand, and joins the server's threads.
    void Stop();

    /// What one connection is doing, kept for the request deadline.
    struct Connection;
    /// One request being read or answered.
    struct Exchange;

  private:
    friend struct ServerCallbacks;
    int Handle(MHD_Connection* connection, const char* url, const char* method,
               const char* uploadData, size_t* uploadSize, void** state);
    /// Closes the connections whose request has not arrived whole in time.
    void Sweep();

    Router& router_;
    ServerSettings settings_;
    bool tls_ = false;
    std::string certPem_;
    std::string keyPem_;
    MHD_Daemon* daemon_ = nullptr;
    std::mutex workersMutex_;  // guards workers_, which is gone once the server stops
    std::unique_ptr<playfab::WorkerPool> workers_;
    int port_ = 0;

    std::mutex mutex_;  // guards connections_ and the deadlines in them
    std::unordered_set<Connection*> connections_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    std::thread sweeper_;
    std::atomic<bool> stopped_ = false;
};

}  // namespace backend
