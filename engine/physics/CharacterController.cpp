/*
 * Keeps a character capsule's settings and passes its moves to the physics world. Changes to
 * radius, height or collision detection go through ShapeChanged, while slope limit, step offset
 * and gravity are plain values that need no rebuilt shape. Move hands the sliding and stepping to
 * PhysicsWorld, which as a friend can write the private state.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Codecs.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void CharacterController::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    // Dropping the gathered speed lets a later switch back to gravity start the fall from rest.
    if (!useGravity) fallSpeed_ = 0.0f;
}

void CharacterController::SetDetectCollisions(bool detectCollisions) {
    // Setting the same value again returns early, so the world isn't told of a change that did not
    // happen.
    if (detectCollisions_ == detectCollisions) return;
    detectCollisions_ = detectCollisions;
    ShapeChanged();
}

uint32_t CharacterController::Move(const Vector3& motion) {
    // While disabled or on an inactive object the controller has no shape in the world, so the
    // whole motion is added to the position and no touch is reported.
    if (!inWorld()) {
        transform().SetPosition(transform().position() + motion);
        return kCollisionNone;
    }
    return PhysicsWorld::Of(runtime()).Move(*this, motion);
}

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
    t.Name("CharacterController");
    t.Property<Vector3>(
        "center", [](const CharacterController& c) { return c.center(); },
        [](CharacterController& c, Vector3 v) { c.SetCenter(v); });
    t.Property<float>(
        "radius", [](const CharacterController& c) { return c.radius(); },
        [](CharacterController& c, float v) { c.SetRadius(v); }, Range{0.0f, 10000.0f});
    t.Property<float>(
        "height", [](const CharacterController& c) { return c.height(); },
        [](CharacterController& c, float v) { c.SetHeight(v); }, Range{0.0f, 10000.0f});
    t.Property<float>(
        "slopeLimit", [](const CharacterController& c) { return c.slopeLimit(); },
        [](CharacterController& c, float v) { c.SetSlopeLimit(v); }, Range{0.0f, 180.0f});
    t.Property<float>(
        "stepOffset", [](const CharacterController& c) { return c.stepOffset(); },
        [](CharacterController& c, float v) { c.SetStepOffset(v); }, Range{0.0f, 10000.0f});
    t.Property<bool>(
        "useGravity", [](const CharacterController& c) { return c.useGravity(); },
        [](CharacterController& c, bool v) { c.SetUseGravity(v); });
    // Goes through the setter, as a direct write to the field would leave the world with the old
    // shape.
    t.Property<bool>(
        "detectCollisions", [](const CharacterController& c) { return c.detectCollisions(); },
        [](CharacterController& c, bool v) { c.SetDetectCollisions(v); });
    // Written by Move; a scene's value holds until the first move.
    t.Property<bool>(
        "isGrounded", [](const CharacterController& c) { return c.isGrounded(); },
        [](CharacterController& c, bool v) { c.isGrounded_ = v; });
}

}  // namespace engine
