/*
 * Finds the driven car by following the character's management component to its last ray hit, then
 * to the seat component on that collider and the car controller it names. A break at any link
 * leaves `car` null, which hides both the label and the button.
 */
#include "vehicles/DrivingHud.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "packages/vehicle/CarController.h"
#include "vehicles/CarControllerTarvex.h"
#include "vehicles/TarvexCarManagementBase.h"

void DrivingHud::LateUpdate() {
    TarvexCarManagementBase* management = carManagement.Get();
    vehicle::CarController* car = nullptr;
    // `hit` still names the entered vehicle because the management casts no rays while imInsideCar
    // is set.
    if (management && management->imInsideCar && management->hit.collider) {
        if (auto* seats = management->hit.collider->GetComponent<CarControllerTarvex>())
            car = seats->variables.vehicleController.Get();
    }
    const bool driving = car != nullptr;
    // SetActive is called only when the state differs, not every frame.
    if (engine::SceneObject* button = leaveButton.Get(); button && button->activeSelf() != driving)
        button->SetActive(driving);
    if (engine::Text* label = speedLabel.Get()) {
        if (label->gameObject().activeSelf() != driving) label->gameObject().SetActive(driving);
        // The sign is dropped before rounding, so a speed of -12.6 shows as "13 km/h".
        if (driving) label->SetText(fmt::format("{} km/h", std::lround(std::abs(car->speed))));
    }
}

void DrivingHud::Describe(engine::TypeBuilder<DrivingHud>& t) {
    t.Name("DrivingHud");
    t.Field("carManagement", &DrivingHud::carManagement);
    t.Field("speedLabel", &DrivingHud::speedLabel);
    t.Field("leaveButton", &DrivingHud::leaveButton);
}
