// The car of the match's template drives believably on the match's ground: figures from
// scripted drives (acceleration, top speed, turning circle, braking, reverse, no roll-over, the
// parked car on a slope) and the rule that decides who sets its inputs.

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/Wheel.h"
#include "engine/scene/SceneLoader.h"
#include "packages/joystick/Joystick.h"
#include "tests/vehicles/VehiclesFixture.h"

using namespace vehicles_testing;
using engine::Vector3;

namespace {
constexpr float kCarLength = 4.2f;
}

TEST_F(VehiclesTest, FullThrottleReachesAHundredInFiveToTenSecondsAndHoldsTopSpeed) {
    LoadCar({0, 0, -550});  // a clear run of a kilometre ahead
    Seconds(1.0f);          // settled on its springs
    EXPECT_NEAR(Car().speed, 0.0f, 0.2f);
    Pedals(1, 0, 0);
    float toHundred = -1.0f;
    float fastest = 0.0f;
    for (int step = 1; step <= 20 * 50; ++step) {
        Frames(1);
        if (toHundred < 0.0f && Car().speed >= 100.0f) toHundred = static_cast<float>(step) * 0.02f;
        fastest = std::max(fastest, Car().speed);
    }
    EXPECT_GE(toHundred, 5.0f);
    EXPECT_LE(toHundred, 10.0f);
    // Top speed held: there after 20 s, and never far past it.
    EXPECT_NEAR(Car().speed, Car().topSpeed, 2.0f);
    EXPECT_LT(fastest, Car().topSpeed + 2.0f);
    EXPECT_GE(Car().gear, 4);
    // Straight on: it keeps to its line within a few degrees, and stays on its wheels.
    const Vector3 at = CarPlacement().position();
    EXPECT_LT(std::abs(at.x) / (at.z + 550.0f), 0.05f);
    EXPECT_GT(Uprightness(), 0.99f);
}

TEST_F(VehiclesTest, AtLowSpeedFullSteerTurnsInAFewCarLengthsAndNeverRollsOver) {
    LoadCar();
    Seconds(1.0f);
    // Creep at about 15 km/h, then full lock for long enough to go round.
    Pedals(0.3f, 0, 0);
    while (Car().speed < 15.0f)
        Frames(1);
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        Pedals(0, 0, steer);
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (int step = 0; step < 8 * 50; ++step) {
            Pedals(Car().speed < 15.0f ? 0.25f : 0.0f, 0, steer);
            Frames(1);
            const Vector3 p = CarPlacement().position();
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            ASSERT_GT(Uprightness(), 0.9f);
        }
        const float diameter = std::max(maxX - minX, maxZ - minZ);
        EXPECT_GT(diameter, 1.5f * kCarLength);
        EXPECT_LT(diameter, 4.0f * kCarLength);
    }

    // At speed, full lock: it slides or turns wide but stays on its wheels.
    Pedals(1, 0, 0);
    while (Car().speed < 90.0f)
        Frames(1);
    Pedals(0.5f, 0, 1);
    for (int step = 0; step < 4 * 50; ++step) {
        Frames(1);
        ASSERT_GT(Uprightness(), 0.8f) << "after " << step * 0.02f << " s";
    }
}

TEST_F(VehiclesTest, BrakesStopItAndHeldAtRestItReversesUpToItsReverseSpeed) {
    LoadCar({0, 0, -550});
    Seconds(1.0f);
    Pedals(1, 0, 0);
    while (Car().speed < 100.0f)
        Frames(1);
    const float from = CarPlacement().position().z;
    Pedals(0, 1, 0);
    int steps = 0;
    while (Car().speed > 0.5f && steps < 20 * 50) {
        Frames(1);
        ++steps;
    }
    // From 100 km/h in about four seconds, within about fifty metres.
    EXPECT_LT(steps * 0.02f, 5.0f);
    EXPECT_LT(CarPlacement().position().z - from, 60.0f);
    EXPECT_GT(CarPlacement().position().z - from, 20.0f);

    // The brake still held once it stands: reverse, no faster than the reverse speed.
    Seconds(8.0f);
    EXPECT_EQ(Car().gear, -1);
    EXPECT_LT(Car().speed, -0.8f * Car().reverseSpeed);
    EXPECT_GT(Car().speed, -Car().reverseSpeed - 2.0f);
    // The throttle brakes it and, once it stands, drives forward again in first.
    Pedals(1, 0, 0);
    Seconds(4.0f);
    EXPECT_GE(Car().gear, 1);
    EXPECT_GT(Car().speed, 5.0f);
}

TEST_F(VehiclesTest, AParkedCarHoldsOnASlopeThatARollingOneRunsDown) {
    // A 12-degree ramp rising towards +z; the car stands on it heading up.
    LoadCar({0, 1.0f, 15.0f}, engine::Json::parse(R"([
        {"name": "Ramp", "position": [0, 0, 15], "rotation": [-12, 0, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 60]}]}])"));
    CarPlacement().SetRotation(engine::Euler(-12, 0, 0));
    Seconds(4.0f);  // landed and settled on its springs
    ASSERT_TRUE(Get<engine::Wheel>("Car/WheelRL").isGrounded);
    // Nobody drives: throttle, brake and steer at zero and the handbrake full.
    EXPECT_EQ(Car().handbrake, 1.0f);
    const Vector3 parked = CarPlacement().position();
    Seconds(5.0f);
    EXPECT_LT(glm::length(CarPlacement().position() - parked), 0.05f);
    // Let go, it rolls back down.
    Pedals(0, 0, 0, 0);
    Seconds(3.0f);
    EXPECT_LT(CarPlacement().position().z, parked.z - 2.0f);
}

