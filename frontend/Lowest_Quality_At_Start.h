#pragma once
/// Gives each of the three quality levels its detail limit, leaving level 0 selected.

#include "engine/Engine.h"

/// Each time it is enabled: level 2 may use the finest models (maximum LOD 0), level 1 skips
/// one level of detail, level 0 two; level 0 stays selected.
class Lowest_Quality_At_Start : public engine::Component {
  public:
    void OnEnable() override;

    static void Describe(engine::TypeBuilder<Lowest_Quality_At_Start>& t);
};
