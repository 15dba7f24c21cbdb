#pragma once
/// The character's input: movement, look and combat from the keyboard and mouse, the on-screen
/// joystick and the on-screen buttons, with one lock that silences all of it.
///
/// Bindings: W A S D and the arrow keys move ("Horizontal", "Vertical"), the mouse looks ("Mouse
/// X", "Mouse Y"), so does a finger dragged from an empty place (no on-screen control under it) on
/// the right half of a touch screen, a pixel of drag turning as far as a pixel of mouse movement;
/// the left button fires, the right button aims, R reloads, left Shift runs, C
/// crouches, left Ctrl slides, Space jumps, E picks up, Q is the ability's action input, X moves
/// the camera over the other shoulder. The buttons' operations feed the same inputs, each press
/// counting in the frame it arrives.

#include "engine/Engine.h"

namespace joystick {
class Joystick;
}

namespace character {

class ShooterMeleeInput : public engine::Component {
  public:
    /// While set, every query below reads as no input (the character is driving, say).
    bool lockAllInput = false;
    /// The on-screen movement stick; while held it takes the place of the move axes.
    engine::Ref<joystick::Joystick> moveJoystick;

    void SetLockAllInput(bool lock) { lockAllInput = lock; }

    // On-screen buttons.
    void PressJump() { pressed_.jump = true; }
    void PressCrouch() { pressed_.crouch = true; }
    void PressSlide() { pressed_.slide = true; }
    void PressReload() { pressed_.reload = true; }
    void PressAction() { pressed_.action = true; }
    void PressPickUp() { pressed_.pickUp = true; }
    /// A held button: on until set off.
    void SetRun(bool held) { runButton_ = held; }
    void SetFire(bool held) { fireButton_ = held; }
    void SetAim(bool held) { aimButton_ = held; }

    // What the character reads this frame.
    /// Move input, x right and y forward, of length at most 1.
    engine::Vector2 Move() const;
    /// Mouse movement and the look finger's drag this frame (axis units), x right and y up.
    engine::Vector2 Look() const;
    bool Jump() const;
    bool RunHeld() const;
    bool Crouch() const;
    bool Slide() const;
    bool FireHeld() const;
    bool AimHeld() const;
    bool Reload() const;
    bool Action() const;
    bool PickUp() const;
    bool SwapShoulder() const;

    /// Takes a finger that comes down on the empty right half of the screen as the look finger.
    void Update() override;
    /// Presses of this frame are used up.
    void LateUpdate() override { pressed_ = {}; }

    static void Describe(engine::TypeBuilder<ShooterMeleeInput>& t);

  private:
    struct Presses {
        bool jump = false, crouch = false, slide = false, reload = false, action = false,
             pickUp = false;
    };
    Presses pressed_;
    bool runButton_ = false, fireButton_ = false, aimButton_ = false;
    /// The finger that looks, while it is down; -1 for none.
    int lookFinger_ = -1;
};

}  // namespace character
