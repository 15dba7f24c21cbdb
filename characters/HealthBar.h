#pragma once
/// The local player's health as a bar beside the health label: its fill is the share of health
/// left, and it flashes for a moment whenever health drops.

#include "engine/Engine.h"

namespace engine {
class Image;
}
class MatchStartup;

class HealthBar : public engine::Component {
  public:
    /// Whose character's health shows.
    engine::Ref<MatchStartup> matchStartup;
    /// The bar's fill (a filled image).
    engine::Ref<engine::Image> fill;
    /// Health of a full bar.
    float maxHealth = 100.0f;
    engine::Color normalColor{0.3f, 0.85f, 0.35f, 0.9f};
    engine::Color flashColor{1.0f, 0.25f, 0.2f, 1.0f};
    /// Seconds a flash lasts after health drops.
    float flashTime = 0.3f;

    // State.
    float health = 0.0f;
    bool flashing = false;

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<HealthBar>& t);

  private:
    float flashUntil_ = -1.0f;
    bool seen_ = false;
};
