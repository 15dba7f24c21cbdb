#pragma once
/// The panel shown once signed in: its remember-me switch follows the stored flag.

#include "engine/Engine.h"
#include "engine/ui/Toggle.h"
#include "packages/playfab/AuthService.h"

/// Shows the stored remember-me flag on its switch each time it is enabled, and stores each
/// change of the switch at once.
class LoggedInWindowView : public engine::Component {
  public:
    engine::Ref<engine::Toggle> RememberMe;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnRememberMeChanged(bool on);

    static void Describe(engine::TypeBuilder<LoggedInWindowView>& t);

  private:
    /// The run's login service, taken on first use (see LoginWindowView::Service).
    AuthService& Service();

    AuthService* _AuthService = nullptr;
    int _listener = 0;
};
