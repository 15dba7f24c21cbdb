/*
 * Splits mouse look between two transforms: pitch accumulates in xrotation and is set outright on
 * this object, while yaw is added to the player's body.
 */
#include "characters/CameraLook.h"

#include <algorithm>

namespace {
constexpr float kPitchLimit = 90.0f;
}

void cameraLook::Start() {
    engine::Input::SetCursorLockState(engine::CursorLockMode::Locked);
}

void cameraLook::Update() {
    const float mouseX = engine::Input::GetAxis("Mouse X");
    const float mouseY = engine::Input::GetAxis("Mouse Y");
    // Clamping the stored angle keeps no excess: from 85, a mouseY of -10 gives 90, and +10 then
    // gives 80.
    xrotation = std::clamp(xrotation - mouseY, -kPitchLimit, kPitchLimit);
    transform().SetLocalRotation(engine::Euler(xrotation, 0.0f, 0.0f));
    player->Rotate(engine::Vec3::up, mouseX, engine::Space::Self);
}

void cameraLook::Describe(engine::TypeBuilder<cameraLook>& t) {
    t.Name("cameraLook");
    t.Field("rotation", &cameraLook::rotation);
    t.Field("speed", &cameraLook::speed);
    t.Field("player", &cameraLook::player);
    t.Field("xrotation", &cameraLook::xrotation);
}
