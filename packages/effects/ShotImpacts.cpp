/*
 * Answers a fired shot with one of two effects: a victim's renderers light up, or else a struck
 * surface gets a pooled spark. OnEnable subscribes OnShot, which starts the effects, and
 * LateUpdate ages them. A flash overwrites highlights that belong to the victim, so each slot
 * keeps the earlier values and must pass through EndFlash before it is used for another character.
 */
#include "packages/effects/ShotImpacts.h"

#include <algorithm>
#include <cmath>

#include "engine/media/Renderer.h"
#include "packages/character/Damageable.h"

namespace effects {

namespace {
/// Every renderer on `object` and below, into `out` (which keeps its storage).
void CollectRenderers(engine::Transform& object, std::vector<engine::Ref<engine::Renderer>>& out) {
    for (const auto& c : object.gameObject().components()) {
        if (auto* renderer = dynamic_cast<engine::Renderer*>(c.get())) out.emplace_back(renderer);
    }
    for (engine::Transform* child : object.children())
        CollectRenderers(*child, out);
}
}  // namespace

void ShotImpacts::Awake() {
    sparks_.Fill(spark, poolSize, transform());
}

void ShotImpacts::OnEnable() {
    listener_ = character::ShotsFired().AddListener(
        [this](const character::FiredShot& shot) { OnShot(shot); });
}

void ShotImpacts::OnDisable() {
    character::ShotsFired().RemoveListener(listener_);
    // Running flashes are ended here because LateUpdate, which would fade them out, is not there
    // to do it while the component is off.
    for (Flash& flash : flashes_)
        EndFlash(flash);
    flashing = 0;
}

void ShotImpacts::OnShot(const character::FiredShot& shot) {
    if (shot.victim) {
        StartFlash(*shot.victim);
    } else if (shot.struck) {
        // Level ground faces straight up, along the usual up hint: turn about the north instead.
        const engine::Vector3 hint =
            std::abs(shot.normal.y) > 0.9f ? engine::Vec3::forward : engine::Vec3::up;
        const engine::Quaternion facing = engine::LookRotation(shot.normal, hint);
        // Show gives nullptr when it has no copy to offer, and such a hit is not counted.
        if (sparks_.Show(shot.to, facing, engine::Time::time() + sparkTime)) ++sparks;
        sparksShowing = sparks_.showing();
    }
}

void ShotImpacts::StartFlash(engine::SceneObject& victim) {
    ++hitFlashes;
    // A character flashing already flashes anew from the top, from what it had before.
    Flash* slot = nullptr;
    for (Flash& flash : flashes_) {
        if (flash.on && flash.victim.Get() == &victim) slot = &flash;
    }
    // A slot found above keeps its `before` list: collecting again in mid-flash would record the
    // lit highlights as the original ones.
    if (!slot) {
        auto free =
            std::find_if(flashes_.begin(), flashes_.end(), [](const Flash& f) { return !f.on; });
        // With every slot busy, `nextFlash_` picks one in rotation. EndFlash has to come first,
        // while the slot still holds the old victim's renderers and highlights.
        if (free == flashes_.end()) {
            free = flashes_.begin() + nextFlash_;
            nextFlash_ = (nextFlash_ + 1) % kFlashSlots;
            EndFlash(*free);
        }
        slot = &*free;
        slot->victim = &victim;
        slot->renderers.clear();
        CollectRenderers(victim.transform(), slot->renderers);
        slot->before.clear();
        // Filled in the order of `renderers`, so that one index pairs a renderer with its own
        // highlight.
        for (const auto& r : slot->renderers)
            slot->before.push_back(r->highlight);
        slot->on = true;
    }
    slot->startedAt = engine::Time::time();
}

void ShotImpacts::EndFlash(Flash& flash) {
    if (!flash.on) return;
    flash.on = false;
    // Renderers destroyed since the hit are skipped; the rest get their highlight back.
    for (size_t i = 0; i < flash.renderers.size(); ++i) {
        if (engine::Renderer* r = flash.renderers[i].Get()) r->highlight = flash.before[i];
    }
    flash.victim = nullptr;
}

void ShotImpacts::LateUpdate() {
    const float now = engine::Time::time();
    sparks_.HideDue(now);
    sparksShowing = sparks_.showing();
    flashing = 0;
    for (Flash& flash : flashes_) {
        if (!flash.on) continue;
        // The share of the flash still to come: 0.025 s into a 0.1 s flash it is 0.75. A flash
        // time of zero gives 0, which ends the flash without dividing.
        const float left =
            hitFlashTime > 0.0f ? 1.0f - (now - flash.startedAt) / hitFlashTime : 0.0f;
        if (left <= 0.0f || !flash.victim) {
            EndFlash(flash);
            continue;
        }
        ++flashing;
        // At 0.75 left, the default colour adds (0.75, 0.675, 0.6). The sum starts from `before`
        // each frame, so the light does not pile up, and the zero alpha leaves the highlight's own
        // alpha alone.
        const engine::Color glow(engine::Vector3(hitFlashColor) * (hitFlashColor.a * left), 0.0f);
        for (size_t i = 0; i < flash.renderers.size(); ++i) {
            if (engine::Renderer* r = flash.renderers[i].Get())
                r->highlight = flash.before[i] + glow;
        }
    }
}

void ShotImpacts::Describe(engine::TypeBuilder<ShotImpacts>& t) {
    t.Name("ShotImpacts");
    t.Field("spark", &ShotImpacts::spark);
    t.Field("poolSize", &ShotImpacts::poolSize);
    t.Field("sparkTime", &ShotImpacts::sparkTime);
    t.Field("hitFlashColor", &ShotImpacts::hitFlashColor);
    t.Field("hitFlashTime", &ShotImpacts::hitFlashTime);
    t.Field("sparks", &ShotImpacts::sparks);
    t.Field("sparksShowing", &ShotImpacts::sparksShowing);
    t.Field("hitFlashes", &ShotImpacts::hitFlashes);
    t.Field("flashing", &ShotImpacts::flashing);
}

}  // namespace effects
