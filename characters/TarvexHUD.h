#pragma once
/// The HUD record: the on-screen elements for the item at the centre of the screen and the
/// vehicle prompt. Vehicles' character side writes them every late frame.

#include "engine/Engine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class TarvexHUD : public engine::Component {
  public:
    struct CarHud {
        /// The prompt to enter the vehicle in reach.
        engine::Ref<engine::SceneObject> carText;

        static void Describe(engine::RecordBuilder<CarHud>& r);
    };

    /// Icon, name and description of the item at the centre of the screen.
    engine::Ref<engine::Image> weaponIcon;
    engine::Ref<engine::Text> nameWeapon;
    engine::Ref<engine::Text> description;
    /// The pick-up prompt, placed on screen over the item.
    engine::Ref<engine::SceneObject> actionText;
    /// While an item is at the centre of the screen and its prompt shows.
    bool iAmOnCamera = false;
    CarHud carHud;

    static void Describe(engine::TypeBuilder<TarvexHUD>& t);
};
