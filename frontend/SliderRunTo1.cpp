/*
 * Fills the slider by adding scaled frame time in Update, and turns itself off once the value
 * passes 1. StartLogin runs apart from the bar: nothing here starts it, and it does not check that
 * the bar is full.
 */
#include "frontend/SliderRunTo1.h"

#include "frontend/Fader.h"

namespace {
constexpr float kSecondsBeforeLoginFade = 1.5f;
}  // namespace

void SliderRunTo1::Start() {
    slider = GetComponent<engine::Slider>();
}

void SliderRunTo1::Update() {
    if (!b) return;
    time += engine::Time::deltaTime() * speed;
    // At a speed of 0.5 the value passes 1 after about two seconds; the last value written may be
    // slightly above 1.
    slider->SetValue(time);
    // The slider keeps the value it was given (limited to its range); it is not written again.
    if (time > 1.0f) {
        b = false;
        time = 0.0f;
    }
}

void SliderRunTo1::LoadingComplete() {}

engine::Routine SliderRunTo1::StartLogin() {
    co_await engine::WaitForSeconds(kSecondsBeforeLoginFade);
    // Looked up after the wait, so a fader created in the meantime is found.
    Fader* fader = Fader::Instance();
    if (!fader) {
        // The login goes on without the fade.
        engine::Log::Warning("StartLogin: no fader in the scene, the login screen is not faded in");
        co_return;
    }
    fader->FadeIn();
}

void SliderRunTo1::Describe(engine::TypeBuilder<SliderRunTo1>& t) {
    t.Name("SliderRunTo1");
    t.Field("b", &SliderRunTo1::b);
    t.Field("slider", &SliderRunTo1::slider);
    t.Field("speed", &SliderRunTo1::speed);
    t.Field("time", &SliderRunTo1::time);
    t.Field("_loadingCanvas", &SliderRunTo1::_loadingCanvas);
    t.Field("_loginCanvas", &SliderRunTo1::_loginCanvas);
    t.Operation("LoadingComplete", &SliderRunTo1::LoadingComplete);
    t.Operation("StartLogin", &SliderRunTo1::StartLogin);
}
