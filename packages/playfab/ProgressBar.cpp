/*
 * Moves a slider's value over time with a routine that steps once per frame. Animate numbers each
 * animation in _animation, and a routine whose number is no longer the current one stops without
 * touching the state its successor uses.
 */
#include "packages/playfab/ProgressBar.h"

#include <cmath>

void ProgressBar::SetLabel(std::string text) {
    label->SetText(std::move(text));
    label->gameObject().SetActive(true);
}

void ProgressBar::SetValue(float value) {
    _value = value;
    slider->SetValue(value);
}

void ProgressBar::Animate(float from, float to, std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    _animating = true;
    // The replaced animation's routine sees the new number at its next step and ends there.
    StartRoutine(AnimateRoutine(from, to, ++_animation));
}

engine::Routine ProgressBar::AnimateRoutine(float from, float to, int animation) {
    // Units per second: a duration of 2 gives 0.5, so going from 0.25 to 0.75 takes one second.
    // Zero or less gives infinity, which jumps to `to` without waiting a frame.
    const float rate = duration > 0.0f ? 1.0f / duration : INFINITY;
    const float direction = to >= from ? 1.0f : -1.0f;
    SetValue(from);
    while (true) {
        if (animation != _animation) co_return;
        bool reachedEnd = direction > 0 ? _value >= to : _value <= to;
        if (reachedEnd || rate == INFINITY) {
            SetValue(to);
            break;
        }
        co_await engine::NextFrame();
        // Asked again after the wait, since Animate may have run meanwhile and _value then belongs
        // to the new animation.
        if (animation != _animation) co_return;
        float next = _value + direction * rate * engine::Time::unscaledDeltaTime();
        SetValue(direction > 0 ? std::min(next, to) : std::max(next, to));
    }
    _animating = false;
    // An animation ending below 1 leaves its continuation uncalled; the next Animate replaces it.
    if (_value >= 1.0f && _onComplete) {
        // The continuation may start the next animation: take it out first.
        auto onComplete = std::move(_onComplete);
        _onComplete = nullptr;
        onComplete();
    }
}

void ProgressBar::Describe(engine::TypeBuilder<ProgressBar>& t) {
    t.Name("ProgressBar");
    t.Field("slider", &ProgressBar::slider);
    t.Field("label", &ProgressBar::label);
    t.Field("duration", &ProgressBar::duration);
    t.Working("_value", &ProgressBar::_value);
    t.Working("_animating", &ProgressBar::_animating);
    t.Operation("SetLabel", &ProgressBar::SetLabel);
    t.Operation("SetValue", &ProgressBar::SetValue);
}
