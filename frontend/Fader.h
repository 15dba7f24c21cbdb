#pragma once
/// The colour fader: blends an image between two colours over a set time.

#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/SceneName.h"
#include "engine/ui/Image.h"

/// Blends `FadeImage` from `StartColor` to `EndColor` (forward) or back (reverse) over
/// `Duration` seconds of game time. A forward blend runs as the scene starts. Blends started
/// while another runs go on side by side, each writing the colour every frame until it ends.
class Fader : public engine::Component {
  public:
    /// The most recently created fader of the run; none once its scene has gone.
    static Fader* Instance();

    engine::Ref<engine::Image> FadeImage;
    engine::Color StartColor{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Color EndColor{0.0f, 0.0f, 0.0f, 0.0f};
    /// Seconds of every blend.
    float Duration = 1.0f;

    void Awake() override;
    void Start() override;

    /// Starts a forward blend.
    void FadeIn();
    /// Sets the time scale to 1, then starts a reverse blend.
    void FadeOut();
    /// Sets the time scale to 1, then starts a reverse blend that loads `SceneName` at its end.
    void FadeOutScene(engine::SceneName SceneName);

    bool IsFading() const { return isFading; }

    static void Describe(engine::TypeBuilder<Fader>& t);

  private:
    /// The three blends: forward, reverse, and reverse then load.
    engine::Routine BeginFade();
    engine::Routine BeginFadeOut();
    engine::Routine BeginFade(std::string SceneName);
    engine::Routine Blend(engine::Color from, engine::Color to,
                          std::optional<std::string> sceneAtEnd);

    bool isFading = false;
};
