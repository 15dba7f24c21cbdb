#pragma once
/// Designer-drawn curves: keyframes with tangents, evaluated as cubic Hermite segments.

#include <vector>

namespace engine {

/// One key of a curve: its time and value and the slopes on either side of it.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// A curve drawn in the scene editor. Keys are kept sorted by time; code that fills `keys`
/// directly calls SortKeys() before evaluating.
class Curve {
  public:
    Curve() = default;
    /// Takes the keys in any order and sorts them by time (keys with equal times keep their order).
    explicit Curve(std::vector<Keyframe> keyframes);

    /// A straight line through (t0, v0) and (t1, v1), held flat outside them.
    static Curve Linear(float t0, float v0, float t1, float v1);
    /// One key at time 0: the value everywhere.
    static Curve Constant(float value);

    /// Inserts a key after any key with the same or an earlier time.
    void AddKey(Keyframe key);
    /// Sorts `keys` by time, keeping the order of keys with equal times.
    void SortKeys();

    /// The curve's value at `t`: 0 without keys, the end keys' values outside their times, and
    /// between two keys the Hermite blend of their values and tangents (a step that holds the
    /// earlier value when either facing tangent is infinite).
    float Evaluate(float t) const;

    std::vector<Keyframe> keys;
};

}  // namespace engine
