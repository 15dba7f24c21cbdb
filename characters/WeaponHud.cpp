/*
 * Copies the local character's weapon and grenade state into public fields each late frame, then
 * brings the optional screen elements in line with them. The fields are recomputed from scratch,
 * so a missing character, shooter or weapon falls back to empty values by itself. Private copies
 * of what was last written keep unchanged texts from being set again.
 */
#include "characters/WeaponHud.h"

#include "characters/MatchStartup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "packages/character/GrenadeThrower.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterWeapon.h"

void WeaponHud::LateUpdate() {
    engine::SceneObject* character = matchStartup->localCharacter.Get();
    const auto* shooter = character ? character->GetComponent<character::Shooter>() : nullptr;
    // Hidden weapons count as no weapon, so everything below needs to test only this one pointer.
    const character::ShooterWeapon* weapon =
        shooter && !shooter->weaponsHidden ? shooter->Current() : nullptr;
    weaponName = weapon ? weapon->DisplayName() : "";
    magazine = weapon ? weapon->ammo : 0;
    reserve = weapon ? weapon->Reserve() : 0;
    reloading = weapon && weapon->isReloading;
    reloadProgress = weapon ? weapon->ReloadProgress() : 0.0f;
    using Held = character::GrenadeThrower::Held;
    const auto* thrower =
        character ? character->GetComponent<character::GrenadeThrower>() : nullptr;
    frags = thrower ? thrower->Count(Held::Frag) : 0;
    smokes = thrower ? thrower->Count(Held::Smoke) : 0;

    // Texts change only when what they say does.
    if (weaponName != shownName_) {
        // The copy starts as "-", which differs from the empty name, so the first frame clears
        // whatever text the scene held.
        shownName_ = weaponName;
        if (engine::Text* text = weaponText.Get()) text->SetText(weaponName);
    }
    // Both copies start at -1, so the first frame writes even when both numbers are 0.
    if (magazine != shownMagazine_ || reserve != shownReserve_) {
        shownMagazine_ = magazine;
        shownReserve_ = reserve;
        if (engine::Text* text = ammoText.Get())
            text->SetText(weapon ? std::to_string(magazine) + " / " + std::to_string(reserve) : "");
    }
    // Empty only without a thrower; a thrower with nothing left still reads "Frag 0  Smoke 0".
    const std::string grenades =
        thrower ? "Frag " + std::to_string(frags) + "  Smoke " + std::to_string(smokes) : "";
    if (grenades != shownGrenades_) {
        shownGrenades_ = grenades;
        if (engine::Text* text = grenadeText.Get()) text->SetText(grenades);
    }
    if (engine::Image* bar = reloadBar.Get()) bar->SetFillAmount(reloadProgress);
    // SetActive is called only on a change, not every frame of a reload.
    if (engine::SceneObject* panel = reloadPanel.Get(); panel && panel->activeSelf() != reloading)
        panel->SetActive(reloading);
}

void WeaponHud::Describe(engine::TypeBuilder<WeaponHud>& t) {
    t.Name("WeaponHud");
    t.Field("matchStartup", &WeaponHud::matchStartup);
    t.Field("weaponText", &WeaponHud::weaponText);
    t.Field("ammoText", &WeaponHud::ammoText);
    t.Field("reloadBar", &WeaponHud::reloadBar);
    t.Field("reloadPanel", &WeaponHud::reloadPanel);
    t.Field("grenadeText", &WeaponHud::grenadeText);
    t.Field("weaponName", &WeaponHud::weaponName);
    t.Field("magazine", &WeaponHud::magazine);
    t.Field("reserve", &WeaponHud::reserve);
    t.Field("reloading", &WeaponHud::reloading);
    t.Field("reloadProgress", &WeaponHud::reloadProgress);
    t.Field("frags", &WeaponHud::frags);
    t.Field("smokes", &WeaponHud::smokes);
}
