// The vehicle side of entering and leaving: what a driver's entry and exit hand over and in what
// state they leave the character, and the passenger seats' counter.

#include <gtest/gtest.h>

#include "engine/media/Animator.h"
#include "packages/character/GenericAnimationAction.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/vehicle/VehicleCamera.h"
#include "tests/vehicles/VehiclesFixture.h"
#include "vehicles/CarControllerTarvex.h"

using namespace vehicles_testing;
using engine::Vector3;

namespace {

// A character made of the package's parts, and the player's camera with both cameras.
const char* kCharacter = R"([
    {"name": "Camera", "position": [0, 2, -8], "components": [
        {"type": "Camera"}, {"type": "ThirdPersonCamera", "target": {"ref": "Hero", "component": "Transform"}},
        {"type": "VehicleCamera", "enabled": false}]},
    {"name": "Hero", "position": [-3, 0, 1], "rotation": [0, 30, 0], "components": [
        {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
        {"type": "ShooterMeleeInput"},
        {"type": "ThirdPersonController"},
        {"type": "GenericAnimationAction", "enabled": false, "animator": {"ref": "Hero", "component": "Animator"},
         "animationClip": "VaruzurX"},
        {"type": "Animator", "states": [{"name": "Idle", "length": 1, "loop": true},
                                         {"name": "Driving", "length": 1, "loop": true},
                                         {"name": "VaruzurX", "length": 1.5}]}]}])";

class SeatTest : public VehiclesTest {
  protected:
    void SetUp() override {
        VehiclesTest::SetUp();
        LoadCar({0, 0, 0}, engine::Json::parse(kCharacter));
        Seconds(1.0f);  // the car settled, the character on the ground
        hero_ = &Object("Hero");
    }
    CarControllerTarvex& Seats() { return Get<CarControllerTarvex>("Car"); }
    void Driver(bool enter) {
        Seats().EnterOrExitCar(enter, hero_->GetComponent<character::ThirdPersonController>(),
                               hero_->GetComponent<character::ShooterMeleeInput>(),
                               hero_->GetComponent<character::GenericAnimationAction>(),
                               &Get<character::ThirdPersonCamera>("Camera"),
                               &Get<vehicle::VehicleCamera>("Camera"));
    }
    /// The character, wherever it sits.
    engine::Transform& Hero() { return hero_->transform(); }
    template <class T>
    T& Of() {
        return *hero_->GetComponent<T>();
    }
    engine::SceneObject* hero_ = nullptr;
};

}  // namespace

