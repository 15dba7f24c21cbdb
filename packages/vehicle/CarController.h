#pragma once
/// The car controller of the vehicle package, on the car's body (the object with its
/// RigidBody; the car's Wheels below it). It turns four inputs into the wheels' torques and
/// steering through an engine, an automatic gearbox and brakes, and keeps the car on its wheels
/// with anti-roll bars and downforce.
///
/// Who sets the inputs: while `canControl` and `isDriverDefined` are both set and
/// `externalControl` is off, the player's drive input every frame ("Vertical" forward throttles,
/// backward brakes and, once the car stands, reverses; "Horizontal" steers, less at speed; Space
/// is the handbrake; the car's own on-screen `joystick` takes the place of both axes while held).
/// With `externalControl` on, a caller sets them. Otherwise throttle, brake and steer are zero
/// and the handbrake full: a parked car stays where it is.
///
/// The rule that turns them into torque, every physics step:
///  - engine rpm = the driven wheels' mean rpm × the gear's ratio × `finalDrive`, held within
///    `idleRpm` .. `maxRpm`; drive torque at each driven wheel = `engineTorque`(rpm) × the
///    pedal × ratio × `finalDrive` / the number of driven wheels, none at or past `maxRpm`,
///    `topSpeed` or (in reverse) `reverseSpeed`;
///  - the gearbox shifts up past `upshiftRpm` and down below `downshiftRpm`, not within
///    `shiftTime` of the last shift; standing (under 1 km/h) with the brake held and no throttle
///    it puts in reverse, where the brake pedal drives backwards and the throttle brakes, and the
///    throttle in the same way puts it back in first;
///  - brake torque = the brake pedal × `brakeTorque` at every wheel, plus the handbrake ×
///    `handbrakeTorque` at the wheels that do not steer;
///  - steer angle of the steering wheels = steer × `maxSteerAngle`, falling linearly to
///    `steerAngleAtTopSpeed` at `topSpeed`;
///  - anti-roll: for each pair of wheels in `wheels` (0 and 1, 2 and 3, ...), a force of
///    `antiRoll` × the difference of their suspension compressions (metres) pushes the more
///    compressed side up and the other down; downforce: `downforce` × speed² (m/s) down the car.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Curve.h"

namespace engine {
class AudioSource;
class RigidBody;
class Wheel;
}  // namespace engine
namespace joystick {
class Joystick;
}

namespace vehicle {

class CarController : public engine::Component {
  public:
    /// One wheel of the car: its physics wheel, the object drawn for it (moved to the wheel's
    /// world pose every frame), and whether it steers and is driven.
    struct WheelSlot {
        engine::Ref<engine::Wheel> wheel;
        engine::Ref<engine::Transform> model;
        bool steer = false;
        bool drive = false;

        static void Describe(engine::RecordBuilder<WheelSlot>& r);
    };

    // ---- who drives ----
    /// Set by the seat handling while a driver sits in the car.
    bool canControl = false;
    bool isDriverDefined = false;
    /// A caller sets the four inputs itself (an AI, a test, a cutscene).
    bool externalControl = false;

    // ---- inputs ----
    /// 0..1.
    float throttle = 0.0f;
    float brake = 0.0f;
    /// −1 (full left) .. 1 (full right).
    float steer = 0.0f;
    /// 0..1.
    float handbrake = 1.0f;

    // ---- the car ----
    std::vector<WheelSlot> wheels;
    /// Engine torque (N m) over engine rpm.
    engine::Curve engineTorque{{{900.0f, 190.0f, 0.0f, 0.0f},
                                {4000.0f, 250.0f, 0.0f, 0.0f},
                                {6500.0f, 210.0f, 0.0f, 0.0f}}};
    float idleRpm = 900.0f;
    float maxRpm = 6500.0f;
    /// Forward gears, first to last.
    std::vector<float> gearRatios{3.4f, 2.1f, 1.45f, 1.1f, 0.87f};
    float reverseRatio = 3.2f;
    float finalDrive = 3.9f;
    float upshiftRpm = 5800.0f;
    float downshiftRpm = 2600.0f;
    /// Seconds between shifts, at least.
    float shiftTime = 0.4f;
    /// km/h.
    float topSpeed = 170.0f;
    float reverseSpeed = 30.0f;
    /// N m at each wheel at full brake; at the non-steering wheels at full handbrake.
    float brakeTorque = 2500.0f;
    float handbrakeTorque = 5000.0f;
    /// Degrees at standstill and at top speed.
    float maxSteerAngle = 34.0f;
    float steerAngleAtTopSpeed = 8.0f;
    /// N per metre of difference in compression across an axle.
    float antiRoll = 18000.0f;
    /// N per (m/s)².
    float downforce = 2.5f;
    /// The car's own on-screen stick (shown while driving).
    engine::Ref<joystick::Joystick> joystick;
    /// Looping engine sound whose pitch follows rpm from `idlePitch` to `maxPitch`, and the
    /// skid sound, heard while a tyre slides.
    engine::Ref<engine::AudioSource> engineSound;
    float idlePitch = 0.6f;
    float maxPitch = 2.0f;
    engine::Ref<engine::AudioSource> skidSound;

    // ---- read back ----
    /// km/h along the car's heading, negative backwards.
    float speed = 0.0f;
    /// −1 reverse, 1.. forward gears.
    int gear = 1;
    float rpm = 900.0f;
    /// The largest skid of the wheels on the ground, 0..1.
    float skid = 0.0f;

    /// Whether the player's drive input sets the inputs now.
    bool ReadsPlayerInput() const { return canControl && isDriverDefined && !externalControl; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeBuilder<CarController>& t);

  private:
    /// This frame's inputs from the player, or the parked state.
    void ReadInput();
    /// The gearbox, then torques and steering into the wheels.
    void Drive();
    void KeepUpright();
    /// The drawn wheels to their wheels' poses, the sounds to the engine and tyres.
    void Present();

    engine::Ref<engine::RigidBody> body_;
    float lastShift_ = -1e9f;
};

}  // namespace vehicle
