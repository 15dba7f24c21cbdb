/*
 * Holds a stick vector of at most unit length and keeps the knob in step with it. Drags and the
 * described properties all go through SetInput, which does the limiting, and Turn reads the
 * result.
 */
#include "packages/joystick/Joystick.h"

#include <glm/geometric.hpp>

namespace joystick {

void Joystick::Turn(engine::Transform& object, float rate) const {
    // A centred stick gives no direction to look along, so the object keeps its rotation.
    if (direction_.x == 0.0f && direction_.y == 0.0f) return;
    const engine::Quaternion target =
        engine::LookRotation(engine::Vector3(direction_.x, 0.0f, direction_.y));
    object.SetRotation(engine::Slerp(object.rotation(), target, engine::Time::deltaTime() * rate));
}

void Joystick::SetInput(const engine::Vector2& direction, bool held) {
    engine::Vector2 d = held ? direction : engine::Vector2(0.0f, 0.0f);
    const float length = glm::length(d);
    // Only the excess is cut: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4) stays a partial push.
    if (length > 1.0f) d /= length;
    direction_ = d;
    held_ = held;
    engine::ScreenRect* knob = handle.Get();
    auto* pad = gameObject().GetComponent<engine::ScreenRect>();
    if (knob && pad) knob->screenPosition = pad->screenPosition + direction_ * handleRange;
}

void Joystick::Drag(const engine::Vector2& pixels) {
    const float range = handleRange > 0.0f ? handleRange : 1.0f;
    SetInput(pixels / range, true);
}

void Joystick::Describe(engine::TypeBuilder<Joystick>& t) {
    t.Name("Joystick");
    t.Field("handleRange", &Joystick::handleRange);
    t.Field("handle", &Joystick::handle);
    // Setting a non-zero direction also marks the stick held, since SetInput would otherwise
    // centre it.
    t.Property<engine::Vector2>(
        "direction", [](const Joystick& j) { return j.direction_; },
        [](Joystick& j, engine::Vector2 d) { j.SetInput(d, j.held_ || d != engine::Vector2(0)); });
    t.Property<bool>(
        "held", [](const Joystick& j) { return j.held_; },
        [](Joystick& j, bool held) { j.SetInput(j.direction_, held); });
}

}  // namespace joystick
