#pragma once
/// The character side of vehicles, with the local player's character: while on foot, once per
/// frame after all per-frame work, it shows the item prompt for the item at the centre of the
/// screen, draws a line from the anchor `uiParent` to each vehicle within `sphercastRadius` of
/// it, shows the car prompt while the centre of the screen points at a vehicle, and enters that
/// vehicle on F; inside, V leaves it. The vehicle's own CarControllerTarvex does the entering
/// and leaving.
///
/// Beyond the steps in the source: vehicles found beyond the number of lines get no line (F
/// still works through the ray); a vehicle collider without a CarControllerTarvex on its object,
/// or a camera without a VehicleCamera, is a scene error, logged once, and entering does nothing
/// then (`tarvex check` reports both for a scene).

#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/Ray.h"

namespace engine {
class Camera;
class CanvasGroup;
class Collider;
class Image;
class LineRenderer;
}  // namespace engine
namespace character {
class DrawHideWeapons;
class GenericAnimationAction;
class ItemCollection;
class ItemListData;
class ShooterMeleeInput;
class ThirdPersonCamera;
class ThirdPersonController;
}  // namespace character
class CarControllerTarvex;
class TarvexHUD;
namespace vehicle {
class VehicleCamera;
}

class TarvexCarManagementBase : public engine::Component {
  public:
    engine::Ref<character::DrawHideWeapons> vDrawHide;
    /// The player's camera: the aim ray's origin, the prompts' projection; it carries the
    /// VehicleCamera too.
    engine::Ref<engine::Camera> camerax;
    /// Not used.
    engine::Ref<engine::Image> ui;
    /// Not used.
    int i = -1;
    /// Every line renderer on `uiParent` and below it (active objects), filled on creation.
    std::vector<engine::Ref<engine::LineRenderer>> line;
    /// This frame's vehicle search.
    std::vector<engine::Ref<engine::Collider>> Vehicle;
    /// Not used.
    engine::Ref<engine::CanvasGroup> followLineUi;
    /// Not used.
    engine::Ref<engine::Transform> startPos;
    /// Names and descriptions for the item prompt.
    engine::Ref<character::ItemListData> vItemList;
    /// This frame's aim ray.
    engine::Ray ray;
    /// Not used.
    engine::Ref<character::ItemCollection> itemCollection;
    /// The last ray cast's hit; entering and leaving take the vehicle from it.
    engine::RaycastHit hit;
    /// Not used.
    engine::RaycastHit hitX;
    /// The item ray's layers.
    engine::LayerMask mask;
    /// The vehicle search's and the vehicle ray's layers.
    engine::LayerMask vehicleMask;
    engine::Ref<TarvexHUD> tarvexHUD;
    /// The anchor: the search's centre, every line's first point, the car prompt's place.
    engine::Ref<engine::SceneObject> uiParent;
    /// Not used.
    bool looking = false;
    /// The search's radius and the vehicle ray's length.
    float sphercastRadius = 0.0f;
    engine::Ref<character::ThirdPersonController> playerWhoWantsToEnter;
    engine::Ref<character::ShooterMeleeInput> vShooterMelee;
    engine::Ref<character::GenericAnimationAction> genericAnimation;
    engine::Ref<character::ThirdPersonCamera> vThirdPerson;
    bool imInsideCar = false;

    /// Fills `line` from `uiParent` (on creation, and again when the anchor is handed over).
    void CollectLines();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    virtual void EnterCar();
    virtual void ExitCar();

    /// The fields and operations, for the concrete component's registration.
    template <class T>
    static void DescribeBase(engine::TypeBuilder<T>& t);

  protected:
    /// The item prompt for the aim ray (step 3).
    void ShowItemPrompt();
    /// The vehicle's seat handling and the camera's vehicle camera for `hit`, or none (logged
    /// once) when the scene lacks either.
    bool LookUp(CarControllerTarvex*& car, vehicle::VehicleCamera*& camera);
    /// An error about `what` to the log, once per component.
    void ReportOnce(const std::string& what);

  private:
    std::set<std::string> reported_;
};
