#include "engine/physics/Wheel.h"

#include "engine/core/Codecs.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Wheel::~Wheel() {
    if (world_) world_->Remove(*this);
}

void Wheel::OnEnable() {
    PhysicsWorld::Of(runtime()).Add(*this);
}

void Wheel::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Wheel::Describe(TypeBuilder<Wheel>& t) {
    t.Name("Wheel");
    t.Field("radius", &Wheel::radius);
    t.Field("mass", &Wheel::mass);
    t.Field("suspensionTravel", &Wheel::suspensionTravel);
    t.Field("spring", &Wheel::spring);
    t.Field("damper", &Wheel::damper);
    t.Field("forwardGrip", &Wheel::forwardGrip);
    t.Field("sideGrip", &Wheel::sideGrip);
    t.Field("driveTorque", &Wheel::driveTorque);
    t.Field("brakeTorque", &Wheel::brakeTorque);
    t.Field("steerAngle", &Wheel::steerAngle);
    t.Field("isGrounded", &Wheel::isGrounded);
    t.Field("rpm", &Wheel::rpm);
    t.Field("compression", &Wheel::compression);
    t.Field("skid", &Wheel::skid);
    t.Field("worldPosition", &Wheel::worldPosition);
    t.Field("worldRotation", &Wheel::worldRotation);
}

}  // namespace engine
