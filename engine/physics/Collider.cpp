/*
 * Ties colliders to the physics world and gives scripts their static physics queries. A collider
 * joins the world when enabled and leaves it when disabled or destroyed; in between, its setters
 * report changes through ShapeChanged. The Physics functions find the world of the current runtime
 * and forward to it, so they need a runtime to be there.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

// A collider destroyed while still in the world must take itself out, or the world would keep a
// dangling pointer.
Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    ShapeChanged();
}

RigidBody* Collider::attachedRigidbody() const {
    // The body on its own object or the nearest above it, unless a character controller comes
    // first (a controller carries nothing).
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const SceneObject& object = t->gameObject();
        // The body is looked for before the controller, so on an object with both, the body wins.
        // Disabled ones are passed over and the climb goes on to the parent.
        if (auto* body = object.GetComponent<RigidBody>(); body && body->isActiveAndEnabled())
            return body;
        if (auto* cc = object.GetComponent<CharacterController>(); cc && cc->isActiveAndEnabled())
            return nullptr;
    }
    return nullptr;
}

// world_ is not set here: it is private, and PhysicsWorld maintains it as a friend.
void Collider::OnEnable() {
    PhysicsWorld::Of(runtime()).Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::ShapeChanged() {
    // Outside the world there is nothing to rebuild. The world is given the object rather than
    // this one collider.
    if (world_) world_->Changed(gameObject());
}

// ---- what queries and callbacks hand out ----

SceneObject& RaycastHit::gameObject() const {
    // Needs a collider, so read a hit only after a Raycast that returned true.
    return collider->gameObject();
}
Transform& RaycastHit::transform() const {
    return collider->transform();
}
RigidBody* RaycastHit::rigidbody() const {
    return collider->attachedRigidbody();
}

SceneObject& Collision::gameObject() const {
    // Throws instead of dereferencing null; transform() below gets the same check by going through
    // here.
    if (!collider) throw MissingReferenceError("the collision has no collider");
    return collider->gameObject();
}
Transform& Collision::transform() const {
    return gameObject().transform();
}

// ---- queries on the running runtime's world ----

namespace {
PhysicsWorld& World() {
    return PhysicsWorld::Of(Runtime::Require());
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask) {
    return World().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    return World().Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      uint32_t layerMask) {
    RaycastHit ignored;
    return World().Raycast(origin, direction, ignored, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius,
                                              uint32_t layerMask) {
    return World().OverlapSphere(center, radius, layerMask);
}

std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                               float radius, uint32_t layerMask) {
    return World().OverlapCapsule(point0, point1, radius, layerMask);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    LayerMask::Of(layer1);  // throws outside 0..31
    LayerMask::Of(layer2);
    // The settings store which layers meet, while this interface speaks of ignoring, hence the
    // negation here and in IgnoreLayerCollision.
    return !Runtime::Require().settings().LayersMeet(layer1, layer2);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    LayerMask::Of(layer1);
    LayerMask::Of(layer2);
    Runtime& runtime = Runtime::Require();
    // Nothing to do when the matrix already agrees: with ignore true and layers that don't meet,
    // both sides are false.
    if (runtime.settings().LayersMeet(layer1, layer2) == !ignore) return;
    runtime.settings().SetLayersMeet(layer1, layer2, !ignore);
    // Told only after the settings hold the new value, so that the world can read the matrix as it
    // now stands.
    PhysicsWorld::Of(runtime).LayerMatrixChanged();
}

Vector3 Physics::gravity() {
    return World().gravity();
}

void Physics::SetGravity(const Vector3& gravity) {
    World().SetGravity(gravity);
}

void Physics::SyncTransforms() {
    World().SyncTransforms();
}

}  // namespace engine
