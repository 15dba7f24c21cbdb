/*
 * Turns landed shots into fading arcs in two stages. While enabled, it listens for shots, and
 * OnShot records shooter, position and time in a slot of sources_; LateUpdate then works out each
 * arc's opacity and bearing from its slot and writes them to the UI. Slot i belongs to arcs[i],
 * angles[i] and alphas[i].
 */
#include "characters/DamageIndicator.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/MatchStartup.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRect.h"
#include "packages/character/Damageable.h"

void DamageIndicator::OnEnable() {
    Fit();
    listener_ = character::ShotsLanded().AddListener(
        [this](const character::LandedShot& shot) { OnShot(shot); });
}

void DamageIndicator::OnDisable() {
    character::ShotsLanded().RemoveListener(listener_);
}

void DamageIndicator::Fit() {
    // Keeps the per-arc vectors as long as arcs, which can change from outside, so it runs before
    // they are indexed. New slots start with hitAt at -1, which means free.
    sources_.resize(arcs.size());
    angles.resize(arcs.size(), 0.0f);
    alphas.resize(arcs.size(), 0.0f);
}

void DamageIndicator::OnShot(const character::LandedShot& shot) {
    engine::SceneObject* player = matchStartup ? matchStartup->localCharacter.Get() : nullptr;
    // Drops hits on others, hits without a shooter and hits the player dealt to themselves.
    if (!player || shot.victim != player || !shot.shooter || shot.shooter == player) return;
    Fit();
    if (sources_.empty()) return;
    const float now = engine::Time::time();
    auto live = [&](const Source& s) { return s.hitAt >= 0.0f && now - s.hitAt < fadeTime; };
    // The shooter's own live slot is tried first; otherwise a second hit would light a second arc.
    auto slot = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) {
        return live(s) && s.shooter.Get() == shot.shooter;
    });
    if (slot == sources_.end())
        slot = std::find_if(sources_.begin(), sources_.end(),
                            [&](const Source& s) { return !live(s); });
    // All slots are live here, so the one with the earliest hit is overwritten.
    if (slot == sources_.end()) {
        slot = std::min_element(sources_.begin(), sources_.end(),
                                [](const Source& a, const Source& b) { return a.hitAt < b.hitAt; });
    }
    slot->shooter = shot.shooter;
    // A copy, so the arc keeps its origin when the shooter moves on.
    slot->from = shot.shooter->transform().position();
    slot->hitAt = now;
    ++shown;
}

void DamageIndicator::LateUpdate() {
    Fit();
    const float now = engine::Time::time();
    engine::SceneObject* player = matchStartup->localCharacter.Get();
    const engine::Camera* camera = engine::Camera::main();
    for (size_t i = 0; i < arcs.size(); ++i) {
        Source& source = sources_[i];
        const float age = now - source.hitAt;
        // The fadeTime test also guards the division below. With a fadeTime of 1, an age of 0.25
        // gives an alpha of 0.75.
        const bool on = player && source.hitAt >= 0.0f && fadeTime > 0.0f && age < fadeTime;
        alphas[i] = on ? 1.0f - age / fadeTime : 0.0f;
        if (on) {
            // The bearing on the ground plane, from the camera's facing (the character's when
            // there is no camera).
            const engine::Transform& view = camera ? camera->transform() : player->transform();
            engine::Vector3 towards = source.from - player->transform().position();
            engine::Vector3 forward = view.forward();
            towards.y = forward.y = 0.0f;
            // A source right on the player, or a view straight up or down, has no flat direction
            // to normalize, so the last angle stays.
            if (glm::length(towards) > 1e-4f && glm::length(forward) > 1e-4f) {
                forward = glm::normalize(forward);
                // Forward (0, 0, 1) gives right (1, 0, 0), so a source at +x comes out at 90
                // degrees. Only the ratio matters to atan2, so towards needs no normalizing.
                const engine::Vector3 right(forward.z, 0.0f, -forward.x);
                angles[i] =
                    glm::degrees(std::atan2(glm::dot(towards, right), glm::dot(towards, forward)));
            }
        } else {
            // Also reached when there is no local player, so old hits don't reappear with the next
            // one.
            source.hitAt = -1.0f;
            source.shooter = nullptr;
        }
        engine::ScreenRect* arc = arcs[i].Get();
        if (!arc) continue;
        auto* image = arc->gameObject().GetComponent<engine::Image>();
        if (image && image->enabled() != on) image->SetEnabled(on);
        if (!on) continue;
        const float a = glm::radians(angles[i]);
        // At 90 degrees with the default crosshair and radius, the arc sits at (1130, 540).
        arc->screenPosition = crosshair + engine::Vector2(std::sin(a), std::cos(a)) * radius;
        arc->rotation = -angles[i];
        if (image) image->color.a = alphas[i];
    }
}

void DamageIndicator::Describe(engine::TypeBuilder<DamageIndicator>& t) {
    t.Name("DamageIndicator");
    t.Field("matchStartup", &DamageIndicator::matchStartup);
    t.Field("arcs", &DamageIndicator::arcs);
    t.Field("crosshair", &DamageIndicator::crosshair);
    t.Field("radius", &DamageIndicator::radius);
    t.Field("fadeTime", &DamageIndicator::fadeTime);
    t.Field("angles", &DamageIndicator::angles);
    t.Field("alphas", &DamageIndicator::alphas);
    t.Field("shown", &DamageIndicator::shown);
}
