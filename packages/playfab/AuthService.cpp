/*
 * Turns the login method kept in the settings into PlayFab requests, and their answers into
 * events. Authenticate branches on that method: ask for the form, sign in by device, sign in by
 * remembered id or e-mail, or register. Requests are asynchronous, so the flow continues in
 * callbacks; where one changes the stored method, it does so before raising its event. E-mail
 * sign-in and registration both end in RememberPlayer, which links a fresh id for a later start to
 * use. SetEmailAndPassword must come before the Authenticate call that needs its values.
 */
#include "packages/playfab/AuthService.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

using playfab::LoginResult;
using playfab::PlayFabError;
using playfab::PlayFabErrorCode;

// The settings store is held by reference and must outlive the service. The device identity is
// moved in and stays fixed for the service's lifetime.
AuthService::AuthService(std::shared_ptr<playfab::Transport> transport, std::string titleId,
                         engine::MainThreadQueue& mainThread, engine::SettingsStore& settings,
                         playfab::DeviceIdentity device)
    : client_(std::move(titleId), std::move(transport), mainThread),
      settings_(settings),
      device_(std::move(device)) {}

bool AuthService::RememberMe() const {
    return settings_.GetInt(kLoginRememberKey, 0) != 0;
}

void AuthService::SetRememberMe(bool remember) {
    settings_.SetInt(kLoginRememberKey, remember ? 1 : 0);
}

// A missing key reads as 0, which is LoginMethod::None, so a first start asks for the form. The
// stored number is cast without a range check; a value outside the enum ends in the default branch
// of Authenticate and does nothing.
LoginMethod AuthService::AuthType() const {
    return static_cast<LoginMethod>(settings_.GetInt(kAuthTypeKey, 0));
}

void AuthService::SetAuthType(LoginMethod method) {
    settings_.SetInt(kAuthTypeKey, static_cast<int>(method));
}

std::string AuthService::RememberMeId() const {
    return settings_.GetString(kRememberMeIdKey);
}

void AuthService::SetRememberMeId(std::string id) {
    settings_.SetString(kRememberMeIdKey, id.empty() ? playfab::NewGuid() : std::move(id));
}

void AuthService::SetInfoRequestParams(const playfab::GetPlayerCombinedInfoRequestParams& params) {
    infoRequestParams_ = params;
}

// Both values stay until the next call. AuthenticateEmailPassword also takes an empty e-mail as
// the sign that nothing was typed in this run.
void AuthService::SetEmailAndPassword(std::string email, std::string password) {
    email_ = std::move(email);
    password_ = std::move(password);
}

void AuthService::Authenticate(LoginMethod method) {
    // Read before SetAuthType overwrites it. With Silent (1) stored and a registration asked for,
    // the setting becomes 4, and a failure uses this copy to put 1 back.
    const LoginMethod before = AuthType();
    SetAuthType(method);
    if (method == LoginMethod::RegisterPlayFabAccount) {
        // A registration that fails must not come back at every later start.
        AddAccountAndPassword(before);
        return;
    }
    Authenticate();
}

void AuthService::Authenticate() {
    switch (AuthType()) {
        case LoginMethod::None:
            OnDisplayAuthentication.Invoke();
            break;
        case LoginMethod::Silent:
            SilentlyAuthenticate();
            break;
        case LoginMethod::EmailAndPassword:
            AuthenticateEmailPassword();
            break;
        case LoginMethod::RegisterPlayFabAccount:
            // The stored method is already the registration itself, so no earlier one is known.
            // Passing None means that after a failure the next Authenticate() raises
            // OnDisplayAuthentication.
            AddAccountAndPassword(LoginMethod::None);
            break;
        default:
            break;  // user name, Steam, Facebook, Google: not offered
    }
}

