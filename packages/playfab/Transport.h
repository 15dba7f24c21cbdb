#pragma once
/// How the client's requests reach a PlayFab service: over HTTPS, or straight into the local
/// back end in the same process.

#include <functional>

#include "packages/playfab/Wire.h"

namespace playfab {

/// What became of one request: the service's answer, or why there was none.
struct TransportOutcome {
    std::optional<HttpResponse> response;
    PlayFabError failure;  // when there is no response: ConnectionError or ConnectionTimeout
};

/// Carries requests to a service. Send never blocks on the network and never calls `done` inside
/// itself: `done` runs later on a worker thread of the transport, exactly once per request, also
/// when the service cannot be reached. Destroying the transport waits for requests in flight
/// (each is bounded by the transport's timeouts).
class Transport {
  public:
    using Done = std::function<void(TransportOutcome)>;
    virtual ~Transport() = default;
    virtual void Send(HttpRequest request, Done done) = 0;
};

}  // namespace playfab
