/*
 * Switches the shooter's weapons between hidden and drawn. Both directions set the flag here and
 * the shooter's flag together, then show or hide the weapon's object, which a slow hide leaves to
 * FinishHiding.
 */
#include "packages/character/DrawHideWeapons.h"

#include "packages/character/Shooter.h"

namespace character {

void DrawHideWeapons::Awake() {
    if (!shooter) shooter = GetComponent<Shooter>();
}

void DrawHideWeapons::HideWeapons(bool immediate) {
    weaponsHidden = true;
    shooter->weaponsHidden = true;
    if (immediate) {
        shooter->ShowWeapons(false);
    } else {
        // The flags are already set, so only the weapon's object stays visible until hideTime has
        // passed.
        Invoke("FinishHiding", hideTime);
    }
}

void DrawHideWeapons::FinishHiding() {
    // A draw that came in between wins.
    if (weaponsHidden) shooter->ShowWeapons(false);
}

void DrawHideWeapons::DrawWeapons() {
    weaponsHidden = false;
    shooter->weaponsHidden = false;
    shooter->ShowWeapons(true);
}

void DrawHideWeapons::Describe(engine::TypeBuilder<DrawHideWeapons>& t) {
    t.Name("DrawHideWeapons");
    t.Field("shooter", &DrawHideWeapons::shooter);
    t.Field("hideTime", &DrawHideWeapons::hideTime);
    t.Field("weaponsHidden", &DrawHideWeapons::weaponsHidden);
    t.Operation("HideWeapons", &DrawHideWeapons::HideWeapons);
    t.Operation("DrawWeapons", &DrawHideWeapons::DrawWeapons);
    t.Operation("FinishHiding", &DrawHideWeapons::FinishHiding);
}

}  // namespace character
