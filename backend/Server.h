#pragma once
/// The local back end as an HTTP server on a loopback address (cpp-httplib).

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "backend/Router.h"

namespace httplib {
class Server;
}

namespace backend {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8090;   // 0: any free port (see Server::Port)
    int threads = 64;  // requests handled at once; a kept-alive connection holds one
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
};

/// Serves a router over HTTP on its own threads until Stop (or destruction).
class Server {
  public:
    /// Binds at once; throws std::runtime_error naming the address when it cannot.
    Server(Router& router, ServerSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// The port bound (useful with port 0).
    int Port() const { return port_; }
    /// "http://host:port".
    std::string BaseUrl() const;
    /// Stops accepting, finishes the requests in hand, and joins the server's threads.
    void Stop();

  private:
    Router& router_;
    ServerSettings settings_;
    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    std::atomic<bool> listenerDone_ = false;
    int port_ = 0;
};

}  // namespace backend
