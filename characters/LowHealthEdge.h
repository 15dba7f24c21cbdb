#pragma once
/// A red edge round the screen while the local player's health is low: it appears at
/// `lowHealth` and deepens as health falls towards zero.

#include "engine/Engine.h"

namespace engine {
class Image;
}
class MatchStartup;

class LowHealthEdge : public engine::Component {
  public:
    /// Whose health counts.
    engine::Ref<MatchStartup> matchStartup;
    /// The full-screen edge image, enabled while it shows.
    engine::Ref<engine::Image> edge;
    /// At or below this health the edge shows (the health label turns red there too).
    float lowHealth = 25.0f;
    /// The edge's opacity at `lowHealth` and at zero health.
    float minAlpha = 0.35f;
    float maxAlpha = 0.9f;

    // State.
    bool showing = false;
    float alpha = 0.0f;

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<LowHealthEdge>& t);
};
