// Wheels and the centre of mass: a chassis on four wheels rests on its springs, drives, steers
// and reads back its wheels; wheels follow the collision matrix; vehicles come and go with their
// wheels and bodies.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// A 1000 kg box chassis whose wheel mounts sit 0.1 above its floor; springs of 25000 N/m.
const char* kCar = R"({"name": "Car", "objects": [
    {"name": "Ground", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0],
                                       "size": [400, 1, 400]}]},
    {"name": "Car", "position": [0, 0.9, 0], "components": [
        {"type": "RigidBody", "mass": 1000, "centerOfMass": [0, -0.2, 0]},
        {"type": "BoxCollider", "size": [1.8, 0.6, 4]}],
     "children": [
        {"name": "FL", "position": [-0.8, -0.2, 1.3], "components": [{"type": "Wheel", "spring": 25000}]},
        {"name": "FR", "position": [0.8, -0.2, 1.3], "components": [{"type": "Wheel", "spring": 25000}]},
        {"name": "RL", "position": [-0.8, -0.2, -1.3], "components": [{"type": "Wheel", "spring": 25000}]},
        {"name": "RR", "position": [0.8, -0.2, -1.3], "components": [{"type": "Wheel", "spring": 25000}]}]}]})";

class WheelTest : public testing_support::PhysicsTest {
  protected:
    Wheel& W(const std::string& name) { return *Object("Car/" + name).GetComponent<Wheel>(); }
    RigidBody& Body() { return *Object("Car").GetComponent<RigidBody>(); }
    void Drive(float torque, float steer) {
        for (const char* name : {"FL", "FR", "RL", "RR"}) {
            W(name).driveTorque = torque;
            if (name[0] == 'F') W(name).steerAngle = steer;
        }
    }
};

}  // namespace

TEST_F(WheelTest, AChassisRestsOnItsSpringsAndReadsBackItsWheels) {
    Load("Car", kCar);
    Frames(150);
    EXPECT_EQ(World().vehicleCount(), 1u);
    // Each spring carries a quarter of the weight: 1000 * 9.81 / 4 / 25000 = 0.098 m pressed in
    // of 0.25, so the mounts sit 0.25 - 0.098 + 0.35 over the ground.
    const float mountHeight = 0.25f - 1000.0f * 9.81f / 4.0f / 25000.0f + 0.35f;
    // Still settling after 2.5 s: within 2 cm on every architecture (arm64 sits 1.01 cm off).
    EXPECT_NEAR(Object("Car/FL").transform().position().y, mountHeight, 0.02f);
    for (const char* name : {"FL", "FR", "RL", "RR"}) {
        SCOPED_TRACE(name);
        const Wheel& wheel = W(name);
        EXPECT_TRUE(wheel.attached());
        EXPECT_TRUE(wheel.isGrounded);
        EXPECT_NEAR(wheel.compression, 0.098f / 0.25f, 0.03f);
        // The wheel's centre: its radius over the ground, straight below its mount.
        EXPECT_NEAR(wheel.worldPosition.y, 0.35f, 0.01f);
        EXPECT_NEAR(wheel.worldPosition.x,
                    Object(std::string("Car/") + name).transform().position().x, 1e-3f);
        EXPECT_NEAR(wheel.rpm, 0.0f, 1.0f);
    }
    // Resting on its wheels, the chassis's box stays clear of the ground.
    EXPECT_GT(Object("Car").transform().position().y - 0.3f, 0.1f);
}

TEST_F(WheelTest, DriveTorqueRollsItForwardAndPositiveSteerTurnsRight) {
    Load("Car", kCar);
    Frames(50);
    Drive(300.0f, 0.0f);
    Frames(100);  // two seconds
    const Vector3 straight = Object("Car").transform().position();
    const float speed = Body().velocity().z;
    // 4 * 300 / 0.35 N on 1000 kg for 2 s is about 6.9 m/s before rolling resistance.
    EXPECT_GT(speed, 5.5f);
    EXPECT_LT(speed, 7.0f);
    EXPECT_NEAR(straight.x, 0.0f, 0.05f);
    // Rolling on the ground: revolutions from the ground speed, the wheel turned about its axle.
    EXPECT_NEAR(W("RL").rpm, speed / 0.35f * 60.0f / 6.2831853f, 5.0f);

    Drive(300.0f, 20.0f);
    Frames(100);
    const Vector3 turned = Object("Car").transform().position();
    EXPECT_GT(turned.x - straight.x, 2.0f);  // to the right (+x)
    const Vector3 heading = Object("Car").transform().rotation() * Vector3(0, 0, 1);
    EXPECT_GT(heading.x, 0.3f);
    // The front wheels are drawn steered 20 degrees from the chassis's heading.
    const Vector3 wheelHeading = W("FL").worldRotation * Vector3(1, 0, 0);
    const Vector3 chassisRight = Object("Car").transform().rotation() * Vector3(1, 0, 0);
    EXPECT_NEAR(
        std::acos(std::clamp(glm::dot(wheelHeading, chassisRight), -1.0f, 1.0f)) * 57.29578f, 20.0f,
        0.5f);
    // No roll-over: the chassis stays upright.
    EXPECT_GT((Object("Car").transform().rotation() * Vector3(0, 1, 0)).y, 0.95f);
}

