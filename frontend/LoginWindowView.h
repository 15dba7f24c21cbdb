#pragma once
/// The login screen: signs the player in as a guest, with e-mail and password, or by registering,
/// through the run's login service, and shows progress and messages on a progress bar.

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "frontend/InfoRequestParams.h"
#include "packages/playfab/AuthService.h"
#include "packages/playfab/ProgressBar.h"

/// The screen's controller. At start it signs in at once by the stored login method, or shows the
/// form; a sign-in loads "mobileXXX".
class LoginWindowView : public engine::Component {
  public:
    /// Clears the stored login as the screen is created.
    bool ClearStoredLogin = false;
    engine::Ref<engine::InputField> Username;
    engine::Ref<engine::InputField> Password;
    engine::Ref<engine::InputField> ConfirmPassword;
    engine::Ref<engine::Button> LoginButton;
    engine::Ref<engine::Button> PlayAsGuestButton;
    engine::Ref<engine::Button> LoginWithFacebook;
    /// Gets no handler.
    engine::Ref<engine::Button> LoginWithGoogle;
    engine::Ref<engine::Button> RegisterButton;
    engine::Ref<engine::Button> CancelRegisterButton;
    engine::Ref<engine::Toggle> RememberMe;
    engine::Ref<::ProgressBar> ProgressBar;
    /// The registration panel, the login form and the panel shown once signed in.
    engine::Ref<engine::SceneObject> RegisterPanel;
    engine::Ref<engine::SceneObject> Panel;
    engine::Ref<engine::SceneObject> Next;
    /// Which player data PlayFab returns with a login.
    playfab::GetPlayerCombinedInfoRequestParams InfoRequestParams;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnPlayAsGuestClicked();
    void OnLoginClicked();
    void OnRegisterButtonClicked();
    void OnCancelRegisterButtonClicked();
    void OnLoginWithFacebookClicked();

    /// The service's three events.
    void OnDisplayAuthentication();
    void OnLoginSuccess(const playfab::LoginResult& result);
    void OnPlayFaberror(const playfab::PlayFabError& error);

    static void Describe(engine::TypeBuilder<LoginWindowView>& t);

  private:
    /// The label and the value at once.
    void ShowProgress(std::string label);
    /// Two passes of the bar from 0 to 1, then the empty label and the value 0.
    void AnimateTwice();
    /// Drops every listener this screen gave the service and its controls.
    void Unsubscribe();

    /// The run's login service, taken on first use: a handler reached before Awake (a scripted
    /// call, a scene cue) finds it too, and a service that cannot be made fails that handler as
    /// a contained error.
    AuthService& Service();

    AuthService* _AuthService = nullptr;
    /// The sign-in that the screen began by itself at start is still unanswered.
    bool _signingInAtStart = false;
    int _displayListener = 0, _successListener = 0, _errorListener = 0;
    int _rememberListener = 0;
};
