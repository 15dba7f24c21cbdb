#pragma once
/// The generic-animation action: while switched on (the component's enabled flag), the action
/// input (Q) plays the animator state `animationClip` (not while that state already plays),
/// raises `OnStartAnimation`, and raises `OnEndAnimation` once the state's normalised time has
/// reached `animationEnd`, or as soon as the animator has left the state before that (cut short
/// by another state or a transition). The ability uses it for its animation, vehicles for
/// driving.

#include <string>

#include "engine/Engine.h"

namespace engine {
class Animator;
}

namespace character {

class ShooterMeleeInput;

class GenericAnimationAction : public engine::Component {
  public:
    /// The character's animator (found on the object or below it when left out).
    engine::Ref<engine::Animator> animator;
    /// The animator state to play.
    std::string animationClip;
    /// The fraction of the state's length at which the end event comes.
    float animationEnd = 0.9f;
    /// The character's input (found on the same object when left out).
    engine::Ref<ShooterMeleeInput> input;
    engine::Event<> OnStartAnimation;
    engine::Event<> OnEndAnimation;

    /// Between the start and the end event.
    bool isPlaying = false;

    /// Plays the action now, as the action input does (nothing while its state plays).
    void PlayAction();

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<GenericAnimationAction>& t);

  private:
    /// The state the action started (`animationClip` may be set to another since).
    std::string playing_;
};

}  // namespace character
