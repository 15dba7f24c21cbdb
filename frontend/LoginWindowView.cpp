/*
 * Runs the login form. Awake puts the stored remember-me flag on its switch; Start subscribes to
 * the login service's events and begins a sign-in by the stored method. The guest, login and
 * register handlers show progress and call Authenticate, and the outcome comes back through the
 * events, which show the form, load the game scene or report the error. _signingInAtStart tells
 * those handlers whether the sign-in the screen began by itself is still unanswered. OnDestroy
 * ends the subscriptions to the service.
 */
#include "frontend/LoginWindowView.h"

#include <fmt/format.h>

using playfab::PlayFabErrorCode;

namespace {
/// The scene that a sign-in leads to.
constexpr const char* kGameScene = "mobileXXX";
}  // namespace

AuthService& LoginWindowView::Service() {
    if (!_AuthService) _AuthService = &AuthService::Instance();
    return *_AuthService;
}

void LoginWindowView::Awake() {
    AuthService* service = &Service();
    // Clearing belongs in Awake, ahead of Start: Start reads the stored method to decide whether a
    // sign-in is already under way, and must see None after a clear.
    if (ClearStoredLogin) {
        service->UnlinkSilentAuth();
        service->ClearRememberMe();
        service->SetAuthType(LoginMethod::None);
    }
    // The switch shows the stored flag before its listener is added: setting it stores nothing.
    RememberMe->SetIsOn(service->RememberMe());
    // This listener captures the service and not the screen, so it needs no check of a screen
    // reference. The handle is kept for Unsubscribe.
    _rememberListener =
        RememberMe->onValueChanged.AddListener([service](bool on) { service->SetRememberMe(on); });
}

void LoginWindowView::Start() {
    Panel->SetActive(false);
    Next->SetActive(false);
    RegisterPanel->SetActive(false);

    // The service outlives the screen: each listener checks that the screen is still there, and
    // OnDestroy removes them.
    engine::Ref<LoginWindowView> self(this);
    _displayListener = Service().OnDisplayAuthentication.AddListener([self] {
        if (self)
            self->runtime().Guard(self.Get(), "OnDisplayAuthentication",
                                  [&] { self->OnDisplayAuthentication(); });
    });
    _successListener =
        Service().OnLoginSuccess.AddListener([self](const playfab::LoginResult& result) {
            if (self)
                self->runtime().Guard(self.Get(), "OnLoginSuccess",
                                      [&] { self->OnLoginSuccess(result); });
        });
    _errorListener =
        Service().OnPlayFabError.AddListener([self](const playfab::PlayFabError& error) {
            if (self)
                self->runtime().Guard(self.Get(), "OnPlayFaberror",
                                      [&] { self->OnPlayFaberror(error); });
        });

    LoginButton->onClick.AddListener([self] {
        if (self) self->OnLoginClicked();
    });
    PlayAsGuestButton->onClick.AddListener([self] {
        if (self) self->OnPlayAsGuestClicked();
    });
    LoginWithFacebook->onClick.AddListener([self] {
        if (self) self->OnLoginWithFacebookClicked();
    });
    RegisterButton->onClick.AddListener([self] {
        if (self) self->OnRegisterButtonClicked();
    });
    CancelRegisterButton->onClick.AddListener([self] {
        if (self) self->OnCancelRegisterButtonClicked();
    });

    // Handed over before Authenticate, so that the parameters are in place for the sign-in begun
    // below.
    Service().SetInfoRequestParams(InfoRequestParams);
    const LoginMethod stored = Service().AuthType();
    // Set before Authenticate, because an answer arriving inside that call clears the flag;
    // setting it afterwards would mark an answered sign-in as still open. A stored Silent gives
    // true, None gives false.
    _signingInAtStart = stored != LoginMethod::None;
    Service().Authenticate();
    // A stored method that the service does not act on raises nothing: show the form rather
    // than an empty screen.
    if (stored != LoginMethod::None && stored != LoginMethod::Silent &&
        stored != LoginMethod::EmailAndPassword && stored != LoginMethod::RegisterPlayFabAccount) {
        // Called directly, as if the service had raised the event, so the flag set above is
        // cleared as well as the form shown.
        OnDisplayAuthentication();
    }
}

