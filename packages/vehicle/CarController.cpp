/*
 * Drives a car from four input fields. Each frame Update fills them from the player, the parked
 * state or not at all, then shows the result; each physics step FixedUpdate turns them into wheel
 * torques, brakes and steering and adds the stabilising forces. The two sides meet in the
 * component's fields: Drive leaves `speed` and `rpm` for Present, which itself works out `skid`
 * from the wheels. Awake has to run first, since the physics step uses the body it looks up.
 */
#include "packages/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/media/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "packages/joystick/Joystick.h"

namespace vehicle {

namespace {
constexpr float kMetresPerSecondToKmh = 3.6f;
/// Under this speed (km/h) the car counts as standing, for the gearbox's reverse.
constexpr float kStanding = 1.0f;
/// A pedal counts as pressed from here.
constexpr float kPressed = 0.1f;
/// Skid that the skid sound starts at.
constexpr float kAudibleSkid = 0.15f;
}  // namespace

// Drive and KeepUpright dereference this without a test, so the object needs a RigidBody.
void CarController::Awake() {
    body_ = GetComponent<engine::RigidBody>();
}

void CarController::Update() {
    ReadInput();
    Present();
}

void CarController::FixedUpdate() {
    Drive();
    KeepUpright();
}

void CarController::ReadInput() {
    // Leaves the inputs untouched, so a caller's values hold until it changes them.
    if (externalControl) return;
    if (!ReadsPlayerInput()) {
        throttle = 0.0f;
        brake = 0.0f;
        steer = 0.0f;
        handbrake = 1.0f;
        return;
    }
    float vertical = engine::Input::GetAxis("Vertical");
    float horizontal = engine::Input::GetAxis("Horizontal");
    if (joystick::Joystick* stick = joystick.Get(); stick && stick->IsHeld()) {
        vertical = stick->Vertical();
        horizontal = stick->Horizontal();
    }
    // Forward throttles; backward brakes, and the gearbox reverses once the car stands.
    throttle = std::clamp(vertical, 0.0f, 1.0f);
    // One axis feeds both pedals, so the player never presses both: −0.6 gives throttle 0 and
    // brake 0.6.
    brake = std::clamp(-vertical, 0.0f, 1.0f);
    steer = std::clamp(horizontal, -1.0f, 1.0f);
    handbrake = engine::Input::GetKey(engine::KeyCode::Space) ? 1.0f : 0.0f;
}

void CarController::Drive() {
    engine::RigidBody& body = *body_;
    const engine::Vector3 forward = transform().forward();
    // The projection on the heading gives the sign and leaves out sideways sliding: 10 m/s
    // straight back reads as −36 km/h.
    speed = glm::dot(body.velocity(), forward) * kMetresPerSecondToKmh;
    const float now = engine::Time::time();
    // Clamped again because an external caller may have written any value.
    const float pedalOn = std::clamp(throttle, 0.0f, 1.0f);
    const float pedalBack = std::clamp(brake, 0.0f, 1.0f);

    // Reverse in and out while standing.
    if (gear >= 1 && speed < kStanding && pedalBack > kPressed && pedalOn < kPressed) {
        // Pressing both pedals changes nothing, as each switch needs the other pedal released.
        // Recording the time also keeps the automatic gearbox from shifting right after first is
        // engaged.
        gear = -1;
        lastShift_ = now;
    } else if (gear == -1 && speed > -kStanding && pedalOn > kPressed && pedalBack < kPressed) {
        gear = 1;
        lastShift_ = now;
    }
    const bool reversing = gear == -1;
    // In reverse the pedals swap roles: brake 0.8 becomes 0.8 of drive, and the throttle slows the
    // car.
    const float drivePedal = reversing ? pedalBack : pedalOn;
    const float brakePedal = reversing ? pedalOn : pedalBack;

    // Engine speed from the driven wheels.
    float wheelRpm = 0.0f;
    int driven = 0;
    for (const WheelSlot& slot : wheels) {
        if (!slot.drive || !slot.wheel) continue;
        wheelRpm += slot.wheel->rpm;
        ++driven;
    }
    // Without driven wheels the sum stays 0 and the division is skipped.
    if (driven > 0) wheelRpm /= static_cast<float>(driven);
    const int gears = static_cast<int>(gearRatios.size());
    // An empty ratio list means a single forward gear with ratio 1.
    if (gears == 0) gear = reversing ? -1 : 1;
    auto ratioOf = [&](int g) {
        if (g == -1) return reverseRatio;
        // Out-of-range gears are held to the list, so gear 7 with five ratios uses the fifth, at
        // index 4.
        return gears == 0 ? 1.0f : gearRatios[static_cast<size_t>(std::clamp(g, 1, gears) - 1)];
    };
    const float shaftRpm = std::abs(wheelRpm) * ratioOf(gear) * finalDrive;

    // The automatic gearbox.
    if (!reversing && now - lastShift_ >= shiftTime) {
        // At most one gear changes per step. The ratios and thresholds have to leave a gap, or the
        // gearbox would hunt: with the defaults, shifting from first to second at 5800 rpm drops
        // the engine to 5800 × 2.1 / 3.4, about 3582, still above the 2600 that would shift back
        // down.
        if (shaftRpm > upshiftRpm && gear < gears) {
            ++gear;
            lastShift_ = now;
        } else if (shaftRpm < downshiftRpm && gear > 1) {
            --gear;
            lastShift_ = now;
        }
    }
    // Worked out again because the gear may just have changed.
    const float ratio = ratioOf(gear);
    const float engineRpm = std::abs(wheelRpm) * ratio * finalDrive;
    // Holding at idle gives a standing car torque to pull away with: by default 190 N m at 900
    // rpm, in first at full pedal, becomes 190 × 3.4 × 3.9, about 2519 N m, shared among the
    // driven wheels.
    rpm = std::clamp(engineRpm, idleRpm, maxRpm);

    // Drive torque, none at the rev limit or past the car's top speed either way.
    float torque = engineTorque.Evaluate(rpm) * drivePedal * ratio * finalDrive;
    if (engineRpm >= maxRpm || speed >= topSpeed || speed <= -reverseSpeed) torque = 0.0f;
    // The ratios carry no direction, so the sign is what drives the wheels backwards.
    if (reversing) torque = -torque;
    const float perWheel = driven > 0 ? torque / static_cast<float>(driven) : 0.0f;

    // Steering, less of it at speed.
    const float share = std::clamp(std::abs(speed) / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
    // With the defaults, 85 km/h is half of top speed and leaves 34 + (8 − 34) × 0.5 = 21 degrees.
    // The clamped share keeps the angle at 8 beyond top speed.
    const float steerRange = maxSteerAngle + (steerAngleAtTopSpeed - maxSteerAngle) * share;
    const float steerAngle = std::clamp(steer, -1.0f, 1.0f) * steerRange;

    const float hand = std::clamp(handbrake, 0.0f, 1.0f);
    for (WheelSlot& slot : wheels) {
        engine::Wheel& wheel = *slot.wheel;
        // Written in every step, zeros included, so that no torque or angle lingers from an
        // earlier one.
        wheel.driveTorque = slot.drive ? perWheel : 0.0f;
        // With both brakes full, the defaults give 2500 N m at a steering wheel and 7500 at the
        // others.
        wheel.brakeTorque = brakePedal * brakeTorque + (slot.steer ? 0.0f : hand * handbrakeTorque);
        wheel.steerAngle = slot.steer ? steerAngle : 0.0f;
    }
}

void CarController::KeepUpright() {
    engine::RigidBody& body = *body_;
    const engine::Vector3 up = transform().up();
    // Anti-roll bars across each pair of wheels.
    for (size_t i = 0; i + 1 < wheels.size(); i += 2) {
        // Slots are paired by position, so left and right of one axle must be neighbours in
        // `wheels`; an odd last slot gets no bar.
        engine::Wheel* left = wheels[i].wheel.Get();
        engine::Wheel* right = wheels[i + 1].wheel.Get();
        if (!left || !right) continue;
        const float difference = left->compression * left->suspensionTravel -
                                 right->compression * right->suspensionTravel;
        // Positive when the left side is compressed more: 0.08 m against 0.05 m gives 18000 × 0.03
        // = 540 N, up on the left and down on the right. A wheel off the ground gets no force.
        const float force = antiRoll * difference;
        if (left->isGrounded) body.AddForceAtPosition(up * force, left->worldPosition);
        if (right->isGrounded) body.AddForceAtPosition(-up * force, right->worldPosition);
    }
    // Downforce grows with the square of the speed.
    const float metresPerSecond = glm::length(body.velocity());
    // Acts along the car's own down, not the world's, and counts speed in any direction. At 20 m/s
    // the default gives 2.5 × 400 = 1000 N.
    body.AddForce(-up * (downforce * metresPerSecond * metresPerSecond));
}

void CarController::Present() {
    // Reset each frame because the loop only ever raises it.
    skid = 0.0f;
    for (WheelSlot& slot : wheels) {
        engine::Wheel* wheel = slot.wheel.Get();
        if (!wheel) continue;
        if (wheel->isGrounded) skid = std::max(skid, wheel->skid);
        if (engine::Transform* model = slot.model.Get()) {
            model->SetPosition(wheel->worldPosition);
            model->SetRotation(wheel->worldRotation);
        }
    }
    if (engine::AudioSource* sound = engineSound.Get()) {
        // The lower bound of 1 avoids dividing by zero when both limits are equal. At 3700 rpm the
        // defaults give a share of 0.5 and a pitch of 0.6 + 1.4 × 0.5 = 1.3.
        const float share = (rpm - idleRpm) / std::max(maxRpm - idleRpm, 1.0f);
        sound->pitch = idlePitch + (maxPitch - idlePitch) * std::clamp(share, 0.0f, 1.0f);
    }
    if (engine::AudioSource* sound = skidSound.Get()) {
        // The speed test keeps tyres that spin on a standing car silent.
        const bool audible = skid > kAudibleSkid && std::abs(speed) > kStanding;
        sound->volume = std::clamp(skid, 0.0f, 1.0f);
        // Started and stopped only when audibility changes; while it plays, the volume alone
        // follows the skid.
        if (audible && !sound->isPlaying()) {
            sound->Play();
        } else if (!audible && sound->isPlaying()) {
            sound->Stop();
        }
    }
}

void CarController::WheelSlot::Describe(engine::RecordBuilder<WheelSlot>& r) {
    r.Field("wheel", &WheelSlot::wheel);
    r.Field("model", &WheelSlot::model);
    r.Field("steer", &WheelSlot::steer);
    r.Field("drive", &WheelSlot::drive);
}

// Registers settings, inputs and read-back values alike. `body_` and `lastShift_` are left out;
// Awake and Drive set them at run time.
void CarController::Describe(engine::TypeBuilder<CarController>& t) {
    t.Name("CarController");
    t.Field("canControl", &CarController::canControl);
    t.Field("isDriverDefined", &CarController::isDriverDefined);
    t.Field("externalControl", &CarController::externalControl);
    t.Field("throttle", &CarController::throttle);
    t.Field("brake", &CarController::brake);
    t.Field("steer", &CarController::steer);
    t.Field("handbrake", &CarController::handbrake);
    t.Field("wheels", &CarController::wheels);
    t.Field("engineTorque", &CarController::engineTorque);
    t.Field("idleRpm", &CarController::idleRpm);
    t.Field("maxRpm", &CarController::maxRpm);
    t.Field("gearRatios", &CarController::gearRatios);
    t.Field("reverseRatio", &CarController::reverseRatio);
    t.Field("finalDrive", &CarController::finalDrive);
    t.Field("upshiftRpm", &CarController::upshiftRpm);
    t.Field("downshiftRpm", &CarController::downshiftRpm);
    t.Field("shiftTime", &CarController::shiftTime);
    t.Field("topSpeed", &CarController::topSpeed);
    t.Field("reverseSpeed", &CarController::reverseSpeed);
    t.Field("brakeTorque", &CarController::brakeTorque);
    t.Field("handbrakeTorque", &CarController::handbrakeTorque);
    t.Field("maxSteerAngle", &CarController::maxSteerAngle);
    t.Field("steerAngleAtTopSpeed", &CarController::steerAngleAtTopSpeed);
    t.Field("antiRoll", &CarController::antiRoll);
    t.Field("downforce", &CarController::downforce);
    t.Field("joystick", &CarController::joystick);
    t.Field("engineSound", &CarController::engineSound);
    t.Field("idlePitch", &CarController::idlePitch);
    t.Field("maxPitch", &CarController::maxPitch);
    t.Field("skidSound", &CarController::skidSound);
    t.Field("speed", &CarController::speed);
    t.Field("gear", &CarController::gear);
    t.Field("rpm", &CarController::rpm);
    t.Field("skid", &CarController::skid);
}

}  // namespace vehicle
