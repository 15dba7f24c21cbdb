#pragma once
/// A character's footsteps: a thud from a source at its feet for every stride it covers on the
/// ground, so that the steps come faster the faster it goes. It measures how far its object moved
/// over the ground each frame, which serves the player's ThirdPersonController and an AI shooter
/// alike. No steps while it stands (slower than `minSpeed`), is in the air, slides, or sits in a
/// vehicle (its CharacterController off, or not colliding); a move faster than `maxSpeed` is a
/// jump of place (a respawn, a seat), not a step.
///
/// With a ThirdPersonController on the same object a run takes longer strides and sounds louder,
/// a crouch quieter; otherwise it walks. The clips take turns in order.

#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"

namespace engine {
class AudioSource;
class CharacterController;
}  // namespace engine

namespace character {

class ThirdPersonController;

class Footsteps : public engine::Component {
  public:
    /// Plays the steps as one-shots (a source at the feet, heard from there).
    engine::Ref<engine::AudioSource> source;
    /// The steps' sounds, played in turn.
    std::vector<engine::AudioClip> clips;
    /// Metres a stride, walking and running.
    float walkStepLength = 1.6f;
    float runStepLength = 2.2f;
    /// Metres a second below which it stands, and above which a move is no step.
    float minSpeed = 0.5f;
    float maxSpeed = 15.0f;
    /// The steps' loudness (times the source's volume), walking, running and crouched.
    float walkVolume = 0.7f;
    float runVolume = 1.0f;
    float crouchVolume = 0.3f;

    // State.
    /// Steps played so far.
    int steps = 0;
    /// Metres a second it moved over the ground in the last frame.
    float speed = 0.0f;
    /// The loudness of the latest step.
    float lastVolume = 0.0f;

    void Awake() override;
    void OnEnable() override;
    /// After every move of the frame.
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<Footsteps>& t);

  private:
    /// Whether it is on foot on the ground now.
    bool OnFoot() const;

    engine::Ref<engine::CharacterController> controller_;
    engine::Ref<ThirdPersonController> walker_;
    engine::Vector3 lastPosition_{0.0f};
    /// Metres covered since the last step.
    float stride_ = 0.0f;
    size_t nextClip_ = 0;
};

}  // namespace character
