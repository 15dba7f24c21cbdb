#pragma once
/// The first-person rig's weapon list: its weapon, magazine and ability objects, the renderers of
/// its two grenade models and its animator. G shows the smoke grenade (and hides the grenade), H
/// the grenade (and hides the smoke grenade); `DisableEnableAllWeapon` puts every weapon away.

#include <vector>

#include "engine/Engine.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine

class TarvexFPSWeaponList : public engine::Component {
  public:
    struct WeaponList {
        engine::Ref<engine::SceneObject> scarl;
        engine::Ref<engine::SceneObject> ak47;
        engine::Ref<engine::SceneObject> m416;
        engine::Ref<engine::SceneObject> m16a1;
        engine::Ref<engine::SceneObject> vector;
        engine::Ref<engine::SceneObject> glock17;
        engine::Ref<engine::SceneObject> revolver;
        engine::Ref<engine::SceneObject> shotgun;
        engine::Ref<engine::SceneObject> ww2Gun;
        engine::Ref<engine::SceneObject> sniper;
        engine::Ref<engine::SceneObject> grenades;
        engine::Ref<engine::SceneObject> injection;
        std::vector<engine::Ref<engine::MeshRenderer>> smokeGrenadeRender;
        std::vector<engine::Ref<engine::MeshRenderer>> grenadeRender;
        /// The rig's animator, with the bool "isHide".
        engine::Ref<engine::Animator> fpsAnimator;

        static void Describe(engine::RecordBuilder<WeaponList>& r);
    };
    struct MagazineList {
        engine::Ref<engine::SceneObject> vectorMagBase;
        engine::Ref<engine::SceneObject> ak47Gold;
        engine::Ref<engine::SceneObject> sniperSciFi;
        engine::Ref<engine::SceneObject> ak47Normal;
        engine::Ref<engine::SceneObject> scarL;
        engine::Ref<engine::SceneObject> vectorSkin;
        engine::Ref<engine::SceneObject> m416Base;
        engine::Ref<engine::SceneObject> m16A4;

        static void Describe(engine::RecordBuilder<MagazineList>& r);
    };
    struct AbilityList {
        engine::Ref<engine::SceneObject> arrow;
        engine::Ref<engine::SceneObject> sword;
        engine::Ref<engine::SceneObject> sheild;

        static void Describe(engine::RecordBuilder<AbilityList>& r);
    };

    WeaponList weaponListAndLife;
    MagazineList magazineList;
    AbilityList abilityList;

    // Overridable operations, in slot order.
    /// Switches every grenade renderer to `y`, in list order; returns `y`.
    virtual bool EnableGrenade(bool y);
    /// The same for the smoke grenade's renderers.
    virtual bool EnableSmokeGrenade(bool y);
    /// Deactivates the twelve weapon objects, then sets "isHide"; the argument changes nothing.
    virtual void DisableEnableAllWeapon(bool y);

    void Update() override;

    static void Describe(engine::TypeBuilder<TarvexFPSWeaponList>& t);
};
