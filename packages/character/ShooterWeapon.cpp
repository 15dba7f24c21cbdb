#include "packages/character/ShooterWeapon.h"

#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "packages/character/Damageable.h"

namespace character {

bool ShooterWeapon::Ready() const {
    return !isReloading && ammo > 0 && engine::Time::time() >= nextShotAt_;
}

bool ShooterWeapon::Fire(const engine::Ray& aim) {
    const float now = engine::Time::time();
    if (isReloading || now < nextShotAt_) return false;
    if (ammo <= 0) {
        Reload();
        return false;
    }
    --ammo;
    ++shotsFired;
    nextShotAt_ = now + fireInterval;

    engine::RaycastHit hit;
    engine::Vector3 end = aim.GetPoint(range);
    if (engine::Physics::Raycast(aim, hit, range, hitMask)) {
        end = hit.point;
        if (Damageable* target = FindDamageable(hit.gameObject())) {
            target->TakeHit(damage);
            ++hits;
        }
    }
    if (engine::AudioSource* sound = shotSound.Get()) sound->PlayOneShot(sound->clip);
    if (engine::LineRenderer* line = tracer.Get()) {
        const engine::Transform& from = muzzle ? *muzzle : transform();
        line->SetPositionCount(2);
        line->SetPosition(0, from.position());
        line->SetPosition(1, end);
        line->SetEnabled(true);
        tracerOffAt_ = now + tracerTime;
    }
    if (ammo == 0) Reload();
    return true;
}

void ShooterWeapon::Reload() {
    if (isReloading || ammo >= magazineSize) return;
    isReloading = true;
    reloadDoneAt_ = engine::Time::time() + reloadTime;
}

void ShooterWeapon::Update() {
    const float now = engine::Time::time();
    if (isReloading && now >= reloadDoneAt_) {
        isReloading = false;
        ammo = magazineSize;
    }
    if (tracerOffAt_ >= 0.0f && now >= tracerOffAt_) {
        tracerOffAt_ = -1.0f;
        if (engine::LineRenderer* line = tracer.Get()) line->SetEnabled(false);
    }
}

void ShooterWeapon::Describe(engine::TypeBuilder<ShooterWeapon>& t) {
    t.Name("ShooterWeapon");
    t.Field("itemId", &ShooterWeapon::itemId);
    t.Field("damage", &ShooterWeapon::damage);
    t.Field("fireInterval", &ShooterWeapon::fireInterval);
    t.Field("magazineSize", &ShooterWeapon::magazineSize);
    t.Field("ammo", &ShooterWeapon::ammo);
    t.Field("reloadTime", &ShooterWeapon::reloadTime);
    t.Field("range", &ShooterWeapon::range);
    t.Field("hitMask", &ShooterWeapon::hitMask);
    t.Field("tracer", &ShooterWeapon::tracer);
    t.Field("tracerTime", &ShooterWeapon::tracerTime);
    t.Field("muzzle", &ShooterWeapon::muzzle);
    t.Field("shotSound", &ShooterWeapon::shotSound);
    t.Field("isReloading", &ShooterWeapon::isReloading);
    t.Field("shotsFired", &ShooterWeapon::shotsFired);
    t.Field("hits", &ShooterWeapon::hits);
    t.Operation("Reload", &ShooterWeapon::Reload);
}

}  // namespace character
