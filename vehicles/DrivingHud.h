#pragma once
/// The HUD while driving, beside the vehicle prompts of TarvexHUD: a speed label of its own
/// (the car's speed, "NN km/h") and the leave button (a KeyButton for V), both shown only while
/// the character sits in a vehicle, and the car's on-screen stick. The match's start-up names the
/// character's TarvexCarManagement.

#include "engine/Engine.h"

namespace engine {
class Text;
}
class TarvexCarManagementBase;

class DrivingHud : public engine::Component {
  public:
    /// Whose vehicle is shown.
    engine::Ref<TarvexCarManagementBase> carManagement;
    engine::Ref<engine::Text> speedLabel;
    engine::Ref<engine::SceneObject> leaveButton;

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<DrivingHud>& t);
};
