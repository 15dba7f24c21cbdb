#pragma once
/// The PlayFab client: the six calls of PlayFab's client interface that sign-in needs, over a
/// transport, with every outcome delivered on the main thread in a later frame.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/MainThread.h"
#include "packages/playfab/Models.h"
#include "packages/playfab/Transport.h"

namespace playfab {

/// Sends requests off the main thread and hands each outcome to the main-thread queue, so that
/// exactly one of the two callbacks runs there, in a later frame, never inside the call that sent
/// the request. A successful login keeps its session ticket for the signed-in calls
/// (`X-Authorization`). Main-thread use only.
class PlayFabClient {
  public:
    template <class Result>
    using OnSuccess = std::function<void(const Result&)>;
    using OnError = std::function<void(const PlayFabError&)>;

    PlayFabClient(std::string titleId, std::shared_ptr<Transport> transport,
                  engine::MainThreadQueue& mainThread);
    /// Outcomes that arrive after this are dropped.
    ~PlayFabClient();
    PlayFabClient(const PlayFabClient&) = delete;
    PlayFabClient& operator=(const PlayFabClient&) = delete;

    // An empty TitleId in a login request is filled in with the client's.
    void LoginWithAndroidDeviceID(LoginWithAndroidDeviceIDRequest request,
                                  OnSuccess<LoginResult> onSuccess, OnError onError);
    void LoginWithCustomID(LoginWithCustomIDRequest request, OnSuccess<LoginResult> onSuccess,
                           OnError onError);
    void LoginWithEmailAddress(LoginWithEmailAddressRequest request,
                               OnSuccess<LoginResult> onSuccess, OnError onError);
    void LinkCustomID(const LinkCustomIDRequest& request, OnSuccess<LinkCustomIDResult> onSuccess,
                      OnError onError);
    void UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                               OnSuccess<UnlinkAndroidDeviceIDResult> onSuccess, OnError onError);
    void AddUsernamePassword(const AddUsernamePasswordRequest& request,
                             OnSuccess<AddUsernamePasswordResult> onSuccess, OnError onError);

    const std::string& TitleId() const { return titleId_; }
    /// Whether a login has succeeded (and its ticket is kept).
    bool IsClientLoggedIn() const { return !sessionTicket_.empty(); }

  private:
    /// The part that outcomes arriving on worker threads reach; cut off when the client goes.
    struct Link {
        std::mutex mutex;
        engine::MainThreadQueue* mainThread = nullptr;  // guarded by mutex
        int inFlight = 0;  // requests announced to mainThread and not ended; guarded by mutex
        PlayFabClient* client = nullptr;  // read and cleared on the main thread
    };

    template <class Result>
    void Call(const char* path, const Json& body, bool signedIn, OnSuccess<Result> onSuccess,
              OnError onError);

    std::string titleId_;
    std::shared_ptr<Transport> transport_;
    std::shared_ptr<Link> link_;
    std::string sessionTicket_;
};

}  // namespace playfab
