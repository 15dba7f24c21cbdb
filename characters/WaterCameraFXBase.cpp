/*
 * Switches two camera effects on and off as the object's trigger meets colliders tagged as water,
 * and fires the same animator trigger in both directions. The field descriptions sit in a
 * template, so a derived type can list the base's fields under its own type builder.
 */
#include "characters/WaterCameraFXBase.h"

#include "characters/WaterOnCamera.h"
#include "engine/media/Animator.h"
#include "engine/physics/Collider.h"
#include "packages/effects/BrightnessContrastSaturation.h"
#include "packages/effects/Rain.h"
#include "packages/effects/WaterDrops.h"

namespace {
const std::string kWaterTag = "Water";
const std::string kPlaySet = "playSet";
}  // namespace

// A pure virtual destructor still needs a body, because the derived destructor calls it.
WaterCameraFXBase::~WaterCameraFXBase() = default;

void WaterCameraFXBase::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().tag() != kWaterTag) return;
    brightFilter->SetEnabled(true);
    rainAnim->SetTrigger(kPlaySet);
    waterPro->SetEnabled(true);
}

void WaterCameraFXBase::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().tag() != kWaterTag) return;
    brightFilter->SetEnabled(false);
    rainAnim->SetTrigger(kPlaySet);
    waterPro->SetEnabled(false);
}

template <class T>
void WaterCameraFXBase::DescribeEffects(engine::TypeBuilder<T>& t) {
    t.Field("waterPro", &WaterCameraFXBase::waterPro);
    t.Field("waterProRain", &WaterCameraFXBase::waterProRain);
    t.Field("brightFilter", &WaterCameraFXBase::brightFilter);
    t.Field("rainAnim", &WaterCameraFXBase::rainAnim);
}

// The template's body is visible only in this file, so the instantiation that
// WaterOnCamera::Describe links against must be named here.
template void WaterCameraFXBase::DescribeEffects(engine::TypeBuilder<WaterOnCamera>& t);

void WaterCameraFXBase::Describe(engine::TypeBuilder<WaterCameraFXBase>& t) {
    t.Name("WaterCameraFXBase");
    DescribeEffects(t);
}