TEST_F(WheelTest, BrakesStopTheRollingAndGripLimitsWhatTheTyresHold) {
    Load("Car", kCar);
    Frames(50);
    Body().SetVelocity({0, 0, 10});
    for (const char* name : {"FL", "FR", "RL", "RR"})
        W(name).brakeTorque = 1500.0f;
    Frames(150);
    EXPECT_NEAR(Body().velocity().z, 0.0f, 0.05f);

    // Without side grip, a push across the car is not held: it slides on, skidding.
    for (const char* name : {"FL", "FR", "RL", "RR"})
        W(name).sideGrip = 0.0f;
    Body().SetVelocity({5, 0, 0});
    Frames(10);
    EXPECT_GT(Body().velocity().x, 4.5f);
    EXPECT_EQ(W("FL").skid, 1.0f);
    for (const char* name : {"FL", "FR", "RL", "RR"})
        W(name).sideGrip = 1.0f;
    Frames(100);
    EXPECT_NEAR(Body().velocity().x, 0.0f, 0.1f);
}

TEST_F(WheelTest, WheelsMeetOnlyWhatTheirLayerMeets) {
    runtime.reset();
    library.SetProjectSettings(R"({"layers": {"9": "Tyres", "13": "Glass"},
        "collisionMatrix": {"ignore": [["Tyres", "Glass"]]}})");
    runtime = std::make_unique<Runtime>(library);
    SetFrameTime(Runtime::kFixedDeltaTime);
    Load("Car", kCar);
    // The front wheels on the tyre layer; a glass pane and a trigger just under the rear wheels
    // too; the ground on the glass layer.
    Object("Car/FL").SetLayer(9);
    Object("Car/FR").SetLayer(9);
    Object("Ground").SetLayer(13);
    SceneObject& sensor = runtime->CreateObject("Sensor");
    sensor.transform().SetPosition({0, 0.3f, -1.3f});
    auto& box = sensor.AddComponent<BoxCollider>();
    box.SetSize({4, 0.1f, 1});
    box.SetIsTrigger(true);
    Frames(100);
    EXPECT_FALSE(W("FL").isGrounded);  // the front wheels reach through the glass ground
    EXPECT_TRUE(W("RL").isGrounded);   // the rear ones stand on it, not on the trigger
    EXPECT_NEAR(W("RL").worldPosition.y, 0.35f, 0.02f);
}

TEST_F(WheelTest, VehiclesComeAndGoWithTheirWheelsAndBodies) {
    Load("Car", kCar);
    Frames(5);
    EXPECT_EQ(World().vehicleCount(), 1u);
    Destroy(&Object("Car/FL"));
    Frames(5);
    EXPECT_EQ(World().vehicleCount(), 1u);  // three wheels left
    EXPECT_FALSE(Object("Car/FR").GetComponent<Wheel>() == nullptr);
    // A wheel taken off the car drives nothing; the body made kinematic carries no vehicle.
    Object("Car/FR").transform().SetParent(nullptr);
    Frames(2);
    EXPECT_FALSE(W("RL").attached() == false);
    EXPECT_FALSE(Object("FR").GetComponent<Wheel>()->attached());
    Body().SetIsKinematic(true);
    Frames(2);
    EXPECT_EQ(World().vehicleCount(), 0u);
    EXPECT_FALSE(W("RL").attached());
    Body().SetIsKinematic(false);
    Frames(2);
    EXPECT_EQ(World().vehicleCount(), 1u);
    Destroy(&Object("Car"));
    Frames(2);
    EXPECT_EQ(World().vehicleCount(), 0u);
}

TEST_F(WheelTest, TheCentreOfMassIsWhereForcesActAndWhatTheBodyTurnsAbout) {
    Load("Body", R"({"name": "Body", "objects": [
        {"name": "Plank", "position": [0, 10, 0], "components": [
            {"type": "RigidBody", "useGravity": false, "centerOfMass": [1, 0, 0]},
            {"type": "BoxCollider", "size": [4, 0.2, 0.2]}]}]})");
    auto& body = *Object("Plank").GetComponent<RigidBody>();
    EXPECT_EQ(body.centerOfMass(), Vector3(1, 0, 0));
    // A push at the centre of mass moves it without turning it.
    body.AddForceAtPosition({0, 5, 0}, {1, 10, 0}, ForceMode::Impulse);
    Frames(1);
    EXPECT_NEAR(glm::length(body.angularVelocity()), 0.0f, 1e-5f);
    // The same push at the object's origin turns it about the centre of mass, which keeps its
    // path while the origin swings round it.
    body.SetVelocity({0, 0, 0});
    body.AddForceAtPosition({0, 5, 0}, Object("Plank").transform().position(), ForceMode::Impulse);
    Frames(25);
    EXPECT_GT(std::abs(body.angularVelocity().z), 0.5f);
    const Transform& t = Object("Plank").transform();
    const Vector3 centre = t.position() + t.rotation() * Vector3(1, 0, 0);
    EXPECT_NEAR(centre.x, 1.0f, 1e-3f);
    EXPECT_GT(centre.y, 10.0f);
}
