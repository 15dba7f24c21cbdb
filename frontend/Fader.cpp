#include "frontend/Fader.h"

namespace {
/// The class-wide `Instance`, one per run.
struct FaderInstance {
    engine::Ref<Fader> latest;
};
}  // namespace

Fader* Fader::Instance() {
    return engine::Runtime::Require().ClassState<FaderInstance>().latest.Get();
}

void Fader::Awake() {
    runtime().ClassState<FaderInstance>().latest = this;
}

void Fader::Start() {
    StartRoutine(BeginFade());
}

void Fader::FadeIn() {
    StartRoutine(BeginFade());
}

void Fader::FadeOut() {
    engine::Time::SetTimeScale(1.0f);
    StartRoutine(BeginFadeOut());
}

void Fader::FadeOutScene(engine::SceneName SceneName) {
    engine::Time::SetTimeScale(1.0f);
    StartRoutine(BeginFade(std::move(SceneName.value)));
}

engine::Routine Fader::BeginFade() {
    return Blend(StartColor, EndColor, std::nullopt);
}

engine::Routine Fader::BeginFadeOut() {
    return Blend(EndColor, StartColor, std::nullopt);
}

engine::Routine Fader::BeginFade(std::string SceneName) {
    return Blend(EndColor, StartColor, std::move(SceneName));
}

engine::Routine Fader::Blend(engine::Color from, engine::Color to,
                             std::optional<std::string> sceneAtEnd) {
    isFading = true;
    float elapsed = 0.0f;
    // The colour is written only inside the loop: the last one is the blend at the last elapsed
    // time within Duration, not the exact target.
    while (elapsed <= Duration) {
        // A blend of no length shows its target at once rather than dividing by zero.
        float fraction = Duration > 0.0f ? engine::Clamp01(elapsed / Duration) : 1.0f;
        FadeImage->color = from + (to - from) * fraction;
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    isFading = false;
    if (sceneAtEnd) engine::SceneManager::LoadScene(std::move(*sceneAtEnd));
}

void Fader::Describe(engine::TypeBuilder<Fader>& t) {
    t.Name("Fader");
    t.Field("FadeImage", &Fader::FadeImage);
    t.Field("StartColor", &Fader::StartColor);
    t.Field("EndColor", &Fader::EndColor);
    t.Field("Duration", &Fader::Duration);
    t.Field("isFading", &Fader::isFading);
    t.Operation("FadeIn", &Fader::FadeIn);
    t.Operation("FadeOut", &Fader::FadeOut);
    t.Operation("FadeOutScene", &Fader::FadeOutScene);
}
