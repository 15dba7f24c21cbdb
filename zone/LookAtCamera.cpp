/*
 * Sets its object's rotation once, in Start, so later camera movement is not followed; without a
 * camera it stays unturned.
 */
#include "zone/LookAtCamera.h"

namespace Cirvane {

void LookAtCamera::Start() {
    if (!Camera) return;
    transform().SetRotation(engine::LookRotation(-Camera->forward(), engine::Vec3::up));
}

void LookAtCamera::Describe(engine::TypeBuilder<LookAtCamera>& t) {
    t.Name("Cirvane.LookAtCamera");
    t.Field("Camera", &LookAtCamera::Camera);
}

}  // namespace Cirvane
