#pragma once
/// The game's physics layers as the character package uses them, and the type of its layer-mask
/// fields.

#include <cstdint>
#include <initializer_list>

#include "engine/physics/Physics.h"

namespace character {

inline constexpr int kDefaultLayer = 0;
inline constexpr int kWaterLayer = 4;
inline constexpr int kPlayerLayer = 8;
inline constexpr int kEnemyLayer = 10;
inline constexpr int kVehicleLayer = 11;
inline constexpr int kItemLayer = 12;

/// A layer-mask field: a number or {"layers": [0, "Enemy"]} in scene data.
using MaskField = engine::LayerMask;

constexpr MaskField MaskOf(std::initializer_list<int> layers) {
    uint32_t bits = 0;
    for (int layer : layers)
        bits |= engine::LayerMask::Of(layer);
    return MaskField(bits);
}

}  // namespace character
