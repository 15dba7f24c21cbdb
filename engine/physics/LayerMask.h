#pragma once
/// Layer masks: 32 bits, bit i for layer i (`1 << layer`). A field of this type reads from scene
/// data as a number (0..4294967295, so bit 31 is written as an unsigned value) or as a list of
/// layers by number or by their names in the project settings: `{"layers": [9, "Water"]}`.
/// Dumps write the number.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Codecs.h"

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr uint32_t kNothing = 0u;
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;
    /// Every layer but "Ignore Raycast" (2): what a ray cast tests when no mask is given.
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    uint32_t value = kNothing;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}  // NOLINT: masks read as numbers
    constexpr operator uint32_t() const { return value; }

    /// Whether `layer` is a layer number at all (0..31).
    static constexpr bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
    /// The mask of one layer. A number outside 0..31 is an error: std::out_of_range.
    static constexpr uint32_t Of(int layer) {
        if (!IsLayer(layer)) throw std::out_of_range(OutOfRange(layer));
        return 1u << static_cast<uint32_t>(layer);
    }
    /// Whether `mask` holds `layer` (never for a number outside 0..31).
    static constexpr bool Contains(uint32_t mask, int layer) {
        return IsLayer(layer) && ((mask >> static_cast<uint32_t>(layer)) & 1u);
    }

    /// The running runtime's name of a layer ("" for an unnamed one or a number outside 0..31).
    static std::string LayerToName(int layer);
    /// The layer of that name in the running runtime's settings, or -1.
    static int NameToLayer(std::string_view name);
    /// The mask of the named layers; names that no layer has add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);

    /// The message for a layer number outside 0..31.
    static std::string OutOfRange(int layer);
};

template <>
struct Codec<LayerMask> {
    static void Read(LayerMask& out, const Json& v, ReadContext& c);
    static Json Write(const LayerMask& v) { return v.value; }
};

}  // namespace engine
