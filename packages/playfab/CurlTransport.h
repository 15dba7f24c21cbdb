#pragma once
/// The HTTPS transport: libcurl on worker threads, to PlayFab's hosted service or a base URL.

#include <memory>
#include <string>

#include "packages/playfab/Transport.h"
#include "packages/playfab/WorkerPool.h"

namespace playfab {

struct CurlTransportSettings {
    /// Where requests go: "https://{titleId}.playfabapi.com" for PlayFab's hosted service, or a
    /// base URL such as "http://127.0.0.1:8090" for the local back end. Plain http is accepted for
    /// loopback hosts only, so that passwords and tickets never cross a network in clear.
    std::string baseUrl;
    long connectTimeoutMs = 5000;   // to open the connection
    long requestTimeoutMs = 15000;  // for the whole request, answer included
    int threads = 2;                // requests in flight at once
    std::string caFile;             // extra certificate authorities; empty: the system's
};

/// The most one answer (headers and body) may hold; a client call's answer is a few KiB.
inline constexpr size_t kMaxAnswerBytes = size_t{8} << 20;

/// PlayFab's hosted address for a title.
std::string HostedBaseUrl(const std::string& titleId);

/// Certificates are always checked (peer and host name); redirects are not followed. A server that
/// cannot be reached or a request that runs out of time ends as a ConnectionError or
/// ConnectionTimeout outcome naming the address; an answer larger than kMaxAnswerBytes is cut off
/// and ends as a ConnectionError saying so.
class CurlTransport : public Transport {
  public:
    /// Throws std::invalid_argument when the base URL is not http(s), or is plain http to a host
    /// that is not loopback.
    explicit CurlTransport(CurlTransportSettings settings);
    ~CurlTransport() override;

    void Send(HttpRequest request, Done done) override;

  private:
    TransportOutcome Perform(const HttpRequest& request) const;

    CurlTransportSettings settings_;
    std::unique_ptr<WorkerPool> workers_;
};

}  // namespace playfab
