#pragma once
/// A weapon of the shooter: a scene object (usually a child of the character's rig) whose shots
/// go along the aim ray it is given, as a ray cast against `hitMask` within `range`. A hit takes
/// `damage` from whatever takes damage on the object hit; a tracer line shows every shot, and
/// ShotsFired tells the effects of it.

#include <string>

#include "engine/Engine.h"
#include "packages/character/Layers.h"

namespace engine {
class AudioSource;
class LineRenderer;
}  // namespace engine

namespace character {

class Inventory;

class ShooterWeapon : public engine::Component {
  public:
    /// The item id that picking up draws this weapon by.
    int itemId = 0;
    /// The name the HUD shows for it ("AK-47"); its object's name when left empty.
    std::string displayName;
    float damage = 20.0f;
    /// Least time between two shots, seconds.
    float fireInterval = 0.2f;
    int magazineSize = 30;
    /// Rounds in the magazine.
    int ammo = 30;
    /// The ammunition it loads; a reload moves rounds of this type from the holder's inventory
    /// into the magazine. Empty: it reloads from nothing, without end.
    std::string ammoType;
    float reloadTime = 1.5f;
    /// The shot's maximum length, world units.
    float range = 150.0f;
    /// Layers a shot can hit (never the shooter's own).
    MaskField hitMask = MaskOf({kDefaultLayer, kEnemyLayer, kVehicleLayer});
    /// Shows each shot from the muzzle to where it ended, for `tracerTime` seconds (optional).
    engine::Ref<engine::LineRenderer> tracer;
    float tracerTime = 0.05f;
    /// Where the tracer starts (the weapon's own object when left out).
    engine::Ref<engine::Transform> muzzle;
    /// Plays its clip as a one-shot at every shot (optional), so that quick shots overlap.
    engine::Ref<engine::AudioSource> shotSound;
    /// Plays its clip as a one-shot when a reload starts (optional).
    engine::Ref<engine::AudioSource> reloadSound;
    /// Degrees each shot kicks the holder's view up (the view recovers; the shot's own aim is
    /// taken before the kick).
    float recoil = 1.2f;

    // State.
    bool isReloading = false;
    int shotsFired = 0;
    int hits = 0;

    /// Fires one shot along `aim` if the weapon is ready (interval passed, not reloading, a round
    /// in the magazine; an empty magazine starts a reload). Returns whether it fired.
    bool Fire(const engine::Ray& aim);
    /// Starts reloading (nothing when full, already reloading, or with an empty reserve).
    void Reload();
    /// Rounds of its type that the holder can still load (0 without a type or an inventory).
    int Reserve() const;
    /// How far the running reload has come, 0..1 (0 when not reloading).
    float ReloadProgress() const;
    /// Whether a shot could go now.
    bool Ready() const;
    /// The name the HUD shows.
    std::string DisplayName() const;
    /// The object of the character that holds it (the nearest ancestor with a Shooter), or its
    /// own object.
    engine::SceneObject& Owner() const;

    void Update() override;

    static void Describe(engine::TypeBuilder<ShooterWeapon>& t);

  private:
    /// The holder's inventory that its reloads draw from (none without an ammunition type).
    Inventory* Holder() const;

    float nextShotAt_ = 0.0f;
    float reloadDoneAt_ = 0.0f;
    float tracerOffAt_ = -1.0f;
};

}  // namespace character
