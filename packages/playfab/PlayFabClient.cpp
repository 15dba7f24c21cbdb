/*
 * Each request method turns its request into JSON and goes through Call, which sends it, reads the
 * answer on the thread the transport answers on, and posts the callback to the main-thread queue.
 * Answers reach the client only through a Link: the client owns it, the answers hold weak
 * references, and its mutex guards the queue pointer and the count of requests in flight. A login
 * has to succeed before the signed-in calls carry a ticket, since that is where sessionTicket_ is
 * set.
 */
#include "packages/playfab/PlayFabClient.h"

#include <fmt/format.h>

namespace playfab {

PlayFabClient::PlayFabClient(std::string titleId, std::shared_ptr<Transport> transport,
                             engine::MainThreadQueue& mainThread)
    : titleId_(std::move(titleId)),
      transport_(std::move(transport)),
      link_(std::make_shared<Link>()) {
    link_->mainThread = &mainThread;
    link_->client = this;
}

PlayFabClient::~PlayFabClient() {
    std::lock_guard lock(link_->mutex);
    // Answers still on their way will be dropped: nobody need wait for them.
    if (link_->mainThread) link_->mainThread->EndWork(link_->inFlight);
    // With 3 sent and 1 answered, 2 were just ended. The null queue pointer makes those two
    // answers return early, so they are not ended twice.
    link_->inFlight = 0;
    link_->mainThread = nullptr;
    link_->client = nullptr;
}

template <class Result>
void PlayFabClient::Call(const char* path, const Json& body, bool signedIn,
                         OnSuccess<Result> onSuccess, OnError onError) {
    HttpRequest request;
    request.path = path;
    request.headers = {{"Content-Type", "application/json"}};
    // Without a ticket the request still goes out, only without this header.
    if (signedIn && !sessionTicket_.empty()) {
        request.headers.emplace_back("X-Authorization", sessionTicket_);
    }
    request.body = body.dump();

    std::weak_ptr<Link> weakLink = link_;
    std::string endpoint = path;
    {
        // Counted before Send, as the answer may come on another thread before Send returns. The
        // lock is let go first, because an answer given inside Send would take the same mutex on
        // this thread.
        std::lock_guard lock(link_->mutex);
        link_->mainThread->BeginWork();
        ++link_->inFlight;
    }
    transport_->Send(std::move(request), [weakLink, endpoint, onSuccess = std::move(onSuccess),
                                          onError = std::move(onError)](TransportOutcome outcome) {
        // On a worker thread: read the answer here, deliver it on the main thread.
        std::optional<Result> result;
        PlayFabError error = outcome.failure;
        if (outcome.response) {
            ParsedResponse parsed = ParseResponse(*outcome.response, endpoint);
            if (parsed.data) {
                try {
                    // A filled `result` is what marks success, so it must be emptied again if
                    // FromJson throws partway.
                    result.emplace();
                    FromJson(*parsed.data, *result);
                } catch (const std::exception& e) {
                    result.reset();
                    error = ConnectionFailure(
                        PlayFabErrorCode::ConnectionError,
                        fmt::format("The answer to {} does not match the call: {}", endpoint,
                                    e.what()),
                        endpoint);
                }
            } else {
                error = std::move(parsed.error);
            }
        }

        auto link = weakLink.lock();
        if (!link) return;
        // `link` is declared before the lock, so the Link outlives the unlocking even if the
        // client drops its reference meanwhile.
        std::lock_guard lock(link->mutex);
        if (!link->mainThread) return;
        // Posted before the work ends, so that a frame that waited for it finds the outcome.
        struct EndWork {
            // Destroyed before the lock above is released, so both counts change under the mutex,
            // even when Post throws.
            Link& link;
            ~EndWork() {
                link.mainThread->EndWork();
                --link.inFlight;
            }
        } endWork{*link};
        link->mainThread->Post(
            [weakLink, onSuccess, onError, result = std::move(result), error = std::move(error)] {
                auto alive = weakLink.lock();
                // The client may go between the posting and this frame. No lock is taken here, so
                // a callback can send another request, which locks the mutex in Call.
                if (!alive || !alive->client) return;
                if (result) {
                    // Only LoginResult has a SessionTicket, hence the compile-time test. The
                    // ticket is stored before onSuccess runs, so the callback can make signed-in
                    // calls at once.
                    if constexpr (std::is_same_v<Result, LoginResult>) {
                        alive->client->sessionTicket_ = result->SessionTicket;
                    }
                    if (onSuccess) onSuccess(*result);
                } else if (onError) {
                    onError(error);
                }
            });
    });
}

void PlayFabClient::LoginWithAndroidDeviceID(LoginWithAndroidDeviceIDRequest request,
                                             OnSuccess<LoginResult> onSuccess, OnError onError) {
    // Filled in before ToJson, as the title id travels in the body. A login passes false for
    // signedIn, so a ticket from an earlier login is not sent with it.
    if (request.TitleId.empty()) request.TitleId = titleId_;
    Call<LoginResult>("/Client/LoginWithAndroidDeviceID", ToJson(request), false,
                      std::move(onSuccess), std::move(onError));
}

void PlayFabClient::LoginWithCustomID(LoginWithCustomIDRequest request,
                                      OnSuccess<LoginResult> onSuccess, OnError onError) {
    if (request.TitleId.empty()) request.TitleId = titleId_;
    Call<LoginResult>("/Client/LoginWithCustomID", ToJson(request), false, std::move(onSuccess),
                      std::move(onError));
}

void PlayFabClient::LoginWithEmailAddress(LoginWithEmailAddressRequest request,
                                          OnSuccess<LoginResult> onSuccess, OnError onError) {
    if (request.TitleId.empty()) request.TitleId = titleId_;
    Call<LoginResult>("/Client/LoginWithEmailAddress", ToJson(request), false, std::move(onSuccess),
                      std::move(onError));
}

void PlayFabClient::LinkCustomID(const LinkCustomIDRequest& request,
                                 OnSuccess<LinkCustomIDResult> onSuccess, OnError onError) {
    Call<LinkCustomIDResult>("/Client/LinkCustomID", ToJson(request), true, std::move(onSuccess),
                             std::move(onError));
}

void PlayFabClient::UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                                          OnSuccess<UnlinkAndroidDeviceIDResult> onSuccess,
                                          OnError onError) {
    Call<UnlinkAndroidDeviceIDResult>("/Client/UnlinkAndroidDeviceID", ToJson(request), true,
                                      std::move(onSuccess), std::move(onError));
}

void PlayFabClient::AddUsernamePassword(const AddUsernamePasswordRequest& request,
                                        OnSuccess<AddUsernamePasswordResult> onSuccess,
                                        OnError onError) {
    Call<AddUsernamePasswordResult>("/Client/AddUsernamePassword", ToJson(request), true,
                                    std::move(onSuccess), std::move(onError));
}

}  // namespace playfab
