/*
 * Recomputes a warning edge's visibility and opacity each frame from the local character's current
 * health. No history is kept, so the edge goes as soon as health rises above the threshold or the
 * character is gone.
 */
#include "characters/LowHealthEdge.h"

#include <algorithm>

#include "characters/MatchStartup.h"
#include "engine/ui/Image.h"
#include "zone/SimpleHealth.h"

void LowHealthEdge::LateUpdate() {
    engine::SceneObject* character = matchStartup->localCharacter.Get();
    const auto* health = character ? character->GetComponent<Cirvane::SimpleHealth>() : nullptr;
    // Only a live player sees it: once the character is gone the end screen speaks.
    showing = health && health->Health > 0.0f && health->Health <= lowHealth;
    // Depth runs from 0 at `lowHealth` to 1 at zero health. With 10 health and a threshold of 25
    // it is 1 - 0.4 = 0.6, so the opacity is 0.35 + 0.55 * 0.6 = 0.68. The check on `lowHealth`
    // guards the division.
    const float depth = showing && lowHealth > 0.0f
                            ? 1.0f - std::clamp(health->Health / lowHealth, 0.0f, 1.0f)
                            : 0.0f;
    alpha = showing ? minAlpha + (maxAlpha - minAlpha) * depth : 0.0f;
    if (engine::Image* image = edge.Get()) {
        // The image is disabled as well as made transparent when the edge is not due.
        image->SetEnabled(showing);
        image->color.a = alpha;
    }
}

void LowHealthEdge::Describe(engine::TypeBuilder<LowHealthEdge>& t) {
    t.Name("LowHealthEdge");
    t.Field("matchStartup", &LowHealthEdge::matchStartup);
    t.Field("edge", &LowHealthEdge::edge);
    t.Field("lowHealth", &LowHealthEdge::lowHealth);
    t.Field("minAlpha", &LowHealthEdge::minAlpha);
    t.Field("maxAlpha", &LowHealthEdge::maxAlpha);
    t.Field("showing", &LowHealthEdge::showing);
    t.Field("alpha", &LowHealthEdge::alpha);
}
