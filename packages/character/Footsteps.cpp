/*
 * Turns the distance an object covers over the ground into footstep sounds. LateUpdate compares
 * the position with the last frame's, adds the distance to a running stride and plays the next
 * clip when a step length is full. Standing, sliding, leaving the ground or moving too fast sets
 * the stride back to its starting share.
 */
#include "packages/character/Footsteps.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/media/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "packages/character/ThirdPersonController.h"

namespace character {

namespace {
/// Share of a stride already covered when it sets off from standing, so that the first step
/// falls soon after the start.
constexpr float kFirstStride = 0.5f;
}  // namespace

void Footsteps::Awake() {
    controller_ = GetComponent<engine::CharacterController>();
    walker_ = GetComponent<ThirdPersonController>();
}

void Footsteps::OnEnable() {
    lastPosition_ = transform().position();
    stride_ = walkStepLength * kFirstStride;
}

bool Footsteps::OnFoot() const {
    // Without a controller it counts as on the ground, and only sliding can stop the steps.
    if (const engine::CharacterController* c = controller_.Get()) {
        if (!c->isActiveAndEnabled() || !c->detectCollisions() || !c->isGrounded()) return false;
    }
    if (const ThirdPersonController* w = walker_.Get(); w && w->isSliding) return false;
    return true;
}

void Footsteps::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    if (dt <= 0.0f) return;  // the game stands still
    const engine::Vector3 position = transform().position();
    engine::Vector3 moved = position - lastPosition_;
    moved.y = 0.0f;
    // Stored before any return below, so a jump of place is measured in one frame only.
    lastPosition_ = position;
    const float distance = glm::length(moved);
    speed = distance / dt;

    const ThirdPersonController* w = walker_.Get();
    const bool running = w && w->isRunning;
    const float stepLength = running ? runStepLength : walkStepLength;
    if (!OnFoot() || speed < minSpeed || speed > maxSpeed || stepLength <= 0.0f) {
        stride_ = stepLength * kFirstStride;
        return;
    }
    stride_ += distance;
    if (stride_ < stepLength) return;
    // Keeps the overshoot for the next step: 1.5 m covered plus 0.2 m makes 1.7, which at a step
    // length of 1.6 leaves 0.1. A frame that covers several strides still sounds once.
    stride_ = std::fmod(stride_, stepLength);

    engine::AudioSource* s = source.Get();
    if (!s || clips.empty()) return;
    lastVolume = w && w->isCrouching ? crouchVolume : running ? runVolume : walkVolume;
    nextClip_ %= clips.size();  // the list may have been shortened meanwhile
    s->PlayOneShot(clips[nextClip_], lastVolume);
    ++nextClip_;
    ++steps;
}

void Footsteps::Describe(engine::TypeBuilder<Footsteps>& t) {
    t.Name("Footsteps");
    t.Field("source", &Footsteps::source);
    t.Field("clips", &Footsteps::clips);
    t.Field("walkStepLength", &Footsteps::walkStepLength);
    t.Field("runStepLength", &Footsteps::runStepLength);
    t.Field("minSpeed", &Footsteps::minSpeed);
    t.Field("maxSpeed", &Footsteps::maxSpeed);
    t.Field("walkVolume", &Footsteps::walkVolume);
    t.Field("runVolume", &Footsteps::runVolume);
    t.Field("crouchVolume", &Footsteps::crouchVolume);
    t.Field("steps", &Footsteps::steps);
    t.Field("speed", &Footsteps::speed);
    t.Field("lastVolume", &Footsteps::lastVolume);
}

}  // namespace character
