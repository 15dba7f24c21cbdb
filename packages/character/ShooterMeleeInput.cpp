/*
 * Answers the character's input queries by merging keyboard, mouse, touch and on-screen controls
 * at the moment it is asked. Update keeps track of which finger steers the look, and Look adds
 * that finger's drag to the mouse. Button presses stay in pressed_ until LateUpdate clears them,
 * so they have to be read before that, while the held-button flags last until set off. The lock is
 * tested inside each query, so finger tracking and button state go on underneath it.
 */
#include "packages/character/ShooterMeleeInput.h"

#include <glm/geometric.hpp>

#include "engine/render/Screen.h"
#include "engine/ui/Interface.h"
#include "packages/joystick/Joystick.h"

namespace character {

using engine::Input;
using engine::KeyCode;

engine::Vector2 ShooterMeleeInput::Move() const {
    if (lockAllInput) return {0.0f, 0.0f};
    if (joystick::Joystick* stick = moveJoystick.Get(); stick && stick->IsHeld())
        return stick->Direction();
    engine::Vector2 move{Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
    const float length = glm::length(move);
    // Keeps a diagonal from being faster than a straight move: axes (1, 1) have length 1.41 and
    // become (0.71, 0.71), while (0.3, 0) passes unchanged.
    return length > 1.0f ? move / length : move;
}

void ShooterMeleeInput::Update() {
    // Stays false when the look finger has ended or is missing from the touch list; either way the
    // finger is let go below.
    bool lookFingerDown = false;
    for (const engine::Touch& touch : runtime().input().touches()) {
        const bool down =
            touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled;
        // One finger looks at a time. Another is taken only while lookFinger_ is negative and only
        // in its Began phase, so a finger already resting on the screen does not take over when
        // the first one lifts.
        if (touch.fingerId == lookFinger_) {
            lookFingerDown = down;
        } else if (lookFinger_ < 0 && touch.phase == engine::TouchPhase::Began &&
                   touch.position.x >= engine::Screen::width() * 0.5f &&
                   !engine::Interface::ElementAt(touch.position)) {
            lookFinger_ = touch.fingerId;
            lookFingerDown = true;
        }
    }
    if (!lookFingerDown) lookFinger_ = -1;
}

engine::Vector2 ShooterMeleeInput::Look() const {
    if (lockAllInput) return {0.0f, 0.0f};
    engine::Vector2 look{Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")};
    for (const engine::Touch& touch : runtime().input().touches()) {
        if (touch.fingerId == lookFinger_)
            look += touch.deltaPosition * engine::InputState::kMouseSensitivity;
    }
    return look;
}

bool ShooterMeleeInput::Jump() const {
    // Reads a press, not a held state: keeping Space down does not jump again, unlike RunHeld,
    // which stays true for as long as the key is down.
    return !lockAllInput && (pressed_.jump || Input::GetKeyDown(KeyCode::Space));
}
bool ShooterMeleeInput::RunHeld() const {
    return !lockAllInput && (runButton_ || Input::GetKey(KeyCode::LeftShift));
}
bool ShooterMeleeInput::Crouch() const {
    return !lockAllInput && (pressed_.crouch || Input::GetKeyDown(KeyCode::C));
}
bool ShooterMeleeInput::Slide() const {
    return !lockAllInput && (pressed_.slide || Input::GetKeyDown(KeyCode::LeftControl));
}
bool ShooterMeleeInput::FireHeld() const {
    return !lockAllInput && (fireButton_ || Input::GetKey(KeyCode::Mouse0));
}
bool ShooterMeleeInput::AimHeld() const {
    return !lockAllInput && (aimButton_ || Input::GetKey(KeyCode::Mouse1));
}
bool ShooterMeleeInput::Reload() const {
    return !lockAllInput && (pressed_.reload || Input::GetKeyDown(KeyCode::R));
}
bool ShooterMeleeInput::Action() const {
    return !lockAllInput && (pressed_.action || Input::GetKeyDown(KeyCode::Q));
}
bool ShooterMeleeInput::PickUp() const {
    return !lockAllInput && (pressed_.pickUp || Input::GetKeyDown(KeyCode::E));
}
bool ShooterMeleeInput::SwapShoulder() const {
    return !lockAllInput && Input::GetKeyDown(KeyCode::X);
}

void ShooterMeleeInput::Describe(engine::TypeBuilder<ShooterMeleeInput>& t) {
    t.Name("ShooterMeleeInput");
    t.Field("lockAllInput", &ShooterMeleeInput::lockAllInput);
    t.Field("moveJoystick", &ShooterMeleeInput::moveJoystick);
    t.Operation("SetLockAllInput", &ShooterMeleeInput::SetLockAllInput);
    t.Operation("PressJump", &ShooterMeleeInput::PressJump);
    t.Operation("PressCrouch", &ShooterMeleeInput::PressCrouch);
    t.Operation("PressSlide", &ShooterMeleeInput::PressSlide);
    t.Operation("PressReload", &ShooterMeleeInput::PressReload);
    t.Operation("PressAction", &ShooterMeleeInput::PressAction);
    t.Operation("PressPickUp", &ShooterMeleeInput::PressPickUp);
    t.Operation("SetRun", &ShooterMeleeInput::SetRun);
    t.Operation("SetFire", &ShooterMeleeInput::SetFire);
    t.Operation("SetAim", &ShooterMeleeInput::SetAim);
}

}  // namespace character
