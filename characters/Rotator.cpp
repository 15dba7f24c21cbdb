/*
 * Turns the object a little each frame, by an angle scaled with the frame time, so the spin does
 * not depend on the frame rate: 90 degrees a second over 0.02 seconds gives 1.8 degrees.
 */
#include "characters/Rotator.h"

void Rotator::Update() {
    const float angle = engine::Time::deltaTime() * speed;
    // The row order matters: each turn is about the object's own axes as the earlier turns left
    // them, and turns about different axes do not commute.
    const struct {
        bool set;
        engine::Vector3 axis;
        float sign;
    } steps[] = {{ForwardX, engine::Vec3::right, 1.0f},   {ForwardY, engine::Vec3::up, 1.0f},
                 {ForwardZ, engine::Vec3::forward, 1.0f}, {ReverseX, engine::Vec3::right, -1.0f},
                 {ReverseY, engine::Vec3::up, -1.0f},     {ReverseZ, engine::Vec3::forward, -1.0f}};
    for (const auto& step : steps) {
        if (step.set) transform().Rotate(step.axis, step.sign * angle, engine::Space::Self);
    }
}

void Rotator::Describe(engine::TypeBuilder<Rotator>& t) {
    t.Name("Rotator");
    t.Field("speed", &Rotator::speed);
    t.Field("ForwardX", &Rotator::ForwardX);
    t.Field("ForwardY", &Rotator::ForwardY);
    t.Field("ForwardZ", &Rotator::ForwardZ);
    t.Field("ReverseX", &Rotator::ReverseX);
    t.Field("ReverseY", &Rotator::ReverseY);
    t.Field("ReverseZ", &Rotator::ReverseZ);
}
