/*
 * Turns SDL events into the engine's device input. Feed takes one event at a time: keys, mouse
 * buttons and controller buttons become key codes, fingers become numbered touches, and positions
 * are flipped so that y grows upwards. PollController reads the sticks separately, because a stick
 * held still sends no events. The finger table ties an SDL finger to its engine touch from down
 * until up or cancel; later events of a finger that is not in the table are dropped.
 */
#include "client/InputFeed.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/KeyCode.h"

namespace client {

namespace {

using engine::KeyCode;

/// Controller sticks below this deflection read as centred.
constexpr float kStickDeadZone = 0.15f;
/// Mouse-movement units (pixels) a fully deflected right stick gives per frame: with the camera's
/// default look speed, three degrees a frame.
constexpr float kStickLookSpeed = 25.0f;

// Keys outside the two ranges and the switch, such as the function keys, become KeyCode::None.
KeyCode FromSdl(SDL_Keycode key) {
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
        return static_cast<KeyCode>(key);  // both are the lower-case character codes
    switch (key) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return KeyCode::None;
    }
}

KeyCode MouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT:
            return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE:
            return KeyCode::Mouse2;
        default:
            return KeyCode::None;
    }
}

// Controller buttons are reported as keyboard keys, so whatever reads the space key also hears the
// A button. Buttons not listed, such as the shoulder buttons, give KeyCode::None.
KeyCode ControllerButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::Space;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::F;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::V;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::DownArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Reads one axis as -1 to 1. The dead zone applies to each axis alone, and values beyond it are
// not rescaled: 0.14 reads as 0, 0.16 stays 0.16.
float Stick(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
    // SDL's axis reaches -32768, which divided by 32767 falls just below -1; the clamp takes that
    // off.
    return std::abs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

// Code 0 stands for no key here and is not passed on.
void InputFeed::SetKey(int engineKey, bool down) {
    if (engineKey != 0) runtime_.devices().Key(static_cast<KeyCode>(engineKey), down);
}

InputFeed::InputFeed(engine::Runtime& runtime) : runtime_(runtime) {
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
        // Only a direct device, a touch screen, brings up the touch controls; a touchpad does not.
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT)
            runtime_.input().SetTouchControlsShown(true);
    }
}

// Follows one finger through its life. A new finger gets a small engine id, because SDL's own ids
// can be any number while the engine's stay below kMaxTouches.
void InputFeed::FeedFinger(const SDL_TouchFingerEvent& finger, int width, int height) {
    engine::DeviceInput& devices = runtime_.devices();
    // SDL gives finger positions as fractions of the window with y downwards. At a height of 1080,
    // y 0.25 becomes 810.
    const engine::Vector2 at(finger.x * static_cast<float>(width),
                             (1.0f - finger.y) * static_cast<float>(height));
    auto known = fingers_.find(finger.fingerId);
    if (finger.type == SDL_FINGERDOWN && known == fingers_.end()) {
        // The lowest finger id that no finger down now has.
        int id = 0;
        // Tries ids from 0 upwards against every finger that is down: with 0 and 2 in use, 0 is
        // taken and 1 is free. If all are taken, id ends at kMaxTouches.
        for (bool taken = true; taken && id < engine::InputState::kMaxTouches;) {
            taken = false;
            for (const auto& [sdlId, down] : fingers_) {
                if (down.id == id) taken = true;
            }
            if (taken) ++id;
        }
        // The finger is not stored, so its later moves and its release are dropped by the lookup
        // below.
        if (id >= engine::InputState::kMaxTouches) return;  // more fingers than a hand has
        fingers_[finger.fingerId] = Finger{id, at};
        devices.TouchDown(id, at);
        return;
    }
    if (known == fingers_.end()) return;  // a finger that came down before the window heard it
    // Kept up to date because CancelFingers has no event to take a position from and reports this
    // one.
    known->second.at = at;
    if (finger.type == SDL_FINGERUP) {
        devices.TouchUp(known->second.id, at);
        fingers_.erase(known);
    } else {
        devices.TouchMove(known->second.id, at);
    }
}

// Ends every touch at its last known place. Fingers still resting on the screen are forgotten too,
// and count again only after a new touch down.
void InputFeed::CancelFingers() {
    for (const auto& [sdlId, finger] : fingers_)
        runtime_.devices().TouchCancel(finger.id, finger.at);
    fingers_.clear();
}

