#pragma once
// Vehicle test helpers: the game's types and scenes, a car from the match's template on the
// match's ground, and the car's figures.

#include <string>

#include "engine/physics/RigidBody.h"
#include "packages/vehicle/CarController.h"
#include "tests/characters/CharactersFixture.h"

namespace vehicles_testing {

class VehiclesTest : public characters_testing::CharactersTest {
  protected:
    void SetUp() override {
        CharactersTest::SetUp();
        SetFrameTime(engine::Runtime::kFixedDeltaTime);  // one physics step a frame
    }

    /// The match's ground (1200 units across, its top at y = 0), the stick the car template
    /// names, and the template's car at `carPosition`, heading +z; `extra` objects beside them.
    void LoadCar(const engine::Vector3& carPosition = {0, 0, 0},
                 engine::Json extra = engine::Json::array()) {
        engine::Json objects = engine::Json::parse(R"([
            {"name": "Ground", "scale": [120, 1, 120],
             "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [10, 1, 10]}]},
            {"name": "Canvas", "children": [{"name": "MoveJoystick",
                                             "components": [{"type": "Joystick"}]}]}])");
        objects.push_back({{"template", "Car"},
                           {"name", "Car"},
                           {"position", {carPosition.x, carPosition.y, carPosition.z}}});
        for (auto& o : extra)
            objects.push_back(o);
        LoadObjects(objects);
    }

    vehicle::CarController& Car() { return Get<vehicle::CarController>("Car"); }
    engine::Transform& CarPlacement() { return Object("Car").transform(); }
    /// Takes the inputs over, as a script or an AI would.
    void Pedals(float throttle, float brake, float steer, float handbrake = 0.0f) {
        vehicle::CarController& car = Car();
        car.externalControl = true;
        car.throttle = throttle;
        car.brake = brake;
        car.steer = steer;
        car.handbrake = handbrake;
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
    /// How far the car's up axis is from the world's (1 upright, 0 on its side).
    float Uprightness() { return CarPlacement().up().y; }
};

}  // namespace vehicles_testing
