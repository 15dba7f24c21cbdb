#include "packages/character/ShooterWeapon.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/physics/Collider.h"
#include "packages/character/Damageable.h"
#include "packages/character/Inventory.h"
#include "packages/character/Shooter.h"

namespace character {

namespace {
/// The shot reaches at least this far past the aim point, so that the surface the aim ray met is
/// hit.
constexpr float kReach = 0.05f;
}  // namespace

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

    // The aim point is what the aim ray meets (or its far end); the shot itself leaves the
    // muzzle for that point and stops at whatever stands in its way, so that cover in front of
    // the gun stops it even where the camera sees past. It goes on past the aim point, the
    // weapon's range in all: a shot at the ground at a slant meets the box's surface a few
    // centimetres farther than the aim ray met its collision margin.
    engine::Transform& from = muzzle ? *muzzle : transform();
    // A gun in a hand is where this frame's pose holds it, also where nobody draws the body.
    engine::PoseAbove(from);
    const engine::Vector3 start = from.position();
    engine::RaycastHit hit;
    engine::Vector3 end = aim.GetPoint(range);
    if (engine::Physics::Raycast(aim, hit, range, hitMask)) end = hit.point;
    const engine::Vector3 shot = end - start;
    const float length = glm::length(shot);
    engine::Collider* struck = nullptr;
    FiredShot fired;
    if (length > 1e-4f && engine::Physics::Raycast(start, shot / length, hit,
                                                   std::max(range, length + kReach), hitMask)) {
        end = hit.point;
        struck = hit.collider.Get();
        fired.normal = hit.normal;
    }
    if (struck) {
        if (Damageable* target = FindDamageable(struck->gameObject())) {
            fired.victim = &dynamic_cast<engine::Component&>(*target).gameObject();
            LandShot(*target, Owner(), DisplayName(), damage);
            ++hits;
        }
    }
    if (engine::AudioSource* sound = shotSound.Get()) sound->PlayOneShot(sound->clip);
    if (engine::LineRenderer* line = tracer.Get()) {
        line->SetPositionCount(2);
        line->SetPosition(0, start);
        line->SetPosition(1, end);
        line->SetEnabled(true);
        tracerOffAt_ = now + tracerTime;
    }
    fired.shooter = &Owner();
    fired.from = start;
    fired.muzzle = &from;
    fired.to = end;
    fired.struck = struck != nullptr;
    fired.recoil = recoil;
    ShotsFired().Invoke(fired);
    if (ammo == 0) Reload();
    return true;
}

engine::SceneObject& ShooterWeapon::Owner() const {
    for (engine::Transform* t = &transform(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<Shooter>()) return t->gameObject();
    }
    return gameObject();
}

std::string ShooterWeapon::DisplayName() const {
    return displayName.empty() ? gameObject().name() : displayName;
}

Inventory* ShooterWeapon::Holder() const {
    return ammoType.empty() ? nullptr : Owner().GetComponent<Inventory>();
}

int ShooterWeapon::Reserve() const {
    const Inventory* inventory = Holder();
    return inventory ? inventory->Rounds(ammoType) : 0;
}

float ShooterWeapon::ReloadProgress() const {
    if (!isReloading || reloadTime <= 0.0f) return 0.0f;
    const float left = reloadDoneAt_ - engine::Time::time();
    return std::clamp(1.0f - left / reloadTime, 0.0f, 1.0f);
}

void ShooterWeapon::Reload() {
    if (isReloading || ammo >= magazineSize) return;
    if (!ammoType.empty() && Reserve() <= 0) return;
    isReloading = true;
    reloadDoneAt_ = engine::Time::time() + reloadTime;
    if (engine::AudioSource* sound = reloadSound.Get()) sound->PlayOneShot(sound->clip);
}

void ShooterWeapon::Update() {
    const float now = engine::Time::time();
    if (isReloading && now >= reloadDoneAt_) {
        isReloading = false;
        const int wanted = magazineSize - ammo;
        Inventory* inventory = Holder();
        ammo += inventory ? inventory->TakeRounds(ammoType, wanted) : wanted;
    }
    if (tracerOffAt_ >= 0.0f && now >= tracerOffAt_) {
        tracerOffAt_ = -1.0f;
        if (engine::LineRenderer* line = tracer.Get()) line->SetEnabled(false);
    }
}

void ShooterWeapon::Describe(engine::TypeBuilder<ShooterWeapon>& t) {
    t.Name("ShooterWeapon");
    t.Field("itemId", &ShooterWeapon::itemId);
    t.Field("displayName", &ShooterWeapon::displayName);
    t.Field("damage", &ShooterWeapon::damage);
    t.Field("fireInterval", &ShooterWeapon::fireInterval);
    t.Field("magazineSize", &ShooterWeapon::magazineSize);
    t.Field("ammo", &ShooterWeapon::ammo);
    t.Field("ammoType", &ShooterWeapon::ammoType);
    t.Field("reloadTime", &ShooterWeapon::reloadTime);
    t.Field("range", &ShooterWeapon::range);
    t.Field("hitMask", &ShooterWeapon::hitMask);
    t.Field("tracer", &ShooterWeapon::tracer);
    t.Field("tracerTime", &ShooterWeapon::tracerTime);
    t.Field("muzzle", &ShooterWeapon::muzzle);
    t.Field("shotSound", &ShooterWeapon::shotSound);
    t.Field("reloadSound", &ShooterWeapon::reloadSound);
    t.Field("recoil", &ShooterWeapon::recoil);
    t.Field("isReloading", &ShooterWeapon::isReloading);
    t.Field("shotsFired", &ShooterWeapon::shotsFired);
    t.Field("hits", &ShooterWeapon::hits);
    t.Operation("Reload", &ShooterWeapon::Reload);
}

}  // namespace character