TEST_F(VehiclesTest, ThePlayerDrivesOnlyWhileBothFlagsAreSetAndNoCallerHasTheInputs) {
    LoadCar();
    struct Case {
        bool canControl, isDriverDefined, externalControl;
        float vertical, horizontal;
        bool space;
        float throttle, brake, steer, handbrake;
    };
    const Case cases[] = {
        // The player's input: forward throttles, backward brakes, Space is the handbrake.
        {true, true, false, 0.8f, -0.5f, false, 0.8f, 0.0f, -0.5f, 0.0f},
        {true, true, false, -1.0f, 1.0f, true, 0.0f, 1.0f, 1.0f, 1.0f},
        // One flag alone, or none: parked.
        {true, false, false, 1.0f, 1.0f, false, 0.0f, 0.0f, 0.0f, 1.0f},
        {false, true, false, 1.0f, 1.0f, false, 0.0f, 0.0f, 0.0f, 1.0f},
        // A caller's values stand (here the ones it set: 0.3, 0.2, 0.1, 0.4).
        {true, true, true, 1.0f, -1.0f, true, 0.3f, 0.2f, 0.1f, 0.4f},
        {false, false, true, 1.0f, -1.0f, true, 0.3f, 0.2f, 0.1f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canControl << c.isDriverDefined << c.externalControl
                                        << " vertical " << c.vertical);
        vehicle::CarController& car = Car();
        car.canControl = c.canControl;
        car.isDriverDefined = c.isDriverDefined;
        car.externalControl = c.externalControl;
        car.throttle = 0.3f, car.brake = 0.2f, car.steer = 0.1f, car.handbrake = 0.4f;
        runtime->input().SetAxis("Vertical", c.vertical);
        runtime->input().SetAxis("Horizontal", c.horizontal);
        runtime->input().SetKey(engine::KeyCode::Space, c.space);
        Frames(1);
        EXPECT_FLOAT_EQ(car.throttle, c.throttle);
        EXPECT_FLOAT_EQ(car.brake, c.brake);
        EXPECT_FLOAT_EQ(car.steer, c.steer);
        EXPECT_FLOAT_EQ(car.handbrake, c.handbrake);
    }
    // On a touch screen the car's own stick takes the place of both axes while held.
    vehicle::CarController& car = Car();
    car.externalControl = false;
    car.canControl = car.isDriverDefined = true;
    Get<joystick::Joystick>("Canvas/MoveJoystick").SetInput({0.6f, -0.4f}, true);
    Frames(1);
    EXPECT_FLOAT_EQ(car.throttle, 0.0f);
    EXPECT_FLOAT_EQ(car.brake, 0.4f);
    EXPECT_FLOAT_EQ(car.steer, 0.6f);
}

TEST_F(VehiclesTest, TheDrawnWheelsFollowTheirWheelsTurningAndSteering) {
    LoadCar();
    Seconds(1.0f);
    Pedals(0.5f, 0, 0.5f);
    Seconds(1.0f);
    for (const char* name : {"FL", "FR", "RL", "RR"}) {
        SCOPED_TRACE(name);
        const auto& wheel = Get<engine::Wheel>(std::string("Car/Wheel") + name);
        const engine::Transform& model =
            Object(std::string("Car/Wheel") + name + "Model").transform();
        EXPECT_LT(glm::length(model.position() - wheel.worldPosition), 1e-4f);
        EXPECT_LT(glm::length(model.rotation() * Vector3(1, 0, 0) -
                              wheel.worldRotation * Vector3(1, 0, 0)),
                  1e-4f);
        EXPECT_GT(wheel.rpm, 10.0f);
    }
    // The front wheels' axles turn with the steering (right: the axle's outer end swings back),
    // the rear ones stay square to the car.
    const Vector3 forward = CarPlacement().forward();
    const Vector3 front = Object("Car/WheelFLModel").transform().rotation() * Vector3(1, 0, 0);
    const Vector3 rear = Object("Car/WheelRLModel").transform().rotation() * Vector3(1, 0, 0);
    EXPECT_LT(glm::dot(front, forward), -0.2f);
    EXPECT_NEAR(glm::dot(rear, forward), 0.0f, 0.02f);
}

TEST_F(VehiclesTest, CheckReportsVehicleCollidersWithoutSeatsAndACameraWithoutTheChase) {
    // The match as shipped has neither problem.
    for (const auto& p : engine::SceneLoader::Check(library, "mobileXXX", false))
        ADD_FAILURE() << p.ToString();
    library.AddScene("Broken", R"({"name": "Broken", "objects": [
        {"name": "Cam", "components": [{"type": "Camera"}]},
        {"name": "Manager", "components": [{"type": "TarvexGameManager",
            "localPlayer": {"camerax": {"ref": "Cam", "component": "Camera"}}}]},
        {"name": "Crate", "layer": "Vehicle", "components": [{"type": "BoxCollider"}]},
        {"template": "Car", "name": "Car"},
        {"name": "Canvas", "children": [{"name": "MoveJoystick", "components": [{"type": "Joystick"}]}]}]})");
    std::vector<std::string> messages;
    for (const auto& p : engine::SceneLoader::Check(library, "Broken", false))
        messages.push_back(p.message);
    EXPECT_THAT(messages,
                testing::UnorderedElementsAre(
                    "Crate: a collider on the vehicle layer without CarControllerTarvex",
                    "Cam: the player's camera has no VehicleCamera (vehicles cannot be entered)"));
}