// Handles one SDL event. Width and height must be in the same units as SDL's mouse positions,
// since the y flip subtracts from the height. While the cursor is locked, mouse movement and
// buttons still go through, but no pointer position, press or release does.
void InputFeed::Feed(const SDL_Event& event, int width, int height, bool cursorLocked) {
    engine::DeviceInput& devices = runtime_.devices();
    // SDL counts y from the top: at a height of 1080, y 100 becomes 980.
    auto point = [height](int x, int y) {
        return engine::Vector2(static_cast<float>(x), static_cast<float>(height - y));
    };
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Repeats end here, so a held key is reported down once and Return submits once.
            if (event.key.repeat) {
                // Held keys repeat only inside a text field.
                if (event.key.keysym.sym == SDLK_BACKSPACE) devices.Backspace();
                break;
            }
            bool down = event.type == SDL_KEYDOWN;
            SetKey(static_cast<int>(FromSdl(event.key.keysym.sym)), down);
            // The first press deletes a character as well; the branch above covers only the
            // repeats that follow.
            if (down && event.key.keysym.sym == SDLK_BACKSPACE) devices.Backspace();
            if (down &&
                (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
                devices.Submit();
            break;
        }
        case SDL_TEXTINPUT: {
            devices.Text(event.text.text);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Touches that SDL makes of the mouse: the mouse is heard as itself.
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID)
                FeedFinger(event.tfinger, width, height);
            break;
        case SDL_WINDOWEVENT:
            // Releases may not reach a window without focus, so touches are cancelled instead of
            // being left down.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelFingers();
            break;
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, heard as a touch
            // Relative movement is sent whether or not the cursor is locked. SDL's yrel grows
            // downwards, so it is negated to match the flipped positions.
            devices.MouseMotion(static_cast<float>(event.motion.xrel),
                                static_cast<float>(-event.motion.yrel));
            if (!cursorLocked) {
                engine::Vector2 at = point(event.motion.x, event.motion.y);
                devices.PointerMove(at);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, heard as a touch
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Every mapped button is reported as a key; only the left one also acts as the pointer
            // below.
            SetKey(static_cast<int>(MouseButton(event.button.button)), down);
            if (event.button.button == SDL_BUTTON_LEFT && !cursorLocked) {
                engine::Vector2 at = point(event.button.x, event.button.y);
                if (down) {
                    devices.PointerDown(at);
                } else {
                    devices.PointerUp(at);
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // One controller is used at a time: while one is open, others that are plugged in are
            // ignored.
            if (!controller_) controller_ = SDL_GameControllerOpen(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // On removal SDL sends an instance id, not the device index it sends when a controller
            // is added, so the open controller's instance id is compared.
            if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) ==
                                   event.cdevice.which) {
                SDL_GameControllerClose(controller_);
                // Cleared so that the next controller added can be opened and PollController does
                // not read a closed one.
                controller_ = nullptr;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            SetKey(static_cast<int>(ControllerButton(event.cbutton.button)),
                   event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                KeyCode key = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT
                                  ? KeyCode::Mouse0
                                  : KeyCode::Mouse1;
                // A trigger is an axis, so it is made into a button: from 0 to 32767, it counts as
                // pressed above 16000, a little under halfway.
                devices.Key(key, event.caxis.value > 16000);
            }
            break;
        default:
            break;
    }
}

// Reads the sticks' current positions. It is meant to run once a frame, because the look movement
// below is a fixed amount per call.
void InputFeed::PollController() {
    if (!controller_) return;
    float x = Stick(controller_, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's stick y is positive downwards; negated, pushing up gives a positive Vertical.
    float y = -Stick(controller_, SDL_CONTROLLER_AXIS_LEFTY);
    // The stick drives the axes while it is deflected, and hands them back to the keys after.
    if (x != 0.0f || y != 0.0f) {
        runtime_.devices().Axis("Horizontal", x);
        runtime_.devices().Axis("Vertical", y);
        sticksActive_ = true;
    } else if (sticksActive_) {
        // Released once, on the first call with the stick centred. Sending 0 instead would keep
        // hold of the axes, and releasing on every call is not needed.
        runtime_.devices().ReleaseAxis("Horizontal");
        runtime_.devices().ReleaseAxis("Vertical");
        sticksActive_ = false;
    }
    float lookX = Stick(controller_, SDL_CONTROLLER_AXIS_RIGHTX);
    float lookY = -Stick(controller_, SDL_CONTROLLER_AXIS_RIGHTY);
    // The right stick is fed in as mouse movement: half deflection gives 12.5 units per call,
    // added on every call while it is held.
    if (lookX != 0.0f || lookY != 0.0f)
        runtime_.devices().MouseMotion(lookX * kStickLookSpeed, lookY * kStickLookSpeed);
}

}  // namespace client