TEST_F(SeatTest, ADriverIsSeatedGivenTheCarAndTheChaseCameraAndLeftWhereTheSeatHeldIt) {
    const engine::Quaternion turned = Hero().rotation();
    Driver(true);
    auto& controller = Of<character::ThirdPersonController>();
    auto& action = Of<character::GenericAnimationAction>();
    auto& chase = Get<vehicle::VehicleCamera>("Camera");
    const CarControllerTarvex::Variables& v = Seats().variables;
    // On the driver's seat at its origin, turned as it stood.
    EXPECT_EQ(Hero().parent(), v.carDriverFrontSeat.Get());
    EXPECT_EQ(Hero().localPosition(), Vector3(0, 0, 0));
    EXPECT_LT(glm::length(Hero().rotation() * Vector3(0, 0, 1) - turned * Vector3(0, 0, 1)), 1e-4f);
    EXPECT_FALSE(controller.gravityAndCollisionEnabled());
    EXPECT_TRUE(Of<character::ShooterMeleeInput>().lockAllInput);
    EXPECT_FALSE(Get<character::ThirdPersonCamera>("Camera").enabled());
    EXPECT_TRUE(action.enabled());
    EXPECT_EQ(action.animationClip, "Driving");
    EXPECT_FLOAT_EQ(action.animationEnd, 0.2f);
    EXPECT_EQ(Of<engine::Animator>().currentState(), "Driving");  // it looks seated
    EXPECT_FALSE(action.isPlaying);  // and the ability's events stayed silent
    EXPECT_TRUE(chase.enabled());
    EXPECT_EQ(chase.target.Get(), &Car());
    EXPECT_EQ(chase.pivot.Get(), &Object("Car"));
    EXPECT_TRUE(v.vehicleIsActive && v.isDriverDefined);
    EXPECT_TRUE(Car().canControl && Car().isDriverDefined);
    EXPECT_EQ(v.seatCount, 1);

    // Driven away, the character goes with its seat.
    Car().externalControl = true;
    Car().throttle = 1.0f;
    Car().handbrake = 0.0f;
    Seconds(2.0f);
    const engine::Transform& seat = *v.carDriverFrontSeat;
    EXPECT_GT(seat.position().z, 5.0f);
    EXPECT_LT(glm::length(Hero().position() - seat.position()), 1e-4f);
    Car().throttle = 0.0f;
    Car().brake = 1.0f;
    Seconds(3.0f);
    Car().brake = 0.0f;

    const Vector3 seatAt = seat.position();
    const engine::Quaternion seatTurn = Hero().rotation();
    Driver(false);
    EXPECT_EQ(Hero().parent(), nullptr);
    EXPECT_LT(glm::length(Hero().position() - seatAt), 1e-4f);
    EXPECT_LT(glm::length(Hero().rotation() * Vector3(0, 0, 1) - seatTurn * Vector3(0, 0, 1)),
              1e-4f);
    EXPECT_TRUE(controller.gravityAndCollisionEnabled());
    EXPECT_FALSE(Of<character::ShooterMeleeInput>().lockAllInput);
    EXPECT_TRUE(Get<character::ThirdPersonCamera>("Camera").enabled());
    EXPECT_FALSE(action.enabled());
    EXPECT_EQ(action.animationClip, "VaruzurX");
    EXPECT_FLOAT_EQ(action.animationEnd, 0.9f);
    EXPECT_EQ(Of<engine::Animator>().currentState(), "Idle");
    EXPECT_FALSE(chase.enabled());
    EXPECT_FALSE(chase.target);
    EXPECT_FALSE(chase.pivot);
    EXPECT_FALSE(v.vehicleIsActive || v.isDriverDefined);
    EXPECT_FALSE(Car().canControl || Car().isDriverDefined);
    EXPECT_EQ(v.seatCount, 0);

    // Standing where the seat was, beside the door: it touches nothing of the car and falls to
    // the ground.
    const float seatHeight = Hero().position().y;
    Seconds(1.0f);
    EXPECT_LT(Hero().position().y, seatHeight - 0.05f);
    EXPECT_NEAR(Hero().position().y, 0.0f, 0.05f);
    EXPECT_LT(glm::length(Hero().position() - Vector3(seatAt.x, 0.0f, seatAt.z)), 0.05f);
}

TEST_F(SeatTest, PassengersTakeTheSeatAfterTheCounterAndNeverOneBeyondTheLast) {
    auto& seats = Seats();
    engine::Ref<engine::Transform> hero = &Hero();
    const auto& list = seats.variables.carSeatsExceptDrivers;
    ASSERT_EQ(list.size(), 3u);
    // From 0 the first passenger takes seat 1, then 2; one leaving gives seat 2 back.
    seats.EnterOrExitCarAsPassenger(true, hero);
    EXPECT_EQ(seats.variables.passengerSeatCount, 1);
    EXPECT_EQ(Hero().parent(), list[1].Get());
    EXPECT_EQ(Hero().localPosition(), Vector3(0, 0, 0));
    seats.EnterOrExitCarAsPassenger(true, hero);
    EXPECT_EQ(Hero().parent(), list[2].Get());
    seats.EnterOrExitCarAsPassenger(false, hero);
    EXPECT_EQ(seats.variables.passengerSeatCount, 1);
    EXPECT_EQ(Hero().parent(), nullptr);
    EXPECT_LT(glm::length(Hero().position() - list[2]->position()), 1e-4f);
    seats.EnterOrExitCarAsPassenger(true, hero);
    EXPECT_EQ(Hero().parent(), list[2].Get());
    // Past the last seat: nobody is seated, the counter stays, the log says why.
    seats.EnterOrExitCarAsPassenger(false, hero);
    seats.EnterOrExitCarAsPassenger(true, hero);
    seats.EnterOrExitCarAsPassenger(false, hero);
    seats.variables.passengerSeatCount = 2;
    seats.EnterOrExitCarAsPassenger(true, hero);
    EXPECT_EQ(seats.variables.passengerSeatCount, 2);
    EXPECT_EQ(Hero().parent(), nullptr);
    EXPECT_NE(AllLog().find("no passenger seat 3"), std::string::npos) << AllLog();
    // From −1 the first passenger takes seat 0.
    seats.variables.passengerSeatCount = -1;
    seats.EnterOrExitCarAsPassenger(true, hero);
    EXPECT_EQ(Hero().parent(), list[0].Get());
}
