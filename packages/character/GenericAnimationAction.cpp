#include "packages/character/GenericAnimationAction.h"

#include "engine/media/Animator.h"
#include "packages/character/ShooterMeleeInput.h"

namespace character {

void GenericAnimationAction::Awake() {
    if (!animator) animator = GetComponentInChildren<engine::Animator>();
    if (!input) input = GetComponent<ShooterMeleeInput>();
}

void GenericAnimationAction::PlayAction() {
    engine::Animator& a = *animator;
    if (a.IsInState(animationClip)) return;
    a.Play(animationClip);
    if (!a.IsInState(animationClip)) return;  // no such state: the animator has said so
    isPlaying = true;
    playing_ = animationClip;
    OnStartAnimation.Invoke();
}

void GenericAnimationAction::Update() {
    if (isPlaying) {
        // The action ends at its end fraction, or when something else takes the animator over
        // before it (another state played, a transition away): either way once, with its event,
        // so that whoever the start event told is told of the end too.
        engine::Animator& a = *animator;
        if (!a.IsInState(playing_) || a.normalizedTime() >= animationEnd) {
            isPlaying = false;
            OnEndAnimation.Invoke();
        }
    }
    if (ShooterMeleeInput* in = input.Get(); in && in->Action()) PlayAction();
}

void GenericAnimationAction::Describe(engine::TypeBuilder<GenericAnimationAction>& t) {
    t.Name("GenericAnimationAction");
    t.Field("animator", &GenericAnimationAction::animator);
    t.Field("animationClip", &GenericAnimationAction::animationClip);
    t.Field("animationEnd", &GenericAnimationAction::animationEnd);
    t.Field("input", &GenericAnimationAction::input);
    t.Field("OnStartAnimation", &GenericAnimationAction::OnStartAnimation);
    t.Field("OnEndAnimation", &GenericAnimationAction::OnEndAnimation);
    t.Field("isPlaying", &GenericAnimationAction::isPlaying);
    t.Operation("PlayAction", &GenericAnimationAction::PlayAction);
}

}  // namespace character
