#pragma once
/// The login screen's progress bar: a slider with a text label above it.

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

/// Shows a progress value on a slider and a status text on a label. An animation moves the
/// value from a start to an end over `duration` seconds of real time (it goes on while the game
/// is paused) and calls its continuation once, when the value reaches 1. A new animation replaces
/// a running one together with its continuation.
class ProgressBar : public engine::Component {
  public:
    /// The bar; its range should be 0..1.
    engine::Ref<engine::Slider> slider;
    /// The status text; hidden until a text is set.
    engine::Ref<engine::Text> label;
    /// Seconds for an animation from 0 to 1 (longer or shorter ones take their share).
    float duration = 1.0f;

    /// Sets the label's text and shows the label.
    void SetLabel(std::string text);
    /// Sets the value at once (a running animation goes on from there).
    void SetValue(float value);
    /// Animates from `from` to `to`; `onComplete` runs once when the value reaches 1.
    void Animate(float from, float to, std::function<void()> onComplete = {});

    float value() const { return _value; }
    bool animating() const { return _animating; }

    static void Describe(engine::TypeBuilder<ProgressBar>& t);

  private:
    engine::Routine AnimateRoutine(float from, float to, int animation);

    float _value = 0.0f;
    bool _animating = false;
    int _animation = 0;  // the running animation's number; a replaced one sees another
    std::function<void()> _onComplete;
};
