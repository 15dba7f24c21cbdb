/*
 * Shows and hides the first-person rig's models in two ways: the two grenade models through their
 * renderers, the weapons by deactivating whole objects. Update reads the keys and calls the two
 * grenade switches with opposite values, so one model replaces the other. The nested records
 * register their own fields, and the component registers each record as one field.
 */
#include "characters/TarvexFPSWeaponList.h"

#include "engine/media/Animator.h"
#include "engine/media/MeshRenderer.h"

namespace {
// Changes only the renderers and leaves their objects' active state alone; an empty list does
// nothing.
void SwitchAll(const std::vector<engine::Ref<engine::MeshRenderer>>& renderers, bool on) {
    for (const auto& renderer : renderers)
        renderer->SetEnabled(on);
}
}  // namespace

bool TarvexFPSWeaponList::EnableGrenade(bool y) {
    SwitchAll(weaponListAndLife.grenadeRender, y);
    return y;
}

bool TarvexFPSWeaponList::EnableSmokeGrenade(bool y) {
    SwitchAll(weaponListAndLife.smokeGrenadeRender, y);
    return y;
}

void TarvexFPSWeaponList::DisableEnableAllWeapon(bool /*y*/) {
    WeaponList& w = weaponListAndLife;
    // The array holds pointers to the record's own references, so none is copied. A weapon added
    // to WeaponList must be added here too, or it stays visible. `grenades` is a whole object:
    // EnableGrenade does not activate it again, since that switches renderers only.
    for (auto* weapon : {&w.scarl, &w.ak47, &w.m416, &w.m16a1, &w.vector, &w.glock17, &w.revolver,
                         &w.shotgun, &w.ww2Gun, &w.sniper, &w.grenades, &w.injection}) {
        (*weapon)->SetActive(false);
    }
    w.fpsAnimator->SetBool("isHide", true);
}

void TarvexFPSWeaponList::Update() {
    // GetKeyDown is true only in the frame of the press, so holding a key does not repeat the
    // switch. When G and H go down in the same frame, H runs last and the grenade is the one left
    // showing.
    if (engine::Input::GetKeyDown(engine::KeyCode::G)) {
        EnableGrenade(false);
        EnableSmokeGrenade(true);
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::H)) {
        EnableGrenade(true);
        EnableSmokeGrenade(false);
    }
}

void TarvexFPSWeaponList::WeaponList::Describe(engine::RecordBuilder<WeaponList>& r) {
    r.Field("scarl", &WeaponList::scarl);
    r.Field("ak47", &WeaponList::ak47);
    r.Field("m416", &WeaponList::m416);
    r.Field("m16a1", &WeaponList::m16a1);
    r.Field("vector", &WeaponList::vector);
    r.Field("glock17", &WeaponList::glock17);
    r.Field("revolver", &WeaponList::revolver);
    r.Field("shotgun", &WeaponList::shotgun);
    r.Field("ww2Gun", &WeaponList::ww2Gun);
    r.Field("sniper", &WeaponList::sniper);
    r.Field("grenades", &WeaponList::grenades);
    r.Field("injection", &WeaponList::injection);
    r.Field("smokeGrenadeRender", &WeaponList::smokeGrenadeRender);
    r.Field("grenadeRender", &WeaponList::grenadeRender);
    r.Field("fpsAnimator", &WeaponList::fpsAnimator);
}

void TarvexFPSWeaponList::MagazineList::Describe(engine::RecordBuilder<MagazineList>& r) {
    r.Field("vectorMagBase", &MagazineList::vectorMagBase);
    r.Field("ak47Gold", &MagazineList::ak47Gold);
    r.Field("sniperSciFi", &MagazineList::sniperSciFi);
    r.Field("ak47Normal", &MagazineList::ak47Normal);
    r.Field("scarL", &MagazineList::scarL);
    r.Field("vectorSkin", &MagazineList::vectorSkin);
    r.Field("m416Base", &MagazineList::m416Base);
    r.Field("m16A4", &MagazineList::m16A4);
}

void TarvexFPSWeaponList::AbilityList::Describe(engine::RecordBuilder<AbilityList>& r) {
    r.Field("arrow", &AbilityList::arrow);
    r.Field("sword", &AbilityList::sword);
    r.Field("sheild", &AbilityList::sheild);
}

void TarvexFPSWeaponList::Describe(engine::TypeBuilder<TarvexFPSWeaponList>& t) {
    t.Name("TarvexFPSWeaponList");
    t.Field("weaponListAndLife", &TarvexFPSWeaponList::weaponListAndLife);
    t.Field("magazineList", &TarvexFPSWeaponList::magazineList);
    t.Field("abilityList", &TarvexFPSWeaponList::abilityList);
    t.Operation("EnableGrenade", &TarvexFPSWeaponList::EnableGrenade);
    t.Operation("EnableSmokeGrenade", &TarvexFPSWeaponList::EnableSmokeGrenade);
    t.Operation("DisableEnableAllWeapon", &TarvexFPSWeaponList::DisableEnableAllWeapon);
}
