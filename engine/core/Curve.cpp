#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}
}  // namespace

Curve::Curve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    SortKeys();
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::Constant(float value) {
    return Curve({{0.0f, value, 0.0f, 0.0f}});
}

void Curve::AddKey(Keyframe key) {
    keys.insert(std::upper_bound(keys.begin(), keys.end(), key, EarlierKey), key);
}

void Curve::SortKeys() {
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
}

float Curve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;

    // Outside the keys (and for a NaN time) the curve holds the end values.
    if (!(t > keys.front().time)) return keys.front().value;
    if (!(t < keys.back().time)) return keys.back().value;

    // The segment [k0, k1) holding t; its length is positive because t lies strictly inside it.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    // The Hermite blend as a cubic in s, evaluated by Horner's rule: a straight segment (tangents
    // equal to its slope) has zero cubic and square terms and so gives exact values on the line.
    const float a = 2.0f * k0.value - 2.0f * k1.value + m0 + m1;
    const float b = -3.0f * k0.value + 3.0f * k1.value - 2.0f * m0 - m1;
    return ((a * s + b) * s + m0) * s + k0.value;
}

}  // namespace engine
