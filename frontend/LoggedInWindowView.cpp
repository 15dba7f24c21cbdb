#include "frontend/LoggedInWindowView.h"

void LoggedInWindowView::Awake() {
    _AuthService = &AuthService::Instance();
}

void LoggedInWindowView::OnEnable() {
    RememberMe->SetIsOn(_AuthService->RememberMe());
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
    _AuthService->SetRememberMe(on);
}

void LoggedInWindowView::Describe(engine::TypeBuilder<LoggedInWindowView>& t) {
    t.Name("LoggedInWindowView");
    t.Field("RememberMe", &LoggedInWindowView::RememberMe);
    t.Operation("OnRememberMeChanged", &LoggedInWindowView::OnRememberMeChanged);
}
