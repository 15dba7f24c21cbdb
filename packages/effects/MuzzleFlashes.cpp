#include "packages/effects/MuzzleFlashes.h"

#include <glm/geometric.hpp>

#include "packages/character/Damageable.h"

namespace effects {

namespace {
/// Each flash turns this much further about the shot's line than the one before, so that quick
/// shots never show the same shape twice running (the golden angle, degrees).
constexpr float kTwist = 137.5f;
}  // namespace

void MuzzleFlashes::Awake() {
    pool_.Fill(flash, poolSize, transform());
    muzzles_.assign(static_cast<size_t>(pool_.size()), nullptr);
}

void MuzzleFlashes::OnEnable() {
    listener_ = character::ShotsFired().AddListener(
        [this](const character::FiredShot& shot) { OnShot(shot); });
}

void MuzzleFlashes::OnDisable() {
    character::ShotsFired().RemoveListener(listener_);
}

void MuzzleFlashes::OnShot(const character::FiredShot& shot) {
    const engine::Vector3 along = shot.to - shot.from;
    const engine::Quaternion facing = glm::length(along) > 1e-4f
                                          ? engine::LookRotation(glm::normalize(along))
                                          : engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    const engine::Quaternion twist =
        engine::Euler(0.0f, 0.0f, std::fmod(static_cast<float>(flashes) * kTwist, 360.0f));
    if (!pool_.Show(shot.from, facing * twist, engine::Time::time() + flashTime)) return;
    muzzles_[static_cast<size_t>(pool_.last())] = shot.muzzle;
    ++flashes;
    showing = pool_.showing();
}

void MuzzleFlashes::LateUpdate() {
    pool_.HideDue(engine::Time::time());
    for (int i = 0; i < pool_.size(); ++i) {
        engine::Ref<engine::Transform>& muzzle = muzzles_[static_cast<size_t>(i)];
        if (!pool_.IsShowing(i)) {
            muzzle = nullptr;
            continue;
        }
        // The gun moves on (the character turns, walks): the flash stays on its muzzle.
        if (engine::Transform* m = muzzle.Get()) {
            if (engine::SceneObject* copy = pool_.at(i))
                copy->transform().SetPosition(m->position());
        }
    }
    showing = pool_.showing();
}

void MuzzleFlashes::Describe(engine::TypeBuilder<MuzzleFlashes>& t) {
    t.Name("MuzzleFlashes");
    t.Field("flash", &MuzzleFlashes::flash);
    t.Field("poolSize", &MuzzleFlashes::poolSize);
    t.Field("flashTime", &MuzzleFlashes::flashTime);
    t.Field("flashes", &MuzzleFlashes::flashes);
    t.Field("showing", &MuzzleFlashes::showing);
}

}  // namespace effects
