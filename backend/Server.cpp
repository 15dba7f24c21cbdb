#include "backend/Server.h"

#include <httplib.h>

#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

#include <fmt/format.h>

namespace backend {

namespace {

playfab::HttpRequest FromHttplib(const httplib::Request& in) {
    playfab::HttpRequest out;
    out.method = in.method;
    out.path = in.path;
    for (auto& [name, value] : in.headers)
        out.headers.emplace_back(name, value);
    out.body = in.body;
    out.clientAddress = in.remote_addr;
    return out;
}

void ToHttplib(const playfab::HttpResponse& in, httplib::Response& out) {
    out.status = in.status;
    std::string contentType = "application/json; charset=utf-8";
    for (auto& [name, value] : in.headers) {
        if (strcasecmp(name.c_str(), "Content-Type") == 0) {
            contentType = value;
        } else {
            out.set_header(name, value);
        }
    }
    out.set_content(in.body, contentType);
}

}  // namespace

Server::Server(Router& router, ServerSettings settings)
    : router_(router), settings_(std::move(settings)), http_(std::make_unique<httplib::Server>()) {
    int threads = settings_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // A little above the router's own limit, so that the router answers bodies just over it.
    http_->set_payload_max_length(router_.Config().maxBodyBytes + 1);
    http_->set_read_timeout(settings_.readTimeoutSeconds, 0);
    http_->set_write_timeout(settings_.writeTimeoutSeconds, 0);
    http_->set_tcp_nodelay(true);  // answers go out whole: no wait for a delayed ACK

    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        ToHttplib(router_.Handle(FromHttplib(request)), response);
    };
    http_->Post(".*", handle);
    http_->Get(".*", handle);
    http_->Put(".*", handle);
    http_->Patch(".*", handle);
    http_->Delete(".*", handle);
    // Answers that httplib makes itself (a body over the limit, a malformed request) get
    // PlayFab's envelope too.
    http_->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            auto answer = playfab::ErrorResponse(
                playfab::PlayFabErrorCode::InvalidRequest,
                response.status == 413
                    ? "The request body is too large"
                    : fmt::format("The request could not be read (HTTP {})", response.status),
                {}, response.status);
            ToHttplib(answer, response);
            return httplib::Server::HandlerResponse::Handled;
        }));

    // httplib listens with a backlog of 5; the socket is found here and given a longer one after
    // binding, so that a burst of new connections is not dropped.
    auto listening = std::make_shared<int>(-1);
    http_->set_socket_options([listening](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = socket;
    });
    http_->set_keep_alive_max_count(1000);

    if (settings_.port == 0) {
        port_ = http_->bind_to_any_port(settings_.host);
    } else if (http_->bind_to_port(settings_.host, settings_.port)) {
        port_ = settings_.port;
    } else {
        port_ = -1;
    }
    if (port_ <= 0) {
        throw std::runtime_error(fmt::format("cannot listen on {}:{} (address in use?)",
                                             settings_.host, settings_.port));
    }
    if (*listening >= 0) ::listen(*listening, SOMAXCONN);
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        listenerDone_ = true;
    });
}

Server::~Server() {
    Stop();
}

std::string Server::BaseUrl() const {
    return fmt::format("http://{}:{}", settings_.host, port_);
}

void Server::Stop() {
    if (!listener_.joinable()) return;
    // stop() only reaches a server that has started listening.
    while (!http_->is_running() && !listenerDone_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_->stop();
    listener_.join();
}

}  // namespace backend
