#pragma once
/// A half-line in world space.

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin{0.0f};
    /// Unit length.
    Vector3 direction{0.0f, 0.0f, 1.0f};

    /// The point `distance` along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
