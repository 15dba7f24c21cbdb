/*
 * Ties a wheel to its world's lifetime and describes its data. Enabling adds it to the runtime's
 * PhysicsWorld, and disabling or destruction removes it if `world_` is still set.
 */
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
    // Settings and inputs are bound straight to public members, with no setter to notify the
    // world; that suffices for the inputs, which every step reads afresh.
    t.Field("radius", &Wheel::radius, Range{0.0f, 100.0f});
    t.Field("mass", &Wheel::mass, Range{0.0f, 1e06f});
    t.Field("suspensionTravel", &Wheel::suspensionTravel, Range{0.0f, 100.0f});
    t.Field("spring", &Wheel::spring, Range{0.0f, 1e09f});
    t.Field("damper", &Wheel::damper, Range{0.0f, 1e09f});
    t.Field("forwardGrip", &Wheel::forwardGrip, Range{0.0f, 100.0f});
    t.Field("sideGrip", &Wheel::sideGrip, Range{0.0f, 100.0f});
    t.Field("driveTorque", &Wheel::driveTorque, Range{-1e09f, 1e09f});
    t.Field("brakeTorque", &Wheel::brakeTorque, Range{0.0f, 1e09f});
    t.Field("steerAngle", &Wheel::steerAngle, Range{-90.0f, 90.0f});
    // Values the step writes are registered through Working, apart from the fields above, and
    // carry no range.
    t.Working("isGrounded", &Wheel::isGrounded);
    t.Working("rpm", &Wheel::rpm);
    t.Working("compression", &Wheel::compression);
    t.Working("skid", &Wheel::skid);
    t.Working("worldPosition", &Wheel::worldPosition);
    t.Working("worldRotation", &Wheel::worldRotation);
}

}  // namespace engine
