#pragma once
/// The seat handling of a drivable vehicle, on the object that carries the vehicle's one
/// collider on the vehicle layers. A driver entry hands the camera and the drive controls from the
/// character to the vehicle and seats the character on the driver's seat; the exit hands them
/// back and leaves the character where the seat held it. A passenger is only seated.
///
/// While a driver sits, the character shows the generic action's animator state ("Driving") that
/// the entry names: the entry plays it on the action's animator directly, so that the action's
/// start and end events (which the ability listens to) do not fire; the exit puts the animator
/// back in its first state.

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace character {
class GenericAnimationAction;
class ShooterMeleeInput;
class ThirdPersonCamera;
class ThirdPersonController;
}  // namespace character
namespace vehicle {
class CarController;
class VehicleCamera;
}  // namespace vehicle

class CarControllerTarvex : public engine::Component {
  public:
    struct Variables {
        /// Where the character-side line to this vehicle ends.
        engine::Ref<engine::Transform> myHeadPos;
        /// Scene value; read by nothing.
        bool vehicleAactiveOnLoad = false;
        /// Receives the drive flags; the vehicle camera's target.
        engine::Ref<vehicle::CarController> vehicleController;
        /// Up on every driver entry, down on every exit; read by nothing.
        int seatCount = 0;
        /// The passenger seats, from index 0.
        std::vector<engine::Ref<engine::Transform>> carSeatsExceptDrivers;
        /// True from driver entry to driver exit; read by nothing.
        bool vehicleIsActive = false;
        bool isDriverDefined = false;
        engine::Ref<engine::Transform> carDriverFrontSeat;
        /// After a passenger entry, the index of the seat just taken.
        int passengerSeatCount = 0;

        static void Describe(engine::RecordBuilder<Variables>& r);
    };

    Variables variables;

    /// `x` true seats the character as driver, false takes it out (see the steps in the source).
    virtual void EnterOrExitCar(
        bool x, const engine::Ref<character::ThirdPersonController>& playerWhoWantsToEnter,
        const engine::Ref<character::ShooterMeleeInput>& vShooterMelee,
        const engine::Ref<character::GenericAnimationAction>& genericAnimation,
        const engine::Ref<character::ThirdPersonCamera>& vThirdPerson,
        const engine::Ref<vehicle::VehicleCamera>& vehicleCamera);
    /// `x` true seats the placement on the next passenger seat, false takes it off. An entry past
    /// the last seat seats nobody: it logs an error and leaves the counter as it was.
    virtual void EnterOrExitCarAsPassenger(
        bool x, const engine::Ref<engine::Transform>& playerWhoWantsToEnter);

    /// What `tarvex check` (and a run's check of its scene) reports about the vehicles of a
    /// scene, once for the scene (from its first CarControllerTarvex): every collider on the
    /// "Vehicle" layer must sit on an object with a CarControllerTarvex, and the player's camera
    /// (the game manager's `camerax`) must carry a VehicleCamera.
    static std::vector<std::string> CheckScene(
        const CarControllerTarvex& self, const std::vector<engine::SceneObject*>& sceneObjects);

    static void Describe(engine::TypeBuilder<CarControllerTarvex>& t);

  private:
    /// Puts `placement` under `seat`, keeping its world placement, then at the seat's origin.
    static void Seat(engine::Transform& placement, engine::Transform& seat);
};
