#pragma once
/// The on-screen joystick: a stick whose direction (x, y) has a length of at most 1, a held flag
/// while a finger (or the mouse) holds it, and the turn operation that points an object along the
/// stick. Scripted input drives it headless (`{"joystick": "Path", "x", "y", "held"}`); the window
/// drives it by dragging. A `handle` (the knob drawn over the pad) follows the stick: its centre
/// sits `handleRange` × the direction away from the centre of the stick's own rect.

#include "engine/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/ScreenRect.h"

namespace joystick {

class Joystick : public engine::Component, public engine::ScriptedJoystick {
  public:
    /// How far (pixels) a drag must go from where it began to reach full deflection.
    float handleRange = 100.0f;
    /// The knob, moved with the stick; none leaves the pad as it is drawn.
    engine::Ref<engine::ScreenRect> handle;

    /// The stick's direction, of length at most 1; (0, 0) while centred.
    engine::Vector2 Direction() const { return direction_; }
    float Horizontal() const { return direction_.x; }
    float Vertical() const { return direction_.y; }
    /// The ground-plane vector (x, 0, y).
    engine::Vector3 MoveInput() const { return {direction_.x, 0.0f, direction_.y}; }
    bool IsHeld() const { return held_; }

    /// When the stick is off centre, turns `object`'s world rotation towards the rotation that
    /// looks along (x, 0, y), by the factor frame time (the step time in a physics step) × `rate`.
    void Turn(engine::Transform& object, float rate) const;

    /// Sets the stick (longer directions are cut to length 1); releasing centres it.
    void SetInput(const engine::Vector2& direction, bool held);
    void SetScriptedInput(const engine::Vector2& value, bool held) override {
        SetInput(value, held);
    }
    /// A drag from the window: the pointer `pixels` away from where the drag began.
    void Drag(const engine::Vector2& pixels);
    void Release() { SetInput({0.0f, 0.0f}, false); }

    static void Describe(engine::TypeBuilder<Joystick>& t);

  private:
    engine::Vector2 direction_{0.0f, 0.0f};
    bool held_ = false;
};

}  // namespace joystick
