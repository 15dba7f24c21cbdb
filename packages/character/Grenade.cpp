/*
 * Runs a grenade from its fuse to its blast, and keeps the smoke clouds that block sight. Update
 * calls Explode when the fuse has run out; Explode spawns the effect and sound, then deals damage
 * through Blast or places the smoke object, and destroys the grenade last. Enabled clouds enter
 * themselves in a list held by the run, which Blocks searches for one that a line crosses.
 */
#include "packages/character/Grenade.h"

#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/media/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "packages/character/Damageable.h"

namespace character {

namespace {

/// The run's live smoke clouds.
struct Clouds {
    // Refs, because a cloud may be gone while its entry remains; readers skip the empty ones.
    std::vector<engine::Ref<SmokeCloud>> live;
};

}  // namespace

void Grenade::Start() {
    thrownAt_ = engine::Time::time();
}

void Grenade::Update() {
    if (!exploded && engine::Time::time() >= thrownAt_ + fuseTime) Explode();
}

float Grenade::DamageAt(const engine::Vector3& at, const engine::Vector3& target) const {
    if (radius <= 0.0f) return 0.0f;
    const float distance = glm::length(target - at);
    // Falls off in a straight line from the centre to nothing at the edge: with radius 6 and
    // maxDamage 100, a target 3 away takes 50.
    return distance >= radius ? 0.0f : maxDamage * (1.0f - distance / radius);
}

void Grenade::Explode() {
    if (exploded) return;
    // Set before anything else, so a second call does nothing.
    exploded = true;
    const engine::Vector3 at = transform().position();
    // The grenade's own body takes no part in the blast's rays.
    for (const auto& c : gameObject().components()) {
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->SetEnabled(false);
    }
    if (blastEffect) {
        engine::SceneObject& effect =
            engine::Instantiate(blastEffect, at, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        engine::Destroy(&effect, blastEffectTime);
    }
    // The grenade's object goes now: the sound plays on an object of its own.
    if (blastSound) engine::AudioSource::PlayClipAtPoint(blastSound, at, blastVolume);
    if (kind == Kind::Frag) {
        Blast(at);
    } else if (smokeCloud) {
        engine::Instantiate(smokeCloud, at, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    }
    engine::Destroy(&gameObject());
}

void Grenade::Blast(const engine::Vector3& at) {
    // Each body takes the damage of its nearest collider in the open, once.
    std::vector<std::pair<Damageable*, float>> hits;
    for (engine::Collider* collider : engine::Physics::OverlapSphere(at, radius)) {
        if (collider->isTrigger()) continue;
        engine::SceneObject& body = collider->gameObject();
        Damageable* target = FindDamageable(body);
        if (!target) continue;
        // Distance and cover are both measured to the collider's centre, not to its nearest
        // surface.
        const engine::Vector3 centre = body.transform().TransformPoint(collider->center());
        const float damage = DamageAt(at, centre);
        if (damage <= 0.0f) continue;
        const engine::Vector3 toTarget = centre - at;
        const float distance = glm::length(toTarget);
        // At the centre itself there is no direction to divide out, so the target counts as in the
        // open.
        if (distance > 1e-4f) {
            engine::RaycastHit wall;
            // The body's own layer is added so that the ray can meet the target. Meeting any
            // collider that leads to the same target is no cover, while another body on that layer
            // does shield it.
            const uint32_t mask = static_cast<uint32_t>(wallMask) | (1u << body.layer());
            if (engine::Physics::Raycast(at, toTarget / distance, wall, distance, mask) &&
                FindDamageable(wall.gameObject()) != target)
                continue;
        }
        auto known = std::find_if(hits.begin(), hits.end(),
                                  [target](const auto& hit) { return hit.first == target; });
        if (known == hits.end()) {
            hits.emplace_back(target, damage);
        } else {
            // Two colliders of one target worth 30 and 70 cost it 70, not 100.
            known->second = std::max(known->second, damage);
        }
    }
    engine::SceneObject* by = thrower.Get();
    // Damage waits until all rays are done: FindDamageable passes over the dead, so a kill during
    // the gathering would change what later rays find.
    for (auto [target, damage] : hits) {
        if (by) {
            // A thrower caught in its own blast is reported too (shooter and victim the same), so
            // that its end is told as its own; listeners count no hit for it.
            LandShot(*target, *by, "Grenade", damage);
        } else {
            // With the thrower gone the damage still counts, but ShotsLanded is not raised, as it
            // needs a shooter.
            target->TakeHit(damage);
        }
    }
}

void Grenade::Describe(engine::TypeBuilder<Grenade>& t) {
    t.Name("Grenade");
    t.Field("kind", &Grenade::kind);
    t.Field("fuseTime", &Grenade::fuseTime);
    t.Field("radius", &Grenade::radius);
    t.Field("maxDamage", &Grenade::maxDamage);
    t.Field("wallMask", &Grenade::wallMask);
    t.Field("smokeCloud", &Grenade::smokeCloud);
    t.Field("blastEffect", &Grenade::blastEffect);
    t.Field("blastEffectTime", &Grenade::blastEffectTime);
    t.Field("blastSound", &Grenade::blastSound);
    t.Field("blastVolume", &Grenade::blastVolume, engine::Range{0.0f, 1.0f});
    t.Field("thrower", &Grenade::thrower);
    t.Field("exploded", &Grenade::exploded);
    t.Operation("Explode", &Grenade::Explode);
}

bool SmokeCloud::Crosses(const engine::Vector3& from, const engine::Vector3& to) const {
    // The point of the segment nearest the centre lies within the radius.
    const engine::Vector3 centre = transform().position();
    const engine::Vector3 along = to - from;
    const float length2 = glm::dot(along, along);
    // The clamp keeps the point between the two ends, and a segment without length is tested as a
    // single point. From (0,0,0) to (10,0,0) with the centre at (4,3,0), t is 0.4 and the nearest
    // point (4,0,0), so a radius of 3 just touches.
    const float t =
        length2 > 0.0f ? std::clamp(glm::dot(centre - from, along) / length2, 0.0f, 1.0f) : 0.0f;
    const engine::Vector3 nearest = from + along * t;
    return glm::dot(centre - nearest, centre - nearest) <= radius * radius;
}

bool SmokeCloud::Blocks(const engine::Vector3& from, const engine::Vector3& to) {
    for (const auto& cloud : engine::Runtime::Require().ClassState<Clouds>().live) {
        if (const SmokeCloud* c = cloud.Get(); c && c->Crosses(from, to)) return true;
    }
    return false;
}

void SmokeCloud::OnEnable() {
    runtime().ClassState<Clouds>().live.emplace_back(this);
}

void SmokeCloud::OnDisable() {
    auto& live = runtime().ClassState<Clouds>().live;
    // Also sweeps out entries whose cloud no longer exists.
    std::erase_if(live, [this](const engine::Ref<SmokeCloud>& c) { return !c || c.Get() == this; });
}

void SmokeCloud::Start() {
    endsAt_ = engine::Time::time() + lifeTime;
}

void SmokeCloud::Update() {
    if (engine::Time::time() >= endsAt_) engine::Destroy(&gameObject());
}

void SmokeCloud::Describe(engine::TypeBuilder<SmokeCloud>& t) {
    t.Name("SmokeCloud");
    t.Field("radius", &SmokeCloud::radius);
    t.Field("lifeTime", &SmokeCloud::lifeTime);
}

}  // namespace character
