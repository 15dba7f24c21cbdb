/*
 * Each physics step turns the sticks' input into the body's velocity and two rotations, then asks
 * for a shot while the aim stick is held. That request can come every step, so the fire rate rests
 * on `delay`, which Shoot compares with the game time and moves on after each bullet.
 */
#include "characters/Movement.h"

#include "engine/physics/RigidBody.h"
#include "packages/joystick/Joystick.h"

namespace {
/// How quickly the sticks turn what they turn (share of the remaining turn a second).
constexpr float kTurnRate = 15.0f;
/// The push a bullet leaves the muzzle with.
constexpr float kBulletForce = 1000.0f;

// Turns a missing body into an error that names the object's path, so callers can use the
// reference without a null check.
engine::RigidBody& RequireBody(const engine::SceneObject& object) {
    auto* body = object.GetComponent<engine::RigidBody>();
    if (!body)
        throw engine::MissingReferenceError("there is no RigidBody on '" + object.Path() + "'");
    return *body;
}
}  // namespace

void Movement::FixedUpdate() {
    engine::RigidBody& body = RequireBody(gameObject());
    body.SetVelocity(moveJoy->MoveInput() * speed);
    moveJoy->Turn(transform(), kTurnRate);
    rotateJoy->Turn(*Gun, kTurnRate);
    if (rotateJoy->IsHeld()) Shoot();
}

void Movement::Shoot() {
    const float now = engine::Time::time();
    // The comparison is strict: with a rate of 0.5, a shot at 10.0 sets `delay` to 10.5, and the
    // next shot needs a time above 10.5.
    if (!(now > delay)) return;
    engine::SceneObject& bullet =
        engine::Instantiate(bulletTemplate, bulletSpawn->position(), bulletSpawn->localRotation());
    RequireBody(bullet).AddForce(bulletSpawn->forward() * kBulletForce, engine::ForceMode::Force);
    delay = now + attck_rate;
}

void Movement::Describe(engine::TypeBuilder<Movement>& t) {
    t.Name("Movement");
    t.Field("speed", &Movement::speed);
    t.Field("moveJoy", &Movement::moveJoy);
    t.Field("rotateJoy", &Movement::rotateJoy);
    t.Field("Gun", &Movement::Gun);
    t.Field("bulletSpawn", &Movement::bulletSpawn);
    t.Field("bulletTemplate", &Movement::bulletTemplate);
    t.Field("attck_rate", &Movement::attck_rate);
    t.Field("delay", &Movement::delay);
    t.Operation("Shoot", &Movement::Shoot);
}
