/*
 * Each frame turns the two keyboard axes into a displacement along the object's own axes and
 * passes it to the character controller.
 */
#include "characters/KeyboardMover.h"

#include "engine/physics/CharacterController.h"

void movement::Update() {
    const float horizontal = engine::Input::GetAxis("Horizontal");
    const float vertical = engine::Input::GetAxis("Vertical");
    // Scaling by the frame time keeps the speed independent of frame rate: 12 units a second over
    // 0.02 seconds moves 0.24.
    const engine::Vector3 displacement =
        (transform().right() * horizontal + transform().forward() * vertical) * speed *
        engine::Time::deltaTime();
    characterController->Move(displacement);
}

void movement::Describe(engine::TypeBuilder<movement>& t) {
    t.Name("movement");
    t.Field("characterController", &movement::characterController);
    t.Field("speed", &movement::speed);
    t.Field("jumpSpeed", &movement::jumpSpeed);
    t.Field("gravity", &movement::gravity);
}
