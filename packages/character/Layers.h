#pragma once
/// The game's physics layers as the character package uses them, and the type of its layer-mask
/// fields.

#include <cstdint>

#include "engine/physics/Physics.h"

namespace character {

inline constexpr int kDefaultLayer = 0;
inline constexpr int kWaterLayer = 4;
inline constexpr int kPlayerLayer = 8;
inline constexpr int kEnemyLayer = 10;
inline constexpr int kVehicleLayer = 11;
inline constexpr int kItemLayer = 12;

/// A layer-mask field in scene data (bit i for layer i).
using MaskField = int;

constexpr MaskField MaskOf(std::initializer_list<int> layers) {
    uint32_t bits = 0;
    for (int layer : layers)
        bits |= engine::LayerMask::Of(layer);
    return static_cast<MaskField>(bits);
}

}  // namespace character
