#pragma once
/// The character's shooter: holds its weapons, fires the drawn one along the centre of the
/// player's camera while the fire input is held, reloads on the reload input, aims while the aim
/// input is held. Weapons are scene objects; only the drawn one is active.

#include <vector>

#include "engine/Engine.h"
#include "engine/render/Ray.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine

namespace character {

class ShooterMeleeInput;
class ShooterWeapon;

class Shooter : public engine::Component {
  public:
    /// Every weapon the character can draw, in the rig.
    std::vector<engine::Ref<ShooterWeapon>> weapons;
    /// The index in `weapons` of the one in hand (-1: none yet).
    int currentWeapon = -1;
    /// The camera whose centre is the aim (the player's camera).
    engine::Ref<engine::Camera> aimCamera;
    /// The character's input (found on the same object when left out).
    engine::Ref<ShooterMeleeInput> input;
    /// The character's animator, when it has the parameters: the trigger "Fire" at each shot,
    /// "Reload" at each reload and the bool "isAiming".
    engine::Ref<engine::Animator> animator;
    /// Field of view while aiming; when not, the player's field-of-view setting.
    float aimFieldOfView = 40.0f;

    // State.
    bool isAiming = false;
    /// Weapons are put away (entering a vehicle, say): nothing fires.
    bool weaponsHidden = false;

    /// The weapon in hand, or nullptr.
    ShooterWeapon* Current() const;
    /// Takes the weapon with this item id in hand and draws it; false when there is none.
    bool Equip(int itemId);
    /// The aim ray through the centre of the camera.
    engine::Ray AimRay() const;

    /// Shows the weapon in hand (its object active) or puts every weapon away.
    void ShowWeapons(bool show);

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<Shooter>& t);

  private:
};

}  // namespace character
