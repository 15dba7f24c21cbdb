#pragma once
/// The in-process transport: requests go straight into a request handler (the local back end's
/// router) on a worker thread, as if they had crossed the network.

#include <functional>
#include <memory>

#include "packages/playfab/Transport.h"
#include "packages/playfab/WorkerPool.h"

namespace playfab {

class InProcessTransport : public Transport {
  public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    /// `keepAlive` is held for as long as the transport lives (e.g. the back end behind `handler`).
    explicit InProcessTransport(Handler handler, std::shared_ptr<void> keepAlive = {},
                                int threads = 2);
    ~InProcessTransport() override;

    void Send(HttpRequest request, Done done) override;

    /// The client address that in-process requests carry.
    static constexpr const char* kClientAddress = "in-process";

  private:
    Handler handler_;
    std::shared_ptr<void> keepAlive_;
    std::unique_ptr<WorkerPool> workers_;
};

}  // namespace playfab
