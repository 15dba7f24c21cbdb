/*
 * Reads the local character's health late in each frame and shows it as a fill share and a colour.
 * A drop against the value kept from the previous frame starts a flash, which runs on a stored end
 * time and not on a countdown. Before the character spawns nothing is touched; after it is gone,
 * health reads as zero.
 */
#include "characters/HealthBar.h"

#include "characters/MatchStartup.h"
#include "engine/ui/Image.h"
#include "zone/SimpleHealth.h"

void HealthBar::LateUpdate() {
    const float now = engine::Time::time();
    engine::SceneObject* character = matchStartup->localCharacter.Get();
    const auto* source = character ? character->GetComponent<Cirvane::SimpleHealth>() : nullptr;
    // Once the character is gone the bar is empty.
    const float current = source ? std::max(source->Health, 0.0f) : 0.0f;
    // `Get()` gives null both before the spawn and after the character is gone; `WasSet()` tells
    // the two apart.
    if (!character && !matchStartup->localCharacter.WasSet()) return;  // not spawned yet
    // The first reading has nothing to be compared with, so `seen_` keeps it from flashing. A
    // further drop during a flash moves the end on: drops at 10.0 and 10.2 with a `flashTime` of
    // 0.3 flash until 10.5.
    if (seen_ && current < health) flashUntil_ = now + flashTime;
    seen_ = true;
    health = current;
    flashing = now < flashUntil_;
    if (engine::Image* image = fill.Get()) {
        // 40 health of 100 fills 0.4 of the bar; a `maxHealth` of zero or less gives an empty bar
        // instead of a division by zero.
        image->SetFillAmount(maxHealth > 0.0f ? health / maxHealth : 0.0f);
        image->color = flashing ? flashColor : normalColor;
    }
}

void HealthBar::Describe(engine::TypeBuilder<HealthBar>& t) {
    t.Name("HealthBar");
    t.Field("matchStartup", &HealthBar::matchStartup);
    t.Field("fill", &HealthBar::fill);
    t.Field("maxHealth", &HealthBar::maxHealth);
    t.Field("normalColor", &HealthBar::normalColor);
    t.Field("flashColor", &HealthBar::flashColor);
    t.Field("flashTime", &HealthBar::flashTime);
    t.Field("health", &HealthBar::health);
    t.Field("flashing", &HealthBar::flashing);
}
