/*
 * Carries PlayFab requests over HTTP with libcurl. Send queues a job on the worker pool; the job
 * runs Perform, which blocks for one whole transfer, and hands the outcome to the caller's
 * callback. During the transfer libcurl feeds headers and body to two callbacks that fill one
 * Received and share its size limit. The constructor checks the base URL and initialises libcurl
 * before any worker exists.
 */
#include "packages/playfab/CurlTransport.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

namespace playfab {

namespace {

// Several transports may be made in one process, but libcurl's global setup should run once,
// before any handle is created.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// What one answer has brought so far, bounded by kMaxAnswerBytes.
struct Received {
    HttpResponse response;
    size_t bytes = 0;  // body and headers
    bool tooLarge = false;

    bool Take(size_t n) {
        // Written as a subtraction so that the sum cannot overflow; `bytes` never exceeds the
        // limit, so the difference cannot wrap. The limit is 8388608: with 8388600 taken, 8 more
        // bytes pass and 9 are refused.
        if (n > kMaxAnswerBytes - bytes) {
            tooLarge = true;
            return false;
        }
        bytes += n;
        return true;
    }
};

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    auto* received = static_cast<Received*>(target);
    // Returning less than was given ends the transfer.
    if (!received->Take(size * count)) return 0;
    received->response.body.append(data, size * count);
    return size * count;
}

// libcurl calls this once per header line. The status line and the closing blank line have no
// colon: they count towards the limit but are not stored.
size_t AppendHeader(char* data, size_t size, size_t count, void* target) {
    auto* received = static_cast<Received*>(target);
    if (!received->Take(size * count)) return 0;
    std::string_view line(data, size * count);
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        auto trim = [](std::string_view s) {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.remove_prefix(1);
            while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) {
                s.remove_suffix(1);
            }
            return std::string(s);
        };
        received->response.headers.emplace_back(trim(line.substr(0, colon)),
                                                trim(line.substr(colon + 1)));
    }
    return size * count;
}

/// The host of "scheme://host[:port][/path]".
std::string_view HostOf(std::string_view url) {
    url.remove_prefix(url.find("://") + 3);
    auto end = url.find('/');
    std::string_view authority = url.substr(0, end);
    if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

}  // namespace

// The id goes into the host name unescaped. MakeTransport runs IsTitleId before calling this, and
// another caller must do the same.
std::string HostedBaseUrl(const std::string& titleId) {
    return fmt::format("https://{}.playfabapi.com", titleId);
}

CurlTransport::CurlTransport(CurlTransportSettings settings) : settings_(std::move(settings)) {
    while (settings_.baseUrl.ends_with('/'))
        settings_.baseUrl.pop_back();
    std::string_view url = settings_.baseUrl;
    if (url.starts_with("http://")) {
        if (!IsLoopbackHost(HostOf(url))) {
            throw std::invalid_argument(
                fmt::format("back end URL {}: plain http is only allowed to a loopback address; "
                            "use https",
                            settings_.baseUrl));
        }
    } else if (!url.starts_with("https://")) {
        throw std::invalid_argument(
            fmt::format("back end URL '{}' is not an http(s) URL", settings_.baseUrl));
    }
    InitCurlOnce();
    // Made last, so a rejected URL starts no threads and libcurl is ready before the first job.
    workers_ = std::make_unique<WorkerPool>(settings_.threads);
}

CurlTransport::~CurlTransport() {
    // Jobs reach settings_ through `this`, so the pool goes first, while the other members still
    // exist.
    workers_.reset();
}

void CurlTransport::Send(HttpRequest request, Done done) {
    // `done` is called on the worker thread; a receiver that needs the main thread has to switch
    // to it itself.
    workers_->Run([this, request = std::move(request), done = std::move(done)]() mutable {
        done(Perform(request));
    });
}

// Sets either `response` or `failure` in the outcome. Each call uses its own handle, so concurrent
// workers share only the settings, which they just read.
TransportOutcome CurlTransport::Perform(const HttpRequest& request) const {
    TransportOutcome outcome;
    std::string url = settings_.baseUrl + request.path;
    CURL* curl = curl_easy_init();
    if (!curl) {
        outcome.failure = ConnectionFailure(PlayFabErrorCode::ConnectionError,
                                            "The HTTP client could not be started", request.path);
        return outcome;
    }

    curl_slist* headers = nullptr;
    for (auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip

    Received received;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as an ordinary response with its 3xx status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings_.requestTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // libcurl keeps the pointer and does not copy the body, so `request` must live until the
    // transfer ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode result = curl_easy_perform(curl);
    // CURLE_OK means that an answer arrived, not that the service agreed: a 400 or 500 also lands
    // here, with its status and body.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        received.response.status = static_cast<int>(status);
        outcome.response = std::move(received.response);
    } else if (received.tooLarge) {
        // A refused chunk makes libcurl report a plain write error, so the flag is tested before
        // the general case to name the real cause. The shift turns 8388608 bytes into 8 MiB.
        outcome.failure = ConnectionFailure(
            PlayFabErrorCode::ConnectionError,
            fmt::format("The answer from the PlayFab service at {} is larger than {} MiB, the most "
                        "the client takes",
                        settings_.baseUrl, kMaxAnswerBytes >> 20),
            request.path);
    } else {
        // The buffer usually holds more detail than the code's fixed text, but it may be left
        // empty.
        std::string detail = errorText[0] ? errorText : curl_easy_strerror(result);
        bool timedOut = result == CURLE_OPERATION_TIMEDOUT;
        outcome.failure = ConnectionFailure(
            timedOut ? PlayFabErrorCode::ConnectionTimeout : PlayFabErrorCode::ConnectionError,
            fmt::format("Could not reach the PlayFab service at {}: {}", settings_.baseUrl, detail),
            request.path);
    }
    // The handle refers to this list without copying it, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return outcome;
}

}  // namespace playfab