// Sign-in and registration pass true, so an unknown device gets an account. UnlinkSilentAuth
// passes false, since creating an account just to unlink it would be pointless.
playfab::LoginWithAndroidDeviceIDRequest AuthService::DeviceLoginRequest(bool createAccount) const {
    playfab::LoginWithAndroidDeviceIDRequest request;
    request.TitleId = client_.TitleId();
    request.AndroidDeviceId = device_.DeviceId;
    request.AndroidDevice = device_.Model;
    request.OS = device_.OS;
    request.CreateAccount = createAccount;
    request.InfoRequestParameters = infoRequestParams_;
    return request;
}

void AuthService::SilentlyAuthenticate() {
    client_.LoginWithAndroidDeviceID(
        DeviceLoginRequest(true),
        [this](const LoginResult& result) { OnLoginSuccess.Invoke(result); },
        [this](const PlayFabError& error) { OnPlayFabError.Invoke(error); });
}

void AuthService::AuthenticateEmailPassword() {
    // The remembered id signs in only when no e-mail was given in this run (an automatic start):
    // an e-mail typed into the form is the player the form asks for.
    std::string rememberedId = RememberMeId();
    // All three conditions must hold. If remember-me is on but an e-mail was typed, the code falls
    // through to the e-mail login, whose success links a new id. This branch does not call
    // RememberPlayer, because the id it uses is already the stored one.
    if (RememberMe() && !rememberedId.empty() && email_.empty()) {
        playfab::LoginWithCustomIDRequest request;
        request.TitleId = client_.TitleId();
        request.CustomId = rememberedId;
        request.CreateAccount = true;
        request.InfoRequestParameters = infoRequestParams_;
        client_.LoginWithCustomID(
            std::move(request),
            [this](const LoginResult& result) { OnLoginSuccess.Invoke(result); },
            [this](const PlayFabError& error) { OnPlayFabError.Invoke(error); });
        return;
    }
    // Nothing to sign in with, so the form is requested and no request is sent. One filled field
    // is enough to go on; a refusal by the service then arrives through OnPlayFabError.
    if (!RememberMe() && email_.empty() && password_.empty()) {
        OnDisplayAuthentication.Invoke();
        return;
    }
    playfab::LoginWithEmailAddressRequest request;
    request.TitleId = client_.TitleId();
    request.Email = email_;
    request.Password = password_;
    request.InfoRequestParameters = infoRequestParams_;
    client_.LoginWithEmailAddress(
        std::move(request),
        [this](const LoginResult& result) {
            // Runs after the login because PlayFab links a custom id to the signed-in player. It
            // only starts the link, so the login is reported without waiting for it, and a failed
            // link does not turn the sign-in into an error.
            RememberPlayer();
            OnLoginSuccess.Invoke(result);
        },
        [this](const PlayFabError& error) { OnPlayFabError.Invoke(error); });
}

void AuthService::RestoreAfterFailedRegistration(LoginMethod before) {
    // Only while the registration is still the stored method: a sign-in asked for since then
    // has stored its own. A registration stored by an earlier run is not restored to itself.
    if (AuthType() != LoginMethod::RegisterPlayFabAccount) return;
    // With Silent (1) as `before`, 1 is stored again; with RegisterPlayFabAccount (4), None (0) is
    // stored, so the failed registration is not repeated.
    SetAuthType(before == LoginMethod::RegisterPlayFabAccount ? LoginMethod::None : before);
}

