#pragma once
/// A player's health against the zone: outside the live circle it falls once a second, by more
/// with every step the zone has completed; at zero the player's object is destroyed.

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace Cirvane {

/// Health of the object it sits on, drained while the object stands outside the zone.
class SimpleHealth : public engine::Component {
  public:
    float Health = 100.0f;
    /// Where the value is shown; optional.
    engine::Ref<engine::Text> HealthText;

    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<SimpleHealth>& t);

  private:
    /// One hit: CurStep + 1 health, then the label, then the object's end at zero or below.
    void DoDamage();
    /// A hit, then a pause of one second of game time during which no hit comes.
    engine::Routine DoDamageRoutine();

    bool _wait = false;
};

}  // namespace Cirvane
