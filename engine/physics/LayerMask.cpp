/*
 * Translates between layer names, layer numbers and bit masks, and reads masks from scene JSON.
 * Names are resolved through the current runtime's project settings. The reader takes either a
 * whole number or an object with a "layers" array, and reports anything else through the read
 * context with the place where it was found.
 */
#include "engine/physics/LayerMask.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

std::string LayerMask::OutOfRange(int layer) {
    return fmt::format("layer {} is outside 0..31", layer);
}

std::string LayerMask::LayerToName(int layer) {
    return Runtime::Require().settings().LayerName(layer);
}

int LayerMask::NameToLayer(std::string_view name) {
    return Runtime::Require().settings().LayerOf(name);
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = kNothing;
    for (std::string_view name : names) {
        // A name that gives a negative layer adds nothing to the mask, so unknown names are
        // skipped silently, unlike in the JSON reader below.
        if (int layer = NameToLayer(name); layer >= 0) mask |= Of(layer);
    }
    return mask;
}

void Codec<LayerMask>::Read(LayerMask& out, const Json& v, ReadContext& c) {
    if (v.is_number_integer()) {
        // Unsigned, so that bit 31 is written 2147483648 and up rather than negative.
        if (v.is_number_unsigned() && v.get<unsigned long long>() <= 0xFFFFFFFFull) {
            out = static_cast<uint32_t>(v.get<unsigned long long>());
            return;
        }
        c.Fail("a layer mask is a number 0..4294967295, found " + detail::DescribeJson(v));
    }
    // A number written with a decimal point is accepted if it is whole and in range: 512.0 reads
    // as 512, while 1.5 fails.
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (d >= 0 && d <= 4294967295.0 && d == std::floor(d)) {
            out = static_cast<uint32_t>(d);
            return;
        }
        c.Fail("a layer mask is a number 0..4294967295, found " + detail::DescribeJson(v));
    }
    // "layers" must be the only key, so a misspelt or extra key is an error instead of being
    // ignored.
    if (!v.is_object() || !v.contains("layers") || v.size() != 1) {
        c.Fail("expected a layer mask: a number or {\"layers\": [9, \"Water\"]}, found " +
               detail::DescribeJson(v));
    }
    c.At("layers", [&] {
        const Json& layers = v["layers"];
        if (!layers.is_array()) c.Fail("expected an array of layer numbers and names");
        uint32_t mask = LayerMask::kNothing;
        // Without a runtime there are no settings to look names up in: layer numbers still read,
        // but every name fails.
        const ProjectSettings* settings =
            Runtime::Current() ? &Runtime::Current()->settings() : nullptr;
        for (size_t i = 0; i < layers.size(); ++i) {
            c.At(fmt::format("[{}]", i), [&] {
                const Json& layer = layers[i];
                if (layer.is_number_integer()) {
                    long long n = layer.get<long long>();
                    // The range is checked on the wide integer, before the cast to int could wrap
                    // a huge number into a valid layer.
                    if (n < 0 || n > 31) c.Fail(fmt::format("layer {} is outside 0..31", n));
                    mask |= LayerMask::Of(static_cast<int>(n));
                } else if (layer.is_string()) {
                    int n = settings ? settings->LayerOf(layer.get<std::string>()) : -1;
                    if (n < 0) {
                        c.Fail("no layer is named '" + layer.get<std::string>() +
                               "' in the project settings");
                    }
                    mask |= LayerMask::Of(n);
                } else {
                    c.Fail("expected a layer number or name, found " + detail::DescribeJson(layer));
                }
            });
        }
        // Written once the whole array has been read. Layers 4 and 9 give 16 + 512 = 528, a
        // repeated layer changes nothing, and an empty array gives kNothing.
        out = mask;
    });
}

}  // namespace engine
