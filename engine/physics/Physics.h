#pragma once
/// Physics queries and the records that physics callbacks and queries hand to game code: ray
/// casts, overlap spheres, hits, collisions and force modes.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

/// How AddForce treats its vector.
enum class ForceMode {
    Force,           ///< continuous force (N) over the next physics step; mass counts
    Acceleration,    ///< continuous acceleration over the next physics step; mass ignored
    Impulse,         ///< instant change of momentum; mass counts
    VelocityChange,  ///< instant change of velocity; mass ignored
};

/// The closest hit of a ray cast.
struct RaycastHit {
    /// The collider hit (none when the ray hit nothing, or once it is destroyed).
    Ref<Collider> collider;
    Vector3 point{0.0f};
    /// The surface normal at the hit, pointing out of the collider.
    Vector3 normal{0.0f};
    /// From the ray's origin to the point.
    float distance = 0.0f;

    /// The collider's object and placement; throw MissingReferenceError when there is none.
    SceneObject& gameObject() const;
    Transform& transform() const;
    /// The rigid body of the collider's object, or nullptr.
    RigidBody* rigidbody() const;
};

/// One point where two colliders touch, seen from the object receiving the callback.
struct ContactPoint {
    Vector3 point{0.0f};
    /// Points from the other collider towards this one.
    Vector3 normal{0.0f};
    /// Negative when the two overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter receives: the other side of the contact.
struct Collision {
    /// The other object's collider.
    Collider* collider = nullptr;
    /// The other object's rigid body, or nullptr.
    RigidBody* rigidbody = nullptr;
    /// The other's velocity subtracted from this one's, at the time of contact.
    Vector3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;

    SceneObject& gameObject() const;
    Transform& transform() const;
};

/// World queries and settings of the running runtime's physics.
struct Physics {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// The closest collider on a layer in `layerMask` that the ray from `origin` along `direction`
    /// meets within `maxDistance`, trigger colliders included. A collider that contains the
    /// origin is not hit. Returns false (and leaves `hit` alone) when nothing is hit.
    /// Without a mask every layer but "Ignore Raycast" is tested. A hit at exactly
    /// `maxDistance` counts.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    /// Whether anything is hit, as Raycast.
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers);

    /// Every collider on a layer in `layerMask` that touches or lies inside the sphere, triggers
    /// included, in the order the colliders were enabled.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                uint32_t layerMask = LayerMask::kEverything);
    /// The same for the capsule round the segment from `point0` to `point1` (the centres of its
    /// two caps).
    static std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                                 float radius,
                                                 uint32_t layerMask = LayerMask::kEverything);

    /// Whether colliders on the two layers ignore each other (the project's collision matrix).
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    /// Changes the collision matrix for the rest of the run; trigger pairs that no longer meet
    /// get their exits in the next physics step. Layers outside 0..31 throw std::out_of_range.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);

    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);

    /// Moves every collider to its object's placement now (each physics step does it anyway);
    /// queries in between see colliders where the last step left them, except those enabled or
    /// changed since and character controllers, which are where they are now. Layers are never
    /// late: a query tests each collider's layer as its object has it at the moment.
    static void SyncTransforms();
};

}  // namespace engine
