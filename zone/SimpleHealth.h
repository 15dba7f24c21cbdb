#pragma once
/// A player's health against the zone: outside the live circle it falls once a second, by more
/// with every step the zone has completed; at zero the player's object is destroyed.

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "packages/character/Damageable.h"
#include "zone/Zone.h"

namespace Cirvane {

/// Health of the object it sits on, drained while the object stands outside the zone. Shots that
/// hit the object take from the same health, so a player has one health and one label.
class SimpleHealth : public engine::Component, public character::Damageable {
  private:
    /// True from a hit until its one-second pause has run out. The first field, so that it sits
    /// beside what the per-frame handler reads of the base (the runnable flag, the object).
    bool _wait = false;

  public:
    float Health = 100.0f;
    /// Where the value is shown; optional.
    engine::Ref<engine::Text> HealthText;

    void Start() override;
    /// Every player, every frame: defined here so that the pass runs it inline (see
    /// docs/runtime.md).
    [[gnu::always_inline]] void Update() override {
        Zone* zone = Singleton<Zone>::Instance();
        if (!zone) return;
        // Pausing after a hit: the test below could not start a hit, and it changes nothing.
        if (_wait) return;

        // Only the flat distance counts: the player's height is taken as the circle's.
        const engine::Vector3& centre = zone->CurrentSafeZone.Position;
        const float radius = zone->CurrentSafeZone.Radius;
        engine::Vector3 position = transform().position();
        position.y = centre.y;
        const float distance = engine::Distance(position, centre);

        if (distance > radius) StartRoutine(DoDamageRoutine());
    }

    /// A shot: `damage` health, the label, and the object's end at zero or below, as a zone hit.
    void TakeHit(float damage) override { LoseHealth(damage); }
    bool IsAlive() const override { return Health > 0.0f; }

    static void Describe(engine::TypeBuilder<SimpleHealth>& t);

  private:
    /// One hit: CurStep + 1 health, then the label, then the object's end at zero or below.
    void DoDamage();
    /// Takes `amount`, shows the new value, and destroys the object at zero or below.
    void LoseHealth(float amount);
    /// A hit, then a pause of one second of game time during which no hit comes.
    engine::Routine DoDamageRoutine();
};

}  // namespace Cirvane