void LoginWindowView::OnDestroy() {
    Unsubscribe();
}

void LoginWindowView::Unsubscribe() {
    // Awake takes the service before it adds the first listener, so without a service there is
    // nothing to remove.
    if (!_AuthService) return;
    _AuthService->OnDisplayAuthentication.RemoveListener(_displayListener);
    _AuthService->OnLoginSuccess.RemoveListener(_successListener);
    _AuthService->OnPlayFabError.RemoveListener(_errorListener);
    if (RememberMe) RememberMe->onValueChanged.RemoveListener(_rememberListener);
    _displayListener = _successListener = _errorListener = _rememberListener = 0;
}

// Reached from the service's event and directly from Start. Once the form is up, a later error no
// longer counts as one from the screen's own sign-in.
void LoginWindowView::OnDisplayAuthentication() {
    _signingInAtStart = false;
    Panel->SetActive(true);
}

void LoginWindowView::ShowProgress(std::string label) {
    ProgressBar->SetLabel(std::move(label));
    ProgressBar->SetValue(0.0f);
}

void LoginWindowView::AnimateTwice() {
    // The callbacks hold the bar and not the screen, so the passes do not depend on this
    // component. Each callback checks the bar again, since it may be gone by the time a pass ends.
    engine::Ref<::ProgressBar> bar = ProgressBar;
    bar->Animate(0.0f, 1.0f, [bar] {
        if (!bar) return;
        bar->SetValue(0.0f);
        // The second pass starts from the end of the first. Starting both in a row would have them
        // drive the same bar at once.
        bar->Animate(0.0f, 1.0f, [bar] {
            if (!bar) return;
            bar->SetLabel("");
            bar->SetValue(0.0f);
        });
    });
}

void LoginWindowView::OnPlayAsGuestClicked() {
    ShowProgress("Logging In As Guest ...");
    engine::Ref<::ProgressBar> bar = ProgressBar;
    // One pass here, against two for e-mail login and registration. It runs on its own time and
    // does not follow the progress of the login request.
    bar->Animate(0.0f, 1.0f, [bar] {
        if (!bar) return;
        bar->SetLabel("");
        bar->SetValue(0.0f);
    });
    Service().Authenticate(LoginMethod::Silent);
}

void LoginWindowView::OnLoginClicked() {
    ShowProgress(fmt::format("Logging In As {} ...", Username->text()));
    AnimateTwice();
    // The credentials go first, because Authenticate is given only the method and no name or
    // password.
    Service().SetEmailAndPassword(Username->text(), Password->text());
    Service().Authenticate(LoginMethod::EmailAndPassword);
}

void LoginWindowView::OnRegisterButtonClicked() {
    // A mismatch ends here, before the service is given anything: "abc1" against "abc2" changes
    // the label, and the typed text stays for correction.
    if (Password->text() != ConfirmPassword->text()) {
        ProgressBar->SetLabel("Passwords do not Match.");
        return;
    }
    ShowProgress(fmt::format("Registering User {} ...", Username->text()));
    AnimateTwice();
    Service().SetEmailAndPassword(Username->text(), Password->text());
    Service().Authenticate(LoginMethod::RegisterPlayFabAccount);
}

// Clears the fields that login shares with registration, so the name and password must be typed
// again for either. Panel is not touched, so the login form stays as it was.
void LoginWindowView::OnCancelRegisterButtonClicked() {
    Username->SetText("");
    Password->SetText("");
    ConfirmPassword->SetText("");
    RegisterPanel->SetActive(false);
    Next->SetActive(false);
}

void LoginWindowView::OnLoginWithFacebookClicked() {
    ProgressBar->SetLabel("Logging In to Facebook..");
}

