#pragma once
/// The login service: signs the player in to PlayFab by the stored or a given login method,
/// keeps the method and the remember-me state in the stored settings, and reports outcomes through
/// three events raised on the main thread.

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/MainThread.h"
#include "engine/storage/SettingsStore.h"
#include "packages/playfab/DeviceIdentity.h"
#include "packages/playfab/PlayFabClient.h"

/// The login methods, as stored under "PlayFabAuthType".
enum class LoginMethod : int {
    None = 0,
    Silent = 1,               // the device identity (guest)
    UsernameAndPassword = 2,  // not offered; nothing happens
    EmailAndPassword = 3,
    RegisterPlayFabAccount = 4,
    Steam = 5,     // not offered; nothing happens
    Facebook = 6,  // not offered; nothing happens
    Google = 7,    // not offered; nothing happens
};

/// One per run of the game (`Instance()`), created on first use. Main-thread use only: every
/// event is raised on the main thread, PlayFab's answers in a later frame than their request.
class AuthService {
  public:
    /// The stored settings' keys.
    static constexpr const char* kLoginRememberKey = "PlayFabLoginRemember";
    static constexpr const char* kAuthTypeKey = "PlayFabAuthType";
    static constexpr const char* kRememberMeIdKey = "PlayFabIdPassGuid";

    /// The run's service, made on first use with the run's connection
    /// (playfab::ConfigureConnection), stored settings and data directory.
    static AuthService& Instance();

    AuthService(std::shared_ptr<playfab::Transport> transport, std::string titleId,
                engine::MainThreadQueue& mainThread, engine::SettingsStore& settings,
                playfab::DeviceIdentity device);

    /// Raised when the player must fill in the login form.
    engine::Event<void> OnDisplayAuthentication;
    /// Raised once per successful sign-in.
    engine::Event<const playfab::LoginResult&> OnLoginSuccess;
    /// Raised once per failed request.
    engine::Event<const playfab::PlayFabError&> OnPlayFabError;

    /// The stored remember-me flag; a write is stored at once.
    bool RememberMe() const;
    void SetRememberMe(bool remember);

    /// The stored login method; a write is stored at once.
    LoginMethod AuthType() const;
    void SetAuthType(LoginMethod method);

    /// The remembered login id (linked to the account as a custom id); empty when none. Setting
    /// it to the empty text stores a fresh id instead.
    std::string RememberMeId() const;
    void SetRememberMeId(std::string id);

    /// Sent with every later login request.
    void SetInfoRequestParams(const playfab::GetPlayerCombinedInfoRequestParams& params);
    /// Used by the next e-mail login or registration; kept in memory only.
    void SetEmailAndPassword(std::string email, std::string password);

    /// Signs in by the stored method.
    void Authenticate();
    /// Stores `method`, then signs in by it. A registration that fails stores the method that was
    /// stored before it again; one that succeeds stores e-mail and password.
    void Authenticate(LoginMethod method);

    /// Detaches the device identity from its account: signs in with the device and asks PlayFab
    /// to unlink it. Raises none of the events; the outcome is only logged.
    void UnlinkSilentAuth();
    /// Deletes the stored remember-me flag and remembered id; the stored method stays.
    void ClearRememberMe();

    const playfab::DeviceIdentity& Device() const { return device_; }
    playfab::PlayFabClient& Client() { return client_; }

  private:
    playfab::LoginWithAndroidDeviceIDRequest DeviceLoginRequest(bool createAccount) const;
    void SilentlyAuthenticate();
    void AuthenticateEmailPassword();
    /// Registers; a failure stores `before` again (none for a registration left from before).
    void AddAccountAndPassword(LoginMethod before);
    void RestoreAfterFailedRegistration(LoginMethod before);
    /// After an e-mail sign-in or a registration: remember the player if remember-me is on.
    void RememberPlayer();

    playfab::PlayFabClient client_;
    engine::SettingsStore& settings_;
    playfab::DeviceIdentity device_;
    std::optional<playfab::GetPlayerCombinedInfoRequestParams> infoRequestParams_;
    std::string email_;
    std::string password_;
};
