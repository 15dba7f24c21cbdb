#pragma once
/// The local back end's router: PlayFab's six client calls for sign-in and linking, answered as
/// PlayFab answers them, over the same wire format whether the request came over HTTP or from
/// the same process.

#include <filesystem>
#include <memory>

#include "backend/AccountStore.h"
#include "backend/BackendConfig.h"
#include "backend/PasswordHasher.h"
#include "backend/Throttle.h"
#include "packages/playfab/Wire.h"

namespace backend {

/// Thread-safe: many requests may be handled at once.
class Router {
  public:
    Router(AccountStore& store, BackendConfig config);

    /// Answers one request. Never throws: a failure of the store is an InternalServerError answer.
    playfab::HttpResponse Handle(const playfab::HttpRequest& request);

    const BackendConfig& Config() const { return config_; }

    /// The stored form of a session ticket (its BLAKE2b hash, as hex).
    static std::string HashTicket(const std::string& ticket);

  private:
    struct Call;
    playfab::HttpResponse Dispatch(const Call& call);
    playfab::HttpResponse LoginWithAndroidDeviceID(const Call& call);
    playfab::HttpResponse LoginWithCustomID(const Call& call);
    playfab::HttpResponse LoginWithEmailAddress(const Call& call);
    playfab::HttpResponse LinkCustomID(const Call& call);
    playfab::HttpResponse UnlinkAndroidDeviceID(const Call& call);
    playfab::HttpResponse AddUsernamePassword(const Call& call);

    /// Signs in by a linked identity (a device or a custom id); AccountNotFound when none is
    /// linked and `create` is off.
    playfab::HttpResponse SignInWith(AccountStore::Identity identity, const std::string& id,
                                     bool create, const Call& call, const char* notFoundMessage);
    playfab::HttpResponse LoginAnswer(const SignInRecord& record, const std::string& ticket,
                                      const Call& call);
    NewSession StartSession(std::string& ticket, int64_t now) const;

    AccountStore& store_;
    BackendConfig config_;
    PasswordHasher hasher_;
    Throttle throttle_;
};

/// A whole local back end in one object: its store (a file, or ":memory:") and its router.
class LocalBackend {
  public:
    LocalBackend(const std::filesystem::path& database, BackendConfig config);
    Router& GetRouter() { return router_; }
    AccountStore& Store() { return store_; }

    /// The database's file name inside a data directory.
    static constexpr const char* kDatabaseName = "backend.sqlite3";

  private:
    AccountStore store_;
    Router router_;
};

}  // namespace backend