void LoginWindowView::OnLoginSuccess(const playfab::LoginResult& result) {
    // The sign-in is answered, so a later error will not bring the form back by way of this flag.
    _signingInAtStart = false;
    engine::Log::Info(fmt::format("Logged In as: {}", result.PlayFabId));
    // The panels are still used after this request, so the handler needs the current scene to stay
    // in place until it returns.
    engine::SceneManager::LoadScene(kGameScene);
    Panel->SetActive(false);
    Next->SetActive(true);
}

void LoginWindowView::OnPlayFaberror(const playfab::PlayFabError& error) {
    // A sign-in that the screen began by itself failed (a stored guest or remembered login): the
    // form appears, so that the player is not left before an empty screen.
    if (_signingInAtStart) {
        _signingInAtStart = false;
        Panel->SetActive(true);
    }
    switch (error.Code()) {
        // An unknown account is treated as an invitation to register: the registration panel opens
        // over the typed name and password, which OnRegisterButtonClicked reads again. Returning
        // here skips the message and both log lines.
        case PlayFabErrorCode::AccountNotFound:
            RegisterPanel->SetActive(true);
            return;
        // These three codes share one message, so the player is not told which of the two entries
        // was wrong. The log lines below still name the exact code.
        case PlayFabErrorCode::InvalidEmailAddress:
        case PlayFabErrorCode::InvalidPassword:
        case PlayFabErrorCode::InvalidEmailOrPassword:
            ProgressBar->SetLabel("Invalid Email or Password");
            break;
        default:
            ProgressBar->SetLabel(error.GenerateErrorReport());
            break;
    }
    engine::Log::Info(playfab::ErrorName(error.Error));
    engine::Log::Error(error.GenerateErrorReport());
}

// The strings are written by hand beside the members, so renaming a member leaves its registered
// name as it was. The handlers of the service's events are not registered as operations.
void LoginWindowView::Describe(engine::TypeBuilder<LoginWindowView>& t) {
    t.Name("LoginWindowView");
    t.Field("ClearStoredLogin", &LoginWindowView::ClearStoredLogin);
    t.Field("Username", &LoginWindowView::Username);
    t.Field("Password", &LoginWindowView::Password);
    t.Field("ConfirmPassword", &LoginWindowView::ConfirmPassword);
    t.Field("LoginButton", &LoginWindowView::LoginButton);
    t.Field("PlayAsGuestButton", &LoginWindowView::PlayAsGuestButton);
    t.Field("LoginWithFacebook", &LoginWindowView::LoginWithFacebook);
    t.Field("LoginWithGoogle", &LoginWindowView::LoginWithGoogle);
    t.Field("RegisterButton", &LoginWindowView::RegisterButton);
    t.Field("CancelRegisterButton", &LoginWindowView::CancelRegisterButton);
    t.Field("RememberMe", &LoginWindowView::RememberMe);
    t.Field("ProgressBar", &LoginWindowView::ProgressBar);
    t.Field("RegisterPanel", &LoginWindowView::RegisterPanel);
    t.Field("Panel", &LoginWindowView::Panel);
    t.Field("Next", &LoginWindowView::Next);
    t.Field("InfoRequestParams", &LoginWindowView::InfoRequestParams);
    t.Working("_signingInAtStart", &LoginWindowView::_signingInAtStart);
    t.Operation("OnPlayAsGuestClicked", &LoginWindowView::OnPlayAsGuestClicked);
    t.Operation("OnLoginClicked", &LoginWindowView::OnLoginClicked);
    t.Operation("OnRegisterButtonClicked", &LoginWindowView::OnRegisterButtonClicked);
    t.Operation("OnCancelRegisterButtonClicked", &LoginWindowView::OnCancelRegisterButtonClicked);
    t.Operation("OnLoginWithFacebookClicked", &LoginWindowView::OnLoginWithFacebookClicked);
}
