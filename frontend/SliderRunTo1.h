#pragma once
/// The opening scene's loading bar: fills a slider once, and owns the routine that begins the
/// login.

#include "engine/Engine.h"
#include "engine/ui/Slider.h"

/// Drives the slider on its own object from 0 up past 1 at `speed` units a second of game time,
/// once per scene load.
class SliderRunTo1 : public engine::Component {
  public:
    /// The bar is running; cleared when it has passed 1.
    bool b = true;
    /// The slider on the same object, found before the first frame.
    engine::Ref<engine::Slider> slider;
    /// Bar value per second of game time.
    float speed = 0.5f;
    /// The bar's value.
    float time = 0.0f;
    /// The loading and login screens (scene data switches between them).
    engine::Ref<engine::SceneObject> _loadingCanvas;
    engine::Ref<engine::SceneObject> _loginCanvas;

    void Start() override;
    void Update() override;

    /// Scene data calls it when the bar has filled; it does nothing.
    void LoadingComplete();
    /// Waits 1.5 s of game time, then fades the screen in with the latest fader.
    engine::Routine StartLogin();

    static void Describe(engine::TypeBuilder<SliderRunTo1>& t);
};
