/*
 * Keeps a remember-me switch and the login service's stored flag in step while the component is
 * enabled: enabling copies the flag to the switch, then a listener passes changes back to the
 * service until disabling removes it.
 */
#include "frontend/LoggedInWindowView.h"

AuthService& LoggedInWindowView::Service() {
    if (!_AuthService) _AuthService = &AuthService::Instance();
    return *_AuthService;
}

void LoggedInWindowView::Awake() {
    Service();
}

void LoggedInWindowView::OnEnable() {
    // Set before the listener is added, so this refresh does not come back through it.
    RememberMe->SetIsOn(Service().RememberMe());
    engine::Ref<LoggedInWindowView> self(this);
    _listener = RememberMe->onValueChanged.AddListener([self](bool on) {
        if (self) self->OnRememberMeChanged(on);
    });
}

void LoggedInWindowView::OnDisable() {
    if (RememberMe) RememberMe->onValueChanged.RemoveListener(_listener);
    _listener = 0;
}

void LoggedInWindowView::OnRememberMeChanged(bool on) {
    Service().SetRememberMe(on);
}

void LoggedInWindowView::Describe(engine::TypeBuilder<LoggedInWindowView>& t) {
    t.Name("LoggedInWindowView");
    t.Field("RememberMe", &LoggedInWindowView::RememberMe);
    t.Operation("OnRememberMeChanged", &LoggedInWindowView::OnRememberMeChanged);
}
