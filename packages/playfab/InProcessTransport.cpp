/*
 * Runs each request through the handler on a worker thread of the transport's own pool and gives
 * the outcome to `done` on that same thread.
 */
#include "packages/playfab/InProcessTransport.h"

#include <fmt/format.h>

namespace playfab {

InProcessTransport::InProcessTransport(Handler handler, std::shared_ptr<void> keepAlive,
                                       int threads)
    : handler_(std::move(handler)),
      keepAlive_(std::move(keepAlive)),
      workers_(std::make_unique<WorkerPool>(threads)) {}

InProcessTransport::~InProcessTransport() {
    // Queued requests reach handler_ through `this`, so the workers go before the members they
    // use.
    workers_.reset();
}

void InProcessTransport::Send(HttpRequest request, Done done) {
    request.clientAddress = kClientAddress;
    workers_->Run([this, request = std::move(request), done = std::move(done)] {
        TransportOutcome outcome;
        // An exception derived from std::exception becomes a ConnectionError outcome, so `done`
        // still runs.
        try {
            outcome.response = handler_(request);
        } catch (const std::exception& e) {
            outcome.failure = ConnectionFailure(
                PlayFabErrorCode::ConnectionError,
                fmt::format("The local back end failed on {}: {}", request.path, e.what()),
                request.path);
        }
        done(std::move(outcome));
    });
}

}  // namespace playfab
