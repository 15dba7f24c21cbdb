/*
 * Keeps one weapon in hand and turns input into aiming, reloading and firing. `currentWeapon`
 * selects the weapon, and ShowWeapons makes its object the only active one in the list. Weapons
 * can be out of use in two ways: `weaponsHidden` also stops aiming, while ShowWeapons(false)
 * alone, as GrenadeThrower uses it, just deactivates the object. Update checks both before it
 * reloads or fires.
 */
#include "packages/character/Shooter.h"

#include "engine/media/Animator.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerSettings.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ShooterWeapon.h"

namespace character {

void Shooter::Awake() {
    if (!input) input = GetComponent<ShooterMeleeInput>();
}

ShooterWeapon* Shooter::Current() const {
    // Covers -1 as well as an index past the end of a shortened list.
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[static_cast<size_t>(currentWeapon)].Get();
}

bool Shooter::Equip(int itemId) {
    for (size_t i = 0; i < weapons.size(); ++i) {
        if (ShooterWeapon* w = weapons[i].Get(); w && w->itemId == itemId) {
            currentWeapon = static_cast<int>(i);
            // Drawing a weapon ends the hidden state, or Update would go on refusing to fire it.
            weaponsHidden = false;
            ShowWeapons(true);
            return true;
        }
    }
    return false;
}

void Shooter::ShowWeapons(bool show) {
    for (size_t i = 0; i < weapons.size(); ++i) {
        if (ShooterWeapon* w = weapons[i].Get())
            w->gameObject().SetActive(show && static_cast<int>(i) == currentWeapon);
    }
}

engine::Ray Shooter::AimRay() const {
    return aimCamera->ViewportPointToRay(engine::Vector3(0.5f, 0.5f, 0.0f));
}

void Shooter::Update() {
    ShooterMeleeInput* in = input.Get();
    if (!in) return;
    // No weapon is needed to aim, so the view also narrows while a grenade is in hand.
    isAiming = in->AimHeld() && !weaponsHidden;
    if (engine::Camera* camera = aimCamera.Get()) {
        camera->fieldOfView =
            isAiming ? aimFieldOfView : engine::PlayerSettingsOf(runtime()).fieldOfView();
    }
    engine::Animator* a = animator.Get();
    // Returns false without an animator, so each use of `a` below is guarded by it.
    auto has = [a](std::string_view name) {
        if (!a) return false;
        for (const auto& p : a->parameters()) {
            if (p.name == name) return true;
        }
        return false;
    };
    if (has("isAiming") && a->GetBool("isAiming") != isAiming) a->SetBool("isAiming", isAiming);
    ShooterWeapon* weapon = Current();
    if (!weapon || weaponsHidden || !weapon->isActiveAndEnabled()) return;
    if (in->Reload()) {
        weapon->Reload();
        if (has("Reload")) a->SetTrigger("Reload");
    }
    // Evaluated left to right: the shot is tried before the parameter is looked up, so a missing
    // animator does not stop firing, and the trigger is set only when Fire reports true.
    if (in->FireHeld() && weapon->Fire(AimRay()) && has("Fire")) a->SetTrigger("Fire");
}

void Shooter::Describe(engine::TypeBuilder<Shooter>& t) {
    t.Name("Shooter");
    t.Field("weapons", &Shooter::weapons);
    t.Field("currentWeapon", &Shooter::currentWeapon);
    t.Field("aimCamera", &Shooter::aimCamera);
    t.Field("animator", &Shooter::animator);
    t.Field("input", &Shooter::input);
    t.Field("aimFieldOfView", &Shooter::aimFieldOfView);
    t.Field("isAiming", &Shooter::isAiming);
    t.Field("weaponsHidden", &Shooter::weaponsHidden);
    t.Operation("Equip", &Shooter::Equip);
}

}  // namespace character
