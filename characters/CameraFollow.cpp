/*
 * Moves the camera by a fixed fraction of the remaining gap per physics step, so it slows as it
 * nears the target.
 */
#include "characters/CameraFollow.h"

namespace {
constexpr float kFollowFactor = 0.1f;
}

void CameraFollow::FixedUpdate() {
    const engine::Vector3 here = transform().position();
    const engine::Vector3 there = target->position();
    const engine::Vector3 desired{there.x, here.y, there.z + ZOffset};
    // A gap of 10 units becomes 9, then 8.1.
    engine::Vector3 next = engine::Lerp(here, desired, kFollowFactor);
    next.y = here.y;  // exactly, whatever the rounding
    transform().SetPosition(next);
}

void CameraFollow::Describe(engine::TypeBuilder<CameraFollow>& t) {
    t.Name("CameraFollow");
    t.Field("target", &CameraFollow::target);
    t.Field("ZOffset", &CameraFollow::ZOffset);
}