// Registration takes two requests: the device login opens or creates an account, then
// AddUsernamePassword attaches the credentials to it. `before` travels through both so that a
// failure at either step can restore it.
void AuthService::AddAccountAndPassword(LoginMethod before) {
    client_.LoginWithAndroidDeviceID(
        DeviceLoginRequest(true),
        // The e-mail and password as they were when the registration was asked for.
        [this, before, email = email_, password = password_](const LoginResult& deviceLogin) {
            // The form supplies no user name, so the account's PlayFabId, which is unique, serves
            // as one.
            playfab::AddUsernamePasswordRequest request;
            request.Username = deviceLogin.PlayFabId;
            request.Email = email;
            request.Password = password;
            client_.AddUsernamePassword(
                request,
                [this, deviceLogin](const playfab::AddUsernamePasswordResult&) {
                    RememberPlayer();
                    // RememberPlayer stores this method only when remember-me is on. It is stored
                    // here regardless, since leaving the registration method in place would make
                    // the next Authenticate() register again.
                    SetAuthType(LoginMethod::EmailAndPassword);
                    // Listeners expect a LoginResult, which the second request does not return, so
                    // the device login's result is passed on.
                    OnLoginSuccess.Invoke(deviceLogin);
                },
                [this, before](const PlayFabError& error) {
                    // Restored before the event, so that a listener calling Authenticate() at once
                    // uses the earlier method and does not start the registration again.
                    RestoreAfterFailedRegistration(before);
                    OnPlayFabError.Invoke(error);
                });
        },
        [this, before](const PlayFabError& deviceError) {
            RestoreAfterFailedRegistration(before);
            engine::Log::Warning(fmt::format("Device sign-in for registration failed: {}",
                                             deviceError.GenerateErrorReport()));
            // Listeners get a general error that keeps only the endpoint of the real one; the
            // service's own report goes to the log line above.
            PlayFabError error;
            error.Error = static_cast<int>(PlayFabErrorCode::UnknownError);
            error.ErrorName = playfab::ErrorName(PlayFabErrorCode::UnknownError);
            error.ErrorMessage = "Silent Authentication by Device failed";
            error.ApiEndpoint = deviceError.ApiEndpoint;
            OnPlayFabError.Invoke(error);
        });
}

void AuthService::RememberPlayer() {
    if (!RememberMe()) return;
    SetAuthType(LoginMethod::EmailAndPassword);
    // The id is stored once PlayFab has linked it: a remembered id that is linked to no account
    // would sign in at the next start to a new, empty account (the login creates one).
    std::string id = playfab::NewGuid();
    // Without ForceLink PlayFab refuses an id that already belongs to another account and does not
    // move it. Until the link succeeds, and also if it fails, a previously stored id stays in
    // place.
    playfab::LinkCustomIDRequest request;
    request.CustomId = id;
    request.ForceLink = false;
    client_.LinkCustomID(
        request, [this, id](const playfab::LinkCustomIDResult&) { SetRememberMeId(id); },
        [](const PlayFabError& error) {
            engine::Log::Warning(fmt::format("The remembered login could not be linked: {}",
                                             error.GenerateErrorReport()));
        });
}

// PlayFab unlinks a device from the signed-in player, so a device login has to succeed first and
// the unlink request is sent from its callback.
void AuthService::UnlinkSilentAuth() {
    client_.LoginWithAndroidDeviceID(
        DeviceLoginRequest(false),
        [this](const LoginResult&) {
            playfab::UnlinkAndroidDeviceIDRequest request;
            request.AndroidDeviceId = device_.DeviceId;
            client_.UnlinkAndroidDeviceID(
                request,
                [](const playfab::UnlinkAndroidDeviceIDResult&) {
                    engine::Log::Info("The device sign-in was unlinked");
                },
                [](const PlayFabError& error) {
                    engine::Log::Warning(fmt::format("The device sign-in could not be unlinked: {}",
                                                     error.GenerateErrorReport()));
                });
        },
        [](const PlayFabError& error) {
            // No account is linked to this device: there is nothing to unlink.
            if (error.Code() == PlayFabErrorCode::AccountNotFound) return;
            engine::Log::Warning(fmt::format("The device sign-in could not be unlinked: {}",
                                             error.GenerateErrorReport()));
        });
}

void AuthService::ClearRememberMe() {
    // The e-mail and password in memory are not touched. If EmailAndPassword stays stored, the
    // next run finds no flag, id or e-mail, and so raises OnDisplayAuthentication.
    settings_.DeleteKey(kLoginRememberKey);
    settings_.DeleteKey(kRememberMeIdKey);
}
