// The physics facade: the runtime's colliders, bodies and controllers on top of Bullet. This is
// the only file that speaks Bullet; everything public is in the engine's own terms.
//
// Implemented features
//  [x] Box, sphere, capsule, plane and static triangle-mesh colliders; centre and size in the
//      object's local space, following its placement and scale; trigger flag; layer and tag
//      from the object.
//  [x] Rigid bodies: mass, gravity switch, kinematic flag, linear and angular velocity read and
//      written whole, forces in four modes. A body's shape is the compound of the solid
//      colliders of its object and of the objects below it, down to the next body or
//      controller (worked out again when bodies, controllers or the hierarchy change); trigger
//      colliders below a body ride along with it. Colliders without a body are static.
//  [x] Continuous collision detection per body: swept when it moves further than half its size
//      in a step.
//  [x] MovePosition / MoveRotation: a kinematic body travels through the step with the
//      velocity of the move, pushing dynamic bodies and carrying those resting on it; a
//      kinematic body moved through its transform teleports.
//  [x] Character controller: collide-and-slide Move against solid colliders (side contacts do
//      not lift it), step offset, pushes the dynamic bodies it walks into, grounded flag,
//      gravity and collisions switchable.
//  [x] Per physics step: placements read from transforms, the simulation, bodies written back,
//      then trigger exits, trigger enters and collision enters, delivered to every component of
//      the collider's object and then of its body's object (disabled ones too), never to
//      inactive objects.
//  [x] Ray casts (closest hit, a hit at exactly the maximum length included, capsules worked out
//      exactly, layer mask, triggers hit, a collider containing the origin skipped) and overlap
//      spheres and capsules (touching counts, triggers included, enabling order). Queries read each
//      collider's object's layer as it is now.
//  [x] The project's layer collision matrix: ignored layer pairs neither collide nor trigger,
//      and character controllers pass through them; changing it (or an object's layer)
//      filters that object's pairs anew.
//  [x] A settable centre of mass per body (the object's origin by default); forces at a point.
//  [x] Wheeled vehicles: the wheels below a dynamic body (down to the next body or controller)
//      make one Bullet raycast vehicle on it, in their enabling order. Per wheel: a suspension
//      ray straight down the chassis from the wheel's object (meeting what the wheel's layer
//      meets in the collision matrix, never triggers or the chassis's own colliders), a spring
//      in N/m and a damper in N s/m, drive and brake torque and a steer angle read every step,
//      and a tyre of our own in place of Bullet's: forward and side grip share one limit, the
//      load on the wheel times each grip (a friction ellipse), brakes and rolling resistance
//      hold the rolling towards a stop up to their torque. Read back after each step: grounded,
//      compression, skid, rpm (from the ground speed; in the air drive and brake spin the wheel
//      against its inertia, half mass times radius squared) and the wheel's world pose.
// Missing features
//  [ ] Collision stay / exit and trigger stay callbacks.
//  [ ] Physic materials (friction and bounce are Bullet's defaults), drag, joints, rotation
//      constraints.
//  [ ] The collision matrix sees a body's compound on the body's layer (queries see each
//      collider on its own object's layer).
//  [ ] The controller's pushes ignore mass: a pushed body moves at least as fast as the
//      controller along the push.
//  [ ] Queries between physics steps see colliders where the last step (or SyncTransforms) put
//      them; colliders enabled since, and controllers moved since, are where they are now.
//  [ ] Wheels: a wheel's mount point is read when its vehicle is built (a wheel joins or
//      leaves, a chassis is rebuilt, or the hierarchy changes which body a wheel is under); the
//      ground takes no reaction (a car pushes a dynamic body it drives on only through its
//      colliders); no differential, no wheel slip spin while grounded, no camber; suspension
//      force is capped at kMaxSuspensionForce.

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Wheel.h"

namespace engine {

namespace {

// Broadphase groups: static colliders never meet each other.
constexpr int kGroupStatic = 1;
constexpr int kGroupMoving = 2;
constexpr int kGroupAll = kGroupStatic | kGroupMoving;
/// Two colliders touch when their surfaces are at most this far apart.
constexpr float kTouchDistance = 1e-3f;
/// The gap a character controller keeps to what it slides along.
constexpr float kSkinWidth = 0.01f;
/// Ray casts of unbounded length stop here.
constexpr float kLongestRay = 1e6f;
constexpr float kSmallest = 1e-4f;
constexpr int kSlideIterations = 4;
constexpr float kDefaultGravity = -9.81f;
/// A wheel's spring pushes with at most this force, newtons.
constexpr float kMaxSuspensionForce = 1e6f;
/// Rolling resistance: a share of the load on a wheel that always slows its rolling.
constexpr float kRollingResistance = 0.015f;
constexpr float kTwoPi = 6.28318530718f;

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

}  // namespace

// ---- the world's records ----

namespace detail {
struct PhysicsObject;
}

/// One Bullet collision object: a body made of its object's solid colliders, a controller's
/// capsule, or a single collider.
struct Actor {
    detail::PhysicsObject* owner = nullptr;
    /// The colliders in the shape: the compound's children in order, or the one collider.
    std::vector<Collider*> colliders;
    bool compound = false;
    bool trigger = false;       // reports overlaps only
    bool responseless = false;  // blocks nothing (triggers, a controller with collisions off)
    bool isBody = false;
    bool isController = false;
    btTransform offset = btTransform::getIdentity();        // from the object's placement
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the last is the actor's own
    std::unique_ptr<btTriangleMesh> mesh;
    // A static or kinematic collision object lives inside the actor, so that reaching the
    // actor from a Bullet callback costs no further memory access.
    std::optional<btCollisionObject> plain;
    std::unique_ptr<btRigidBody> rigid;   // bodies are few: kept apart to keep actors small
    btCollisionObject* object = nullptr;  // whichever of the two is in use
    Collider* single = nullptr;           // the collider of a non-compound actor
    uint64_t singleSerial = 0;
    std::vector<uint64_t> serials;      // the colliders' enabling order
    btVector3 velocityBefore{0, 0, 0};  // at the start of the step

    btCollisionShape* shape() const { return shapes.back().get(); }
    btRigidBody* body() const { return isBody ? static_cast<btRigidBody*>(object) : nullptr; }
    Collider* ColliderAt(int index) const {
        if (!compound) return single;
        if (index >= 0 && index < static_cast<int>(colliders.size())) {
            return colliders[static_cast<size_t>(index)];
        }
        return colliders.empty() ? nullptr : colliders.front();
    }
    /// The enabling order of ColliderAt(index).
    uint64_t SerialAt(int index) const {
        if (!compound) return singleSerial;
        if (index >= 0 && index < static_cast<int>(serials.size())) {
            return serials[static_cast<size_t>(index)];
        }
        return serials.empty() ? 0 : serials.front();
    }
};

namespace detail {
/// Everything the world holds for one scene object.
struct PhysicsObject {
    SceneObject* object = nullptr;
    std::vector<Collider*> colliders;  // in the world, in enabling order
    RigidBody* body = nullptr;
    CharacterController* controller = nullptr;
    std::vector<std::unique_ptr<Actor>> actors;
    Actor* bodyActor = nullptr;
    Actor* controllerActor = nullptr;
    bool dirty = false;  // waiting in the world's list for a rebuild
    size_t index = 0;    // in the world's creation order
    int layer = 0;       // the object's layer, also in each collision object's user index
    // The placement last given to or read from Bullet.
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    /// The body whose shape holds this object's solid colliders (an ancestor's, up to the first
    /// body or controller), or nullptr.
    PhysicsObject* host = nullptr;
    /// The objects whose solid colliders this body holds.
    std::vector<PhysicsObject*> guests;
    /// A guest's placement in its host's unscaled space when the host's shape was built.
    btTransform relative = btTransform::getIdentity();

    bool moving() const { return body || controller || host; }
    bool dynamic() const { return bodyActor && !body->isKinematic(); }
};
}  // namespace detail

using detail::PhysicsObject;

namespace {

/// Two colliders that touch, lower serial first.
struct Pair {
    uint64_t first = 0, second = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool operator<(const Pair& o) const {
        return first != o.first ? first < o.first : second < o.second;
    }
    bool operator==(const Pair& o) const { return first == o.first && second == o.second; }
};

struct ContactEvent {
    Pair pair;
    std::vector<ContactPoint> contacts;  // seen from a
    Vector3 relativeVelocity{0.0f};      // a's velocity minus b's
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;
};

Actor* ActorOf(const btCollisionObject* object) {
    return object ? static_cast<Actor*>(object->getUserPointer()) : nullptr;
}

}  // namespace

/// Which pairs Bullet may track: those of the broadphase groups whose layers meet in the project's
/// collision matrix.
struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
            return false;
        }
        if (!settings) return true;
        const Actor* a = ActorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Actor* b = ActorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return !a || !b || Meet(*a, *b);
    }
    bool Meet(const Actor& a, const Actor& b) const {
        return settings->LayersMeet(a.owner->layer, b.owner->layer);
    }

    const ProjectSettings* settings = nullptr;
};

// ---- wheeled vehicles ----

namespace {

/// Where the segment `from`..`to` enters a box placed at `where`: the fraction along it and the
/// outward normal; none when it misses or starts inside.
std::optional<std::pair<float, btVector3>> RayIntoBox(const btTransform& where,
                                                      const btBoxShape& box, const btVector3& from,
                                                      const btVector3& to) {
    const btTransform back = where.inverse();
    const btVector3 start = back * from;
    const btVector3 along = back * to - start;
    const btVector3 half = box.getHalfExtentsWithMargin();
    float enter = 0.0f, leave = 1.0f, side = 0.0f;
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(along[k]) < 1e-12f) {
            if (start[k] < -half[k] || start[k] > half[k]) return std::nullopt;
            continue;
        }
        float near = (-half[k] - start[k]) / along[k];
        float far = (half[k] - start[k]) / along[k];
        float face = -1.0f;  // entering through the face on the negative side
        if (near > far) {
            std::swap(near, far);
            face = 1.0f;
        }
        if (near > enter) {
            enter = near;
            axis = k;
            side = face;
        }
        leave = std::min(leave, far);
        if (enter > leave) return std::nullopt;
    }
    if (axis < 0) return std::nullopt;
    btVector3 normal(0, 0, 0);
    normal[axis] = side;
    return std::pair{enter, where.getBasis() * normal};
}

/// A wheel's suspension ray: the closest solid collider whose layer meets the wheel's, not one of
/// the chassis's own.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        // Bullet's default ray test against convex shapes strays by centimetres on large ones
        // (the ground); the GJK cast is exact enough for a suspension.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Actor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!actor || actor->responseless) return false;
        if (actor->owner == chassis || actor->owner->host == chassis) return false;
        return !settings || settings->LayersMeet(layer, actor->object->getUserIndex());
    }
    /// Boxes are met exactly: Bullet's convex ray tests stray by centimetres on a box as large
    /// as the match's ground, far from its centre.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        btTransform where = object->getWorldTransform();
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->isCompound() && result.m_localShapeInfo) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            const int child = result.m_localShapeInfo->m_triangleIndex;
            if (child >= 0 && child < compound->getNumChildShapes()) {
                where = where * compound->getChildTransform(child);
                shape = compound->getChildShape(child);
            }
        }
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            auto exact = RayIntoBox(where, *static_cast<const btBoxShape*>(shape), m_rayFromWorld,
                                    m_rayToWorld);
            if (!exact || exact->first > m_closestHitFraction) return m_closestHitFraction;
            result.m_hitFraction = exact->first;
            result.m_hitNormalLocal = exact->second;
            normalInWorldSpace = true;
        }
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const PhysicsObject* chassis = nullptr;
    const ProjectSettings* settings = nullptr;
    int layer = 0;
};

/// Bullet's raycast vehicle with the runtime's wheels: their rays follow the layer matrix, and
/// the tyre model is ours (see the list at the top of this file).
class DrivenVehicle : public btRaycastVehicle, public btVehicleRaycaster {
  public:
    DrivenVehicle(const btVehicleTuning& tuning, btRigidBody* chassisBody, btCollisionWorld& world)
        : btRaycastVehicle(tuning, chassisBody, this), world_(world) {}

    PhysicsObject* chassis = nullptr;
    std::vector<Wheel*> wheels;  // beside Bullet's wheel infos, in the same order
    std::vector<int> layers;     // each wheel's object's layer, this step
    const ProjectSettings* settings = nullptr;

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        // Bullet casts each wheel from its hard point: that tells which wheel asks.
        WheelRay ray(from, to);
        ray.chassis = chassis;
        ray.settings = settings;
        ray.layer = chassis->layer;
        for (int i = 0; i < getNumWheels(); ++i) {
            if (getWheelInfo(i).m_raycastInfo.m_hardPointWS == from) {
                ray.layer = layers[static_cast<size_t>(i)];
                break;
            }
        }
        world_.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

    /// The tyres: for each wheel on the ground, the impulse across it that stops its sliding and
    /// the impulse along it from drive and brakes, both shared among the wheels on the ground,
    /// then limited together to the load times the grips (an ellipse); what is cut off is skid.
    void updateFriction(btScalar timeStep) override {
        btRigidBody* body = getRigidBody();
        int grounded = 0, braking = 0;
        for (int i = 0; i < getNumWheels(); ++i) {
            const btWheelInfo& info = getWheelInfo(i);
            if (!info.m_raycastInfo.m_isInContact) continue;
            ++grounded;
            if (info.m_brake > 0.0f) ++braking;
        }
        const btQuaternion turn = body->getWorldTransform().getRotation();
        impulses_.clear();
        for (int i = 0; i < getNumWheels(); ++i) {
            btWheelInfo& info = getWheelInfo(i);
            Wheel& wheel = *wheels[static_cast<size_t>(i)];
            wheel.skid = 0.0f;
            if (!info.m_raycastInfo.m_isInContact) continue;
            const btVector3& normal = info.m_raycastInfo.m_contactNormalWS;
            const btVector3& point = info.m_raycastInfo.m_contactPointWS;
            btVector3 axle =
                quatRotate(turn * btQuaternion(btVector3(0, 1, 0), info.m_steering), {1, 0, 0});
            axle -= normal * axle.dot(normal);
            if (axle.length2() < 1e-8f) continue;
            axle.normalize();
            const btVector3 forward = axle.cross(normal).normalized();
            const btVector3 relative = point - body->getCenterOfMassPosition();
            const btVector3 velocity = body->getVelocityInLocalPoint(relative);
            const float share = 1.0f / static_cast<float>(grounded);

            float side = -velocity.dot(axle) / body->computeImpulseDenominator(point, axle) * share;
            // Bullet moves the body with this step's gravity before the tyres act: a brake that
            // stops only the velocity it sees lets a parked car creep down a slope.
            // The braked wheels share the stop among themselves.
            const float stopShare =
                info.m_brake > 0.0f ? 1.0f / static_cast<float>(braking) : share;
            // (Shared by mass, not by each contact's own give: these impulses turn the body
            // too, and a share that counts only its own contact leaves the whole car creeping.)
            const float stop = -(velocity + body->getGravity() * timeStep).dot(forward) /
                               body->getInvMass() * stopShare;
            const float load = std::min(info.m_wheelsSuspensionForce, kMaxSuspensionForce);
            const float hold = (info.m_brake + kRollingResistance * load) * timeStep;
            float along = info.m_engineForce * timeStep + std::clamp(stop, -hold, hold);

            const float maxAlong = load * timeStep * std::max(wheel.forwardGrip, 0.0f);
            const float maxSide = load * timeStep * std::max(wheel.sideGrip, 0.0f);
            if (maxAlong <= 0.0f || maxSide <= 0.0f) {
                wheel.skid = 1.0f;
                continue;
            }
            const float x = along / maxAlong, y = side / maxSide;
            const float reach = x * x + y * y;
            if (reach > 1.0f) {
                const float keep = 1.0f / std::sqrt(reach);
                along *= keep;
                side *= keep;
                wheel.skid = 1.0f - keep;
            }
            impulses_.push_back({forward * along + axle * side, relative});
        }
        // All wheels worked out from the same motion, then applied together.
        for (const auto& [impulse, at] : impulses_)
            body->applyImpulse(impulse, at);
    }

  private:
    btCollisionWorld& world_;
    std::vector<std::pair<btVector3, btVector3>> impulses_;  // impulse, where (from the centre)
};

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::unordered_map<const SceneObject*, std::unique_ptr<PhysicsObject>> objects;
    std::vector<PhysicsObject*> order;  // creation order of the records; nullptr once gone
    std::vector<PhysicsObject*> dirty;
    size_t holes = 0;  // nullptr entries in `order`
    uint64_t nextSerial = 1;
    size_t colliderCount = 0;
    std::vector<Pair> triggerPairs;  // sorted
    std::vector<Pair> contactPairs;  // sorted
    /// Solid pairs close enough for Bullet to track, with their relative velocity when first seen.
    std::vector<std::pair<Pair, btVector3>> approaching;

    LayerFilter filter;
    Runtime* runtime = nullptr;
    std::vector<Wheel*> wheels;  // in the world, in enabling order
    std::vector<std::unique_ptr<DrivenVehicle>> vehicles;
    bool vehiclesStale = false;
    uint64_t vehicleHierarchyVersion = 0;  // the runtime's, when wheels' bodies were last found
    bool hostsStale = false;
    uint64_t hierarchyVersion = 0;  // the runtime's, when hosts were last worked out

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, kDefaultGravity, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& [key, record] : objects)
            DestroyActors(*record);
    }

    // ---- vehicles ----

    /// The dynamic body whose vehicle a wheel joins: the nearest body at or above its object,
    /// unless a controller comes first.
    PhysicsObject* ChassisOf(const Wheel& wheel) {
        for (const Transform* t = &wheel.transform(); t; t = t->parent()) {
            PhysicsObject* record = Find(t->gameObject());
            if (!record) continue;
            if (record->body) return record->dynamic() ? record : nullptr;
            if (record->controller) return nullptr;
        }
        return nullptr;
    }

    void DropVehicle(size_t index) {
        world.removeAction(vehicles[index].get());
        for (Wheel* wheel : vehicles[index]->wheels)
            wheel->attached_ = false;
        vehicles.erase(vehicles.begin() + static_cast<std::ptrdiff_t>(index));
        vehiclesStale = true;
    }

    /// Builds the vehicles anew when wheels came or went, a chassis was rebuilt, or the
    /// hierarchy changed which body a wheel is under.
    void UpdateVehicles() {
        if (!vehiclesStale && runtime && runtime->hierarchyVersion() != vehicleHierarchyVersion) {
            vehicleHierarchyVersion = runtime->hierarchyVersion();
            for (Wheel* wheel : wheels) {
                PhysicsObject* chassis = ChassisOf(*wheel);
                bool same = false;
                for (auto& vehicle : vehicles) {
                    if (std::find(vehicle->wheels.begin(), vehicle->wheels.end(), wheel) !=
                        vehicle->wheels.end()) {
                        same = vehicle->chassis == chassis;
                        break;
                    }
                }
                if (!same && (chassis || wheel->attached_)) vehiclesStale = true;
            }
        }
        if (!vehiclesStale) return;
        vehiclesStale = false;
        if (runtime) vehicleHierarchyVersion = runtime->hierarchyVersion();
        while (!vehicles.empty())
            DropVehicle(vehicles.size() - 1);
        vehiclesStale = false;

        btRaycastVehicle::btVehicleTuning tuning;
        for (Wheel* wheel : wheels) {
            PhysicsObject* chassis = ChassisOf(*wheel);
            if (!chassis) continue;
            DrivenVehicle* vehicle = nullptr;
            for (auto& v : vehicles) {
                if (v->chassis == chassis) vehicle = v.get();
            }
            btRigidBody* body = chassis->bodyActor->body();
            if (!vehicle) {
                vehicles.push_back(std::make_unique<DrivenVehicle>(tuning, body, world));
                vehicle = vehicles.back().get();
                vehicle->chassis = chassis;
                vehicle->settings = filter.settings;
                vehicle->setCoordinateSystem(0, 1, 2);
                world.addAction(vehicle);
            }
            const btVector3 mount =
                body->getWorldTransform().inverse() * ToBt(wheel->transform().position());
            vehicle->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              std::max(wheel->suspensionTravel, kSmallest),
                              std::max(wheel->radius, kSmallest), tuning, false);
            vehicle->wheels.push_back(wheel);
            vehicle->layers.push_back(0);
            wheel->attached_ = true;
        }
    }

    /// Each wheel's settings and inputs, into Bullet before a step.
    void DriveVehicles() {
        for (auto& vehicle : vehicles) {
            const float mass = vehicle->chassis->body->mass();
            for (int i = 0; i < vehicle->getNumWheels(); ++i) {
                Wheel& wheel = *vehicle->wheels[static_cast<size_t>(i)];
                btWheelInfo& info = vehicle->getWheelInfo(i);
                const float radius = std::max(wheel.radius, kSmallest);
                const float travel = std::max(wheel.suspensionTravel, kSmallest);
                info.m_wheelsRadius = radius;
                info.m_suspensionRestLength1 = travel;
                info.m_maxSuspensionTravelCm = travel * 100.0f;
                // Bullet's spring and damper count per kilogram of chassis.
                info.m_suspensionStiffness = std::max(wheel.spring, 0.0f) / mass;
                info.m_wheelsDampingCompression = std::max(wheel.damper, 0.0f) / mass;
                info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
                info.m_maxSuspensionForce = kMaxSuspensionForce;
                info.m_engineForce = wheel.driveTorque / radius;
                info.m_brake = std::max(wheel.brakeTorque, 0.0f) / radius;
                info.m_steering = wheel.steerAngle * (kTwoPi / 360.0f);
                vehicle->layers[static_cast<size_t>(i)] = wheel.gameObject().layer();
            }
        }
    }

    /// What each wheel reads back after a step.
    void ReadWheels(float deltaTime) {
        for (auto& vehicle : vehicles) {
            btRigidBody* body = vehicle->getRigidBody();
            const btQuaternion turn = body->getWorldTransform().getRotation();
            for (int i = 0; i < vehicle->getNumWheels(); ++i) {
                Wheel& wheel = *vehicle->wheels[static_cast<size_t>(i)];
                const btWheelInfo& info = vehicle->getWheelInfo(i);
                // (Placing the wheel clears Bullet's contact flag: read it first.)
                const bool grounded = info.m_raycastInfo.m_isInContact;
                const btVector3 contact = info.m_raycastInfo.m_contactPointWS;
                const float length = info.m_raycastInfo.m_suspensionLength;
                vehicle->updateWheelTransform(i, false);
                const float radius = info.m_wheelsRadius;
                const btQuaternion steer(btVector3(0, 1, 0), info.m_steering);
                if (grounded) {
                    const btVector3 forward = quatRotate(turn * steer, {0, 0, 1});
                    const btVector3 at = contact - body->getCenterOfMassPosition();
                    wheel.spinRate_ = body->getVelocityInLocalPoint(at).dot(forward) / radius;
                    wheel.compression = std::clamp(
                        (info.m_suspensionRestLength1 - length) / info.m_suspensionRestLength1,
                        0.0f, 1.0f);
                } else {
                    // In the air the wheel spins up under drive against its inertia; brakes
                    // slow it to a stop.
                    const float inertia = std::max(0.5f * wheel.mass * radius * radius, 1e-3f);
                    wheel.spinRate_ += wheel.driveTorque / inertia * deltaTime;
                    const float braking = std::max(wheel.brakeTorque, 0.0f) / inertia * deltaTime;
                    wheel.spinRate_ = wheel.spinRate_ > 0.0f
                                          ? std::max(wheel.spinRate_ - braking, 0.0f)
                                          : std::min(wheel.spinRate_ + braking, 0.0f);
                    wheel.compression = 0.0f;
                    wheel.skid = 0.0f;
                }
                wheel.isGrounded = grounded;
                wheel.spinAngle_ =
                    std::fmod(wheel.spinAngle_ + wheel.spinRate_ * deltaTime, kTwoPi);
                wheel.rpm = wheel.spinRate_ * (60.0f / kTwoPi);
                wheel.worldPosition = FromBt(info.m_worldTransform.getOrigin());
                wheel.worldRotation =
                    FromBt(turn * steer * btQuaternion(btVector3(1, 0, 0), wheel.spinAngle_));
            }
        }
    }

    PhysicsObject& Record(SceneObject& object) {
        auto& slot = objects[&object];
        if (!slot) {
            slot = std::make_unique<PhysicsObject>();
            slot->object = &object;
            slot->index = order.size();
            order.push_back(slot.get());
        }
        return *slot;
    }
    PhysicsObject* Find(const SceneObject& object) {
        auto found = objects.find(&object);
        return found == objects.end() ? nullptr : found->second.get();
    }
    void MarkDirty(PhysicsObject& record) {
        if (record.dirty) return;
        record.dirty = true;
        dirty.push_back(&record);
    }
    void Forget(PhysicsObject& record) {
        DestroyActors(record);
        if (record.host) {
            std::erase(record.host->guests, &record);
            MarkDirty(*record.host);
        }
        for (PhysicsObject* guest : record.guests) {
            guest->host = nullptr;
            MarkDirty(*guest);
        }
        record.guests.clear();
        hostsStale = true;
        order[record.index] = nullptr;
        ++holes;
        std::erase(dirty, &record);
        objects.erase(record.object);
    }
    void DropPairs(uint64_t serial) {
        auto involves = [serial](const Pair& p) { return p.first == serial || p.second == serial; };
        std::erase_if(triggerPairs, involves);
        std::erase_if(contactPairs, involves);
        std::erase_if(approaching, [&](const auto& entry) { return involves(entry.first); });
    }

    // ---- building Bullet objects ----

    void DestroyActors(PhysicsObject& record) {
        for (size_t i = vehicles.size(); i-- > 0;) {
            if (vehicles[i]->chassis == &record) DropVehicle(i);
        }
        // A body built anew may carry wheels (it may have been kinematic until now).
        if (record.body && !wheels.empty()) vehiclesStale = true;
        if (record.bodyActor && record.body) {
            // Keep the body's motion for when it comes back.
            btRigidBody* rb = record.bodyActor->body();
            record.body->velocity_ = FromBt(rb->getLinearVelocity());
            record.body->angularVelocity_ = FromBt(rb->getAngularVelocity());
        }
        // The host and guests keep no word of collision objects that are going.
        auto forget = [&record](PhysicsObject& partner) {
            for (auto& a : record.actors) {
                for (auto& b : partner.actors)
                    b->object->setIgnoreCollisionCheck(a->object, false);
            }
        };
        if (record.host) forget(*record.host);
        for (PhysicsObject* guest : record.guests)
            forget(*guest);
        for (auto& actor : record.actors) {
            if (actor->isBody) {
                world.removeRigidBody(actor->body());
            } else {
                world.removeCollisionObject(actor->object);
            }
        }
        record.actors.clear();
        record.bodyActor = nullptr;
        record.controllerActor = nullptr;
    }

    /// The shape of one collider at a scale, with its offset from the object's placement.
    void BuildShape(Actor& actor, const Collider& collider, const Vector3& scale,
                    btTransform& offset) {
        Vector3 center = collider.center() * scale;
        offset = btTransform(btQuaternion::getIdentity(), ToBt(center));
        auto positive = [](float v) { return std::max(std::abs(v), kSmallest); };
        switch (collider.shape()) {
            case Collider::Shape::Box: {
                const auto& box = static_cast<const BoxCollider&>(collider);
                Vector3 s = box.size() * scale;
                btVector3 half(positive(s.x) * 0.5f, positive(s.y) * 0.5f, positive(s.z) * 0.5f);
                auto shape = std::make_unique<btBoxShape>(half);
                // Thin boxes need a margin below their half thickness.
                float least = std::min({half.x(), half.y(), half.z()});
                shape->setMargin(std::min(0.04f, least * 0.2f));
                actor.shapes.push_back(std::move(shape));
                break;
            }
            case Collider::Shape::Sphere: {
                const auto& sphere = static_cast<const SphereCollider&>(collider);
                float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
                actor.shapes.push_back(
                    std::make_unique<btSphereShape>(positive(sphere.radius() * largest)));
                break;
            }
            case Collider::Shape::Capsule: {
                const auto& capsule = static_cast<const CapsuleCollider&>(collider);
                int axis = Clamp(capsule.direction(), 0, 2);
                float radius = positive(capsule.radius() *
                                        MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]));
                float height = std::abs(capsule.height() * scale[axis]);
                float cylinder = std::max(0.0f, height - 2.0f * radius);
                if (axis == 0) {
                    actor.shapes.push_back(std::make_unique<btCapsuleShapeX>(radius, cylinder));
                } else if (axis == 1) {
                    actor.shapes.push_back(std::make_unique<btCapsuleShape>(radius, cylinder));
                } else {
                    actor.shapes.push_back(std::make_unique<btCapsuleShapeZ>(radius, cylinder));
                }
                break;
            }
            case Collider::Shape::Controller: {
                const auto& cc = static_cast<const CharacterController&>(collider);
                float radius = positive(cc.radius() * MaxAbs(scale.x, scale.z));
                float height = std::abs(cc.height() * scale.y);
                actor.shapes.push_back(std::make_unique<btCapsuleShape>(
                    radius, std::max(0.0f, height - 2.0f * radius)));
                break;
            }
            case Collider::Shape::Plane:
                actor.shapes.push_back(
                    std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), btScalar(0)));
                break;
            case Collider::Shape::Mesh: {
                const auto& source = static_cast<const MeshCollider&>(collider);
                actor.mesh = std::make_unique<btTriangleMesh>();
                const auto& v = source.mesh().vertices;
                const auto& t = source.mesh().triangles;
                for (size_t i = 0; i + 2 < t.size(); i += 3) {
                    auto corner = [&](size_t k) {
                        return ToBt(v[static_cast<size_t>(t[i + k])] * scale);
                    };
                    actor.mesh->addTriangle(corner(0), corner(1), corner(2), true);
                }
                if (actor.mesh->getNumTriangles() == 0) {
                    actor.shapes.push_back(std::make_unique<btEmptyShape>());
                } else {
                    actor.shapes.push_back(
                        std::make_unique<btBvhTriangleMeshShape>(actor.mesh.get(), true));
                }
                break;
            }
        }
    }

    btTransform Placement(const PhysicsObject& record) const {
        return btTransform(ToBt(record.rotation), ToBt(record.position));
    }

    /// Where an actor's collision object sits for the object's current placement.
    btTransform ActorTransform(const PhysicsObject& record, const Actor& actor) const {
        if (actor.isController) {
            // The controller's capsule stays upright.
            btVector3 center =
                ToBt(record.position) + (Placement(record).getBasis() * actor.offset.getOrigin());
            return btTransform(btQuaternion::getIdentity(), center);
        }
        return Placement(record) * actor.offset;
    }

    void AddToWorld(Actor& actor, int group, int mask) {
        if (actor.isBody) {
            world.addRigidBody(actor.body(), group, mask);
        } else {
            world.addCollisionObject(actor.object, group, mask);
        }
    }

    void ReadPlacement(PhysicsObject& record) {
        Transform& t = record.object->transform();
        record.position = t.position();
        record.rotation = t.rotation();
        record.scale = t.lossyScale();
    }

    void Rebuild(PhysicsObject& record) {
        record.dirty = false;
        DestroyActors(record);
        ReadPlacement(record);
        record.layer = record.object->layer();  // the pair filter reads it as actors go in
        const Vector3 scale = record.scale;
        const bool moving = record.moving();
        auto inCompound = [](const Collider* c) {
            auto kind = c->shape();
            return !c->isTrigger() && kind != Collider::Shape::Controller &&
                   kind != Collider::Shape::Plane && kind != Collider::Shape::Mesh;
        };

        // The body: every solid box, sphere and capsule of its object and of the objects it
        // carries (descendants up to another body or controller), each at its own placement.
        if (record.body) {
            auto actor = std::make_unique<Actor>();
            actor->owner = &record;
            actor->isBody = true;
            std::vector<btTransform> placements;  // of each collider's object, from the body's
            for (Collider* c : record.colliders) {
                if (!inCompound(c)) continue;
                actor->colliders.push_back(c);
                placements.push_back(btTransform::getIdentity());
            }
            const btTransform bodyPlacement = Placement(record);
            for (PhysicsObject* guest : record.guests) {
                guest->relative = RelativeToHost(*guest, record);
                for (Collider* c : guest->colliders) {
                    if (!inCompound(c)) continue;
                    actor->colliders.push_back(c);
                    placements.push_back(guest->relative);
                }
            }
            // Bullet turns a body about its origin: the body sits at its centre of mass, its
            // shape shifted the other way.
            const Vector3 centerOfMass = record.body->centerOfMass() * scale;
            actor->offset = btTransform(btQuaternion::getIdentity(), ToBt(centerOfMass));
            const btTransform fromMass = actor->offset.inverse();
            btCollisionShape* shape = nullptr;
            if (actor->colliders.size() == 1 && actor->colliders[0]->center() == Vec3::zero &&
                &actor->colliders[0]->gameObject() == record.object && centerOfMass == Vec3::zero) {
                btTransform offset;
                BuildShape(*actor, *actor->colliders[0], scale, offset);
                shape = actor->shape();
            } else if (actor->colliders.empty()) {
                actor->shapes.push_back(std::make_unique<btEmptyShape>());
                shape = actor->shape();
            } else {
                actor->compound = true;
                std::vector<std::pair<btTransform, btCollisionShape*>> children;
                for (size_t i = 0; i < actor->colliders.size(); ++i) {
                    Collider* c = actor->colliders[i];
                    const Vector3 own = &c->gameObject() == record.object
                                            ? scale
                                            : c->gameObject().transform().lossyScale();
                    btTransform offset;
                    BuildShape(*actor, *c, own, offset);
                    children.emplace_back(fromMass * placements[i] * offset, actor->shape());
                }
                auto compound =
                    std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
                for (auto& [offset, child] : children)
                    compound->addChildShape(offset, child);
                actor->shapes.push_back(std::move(compound));
                shape = actor->shape();
            }
            RigidBody& body = *record.body;
            const bool kinematic = body.isKinematic();
            btScalar mass = kinematic ? btScalar(0) : btScalar(body.mass());
            btVector3 inertia(0, 0, 0);
            if (!kinematic) shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = bodyPlacement * actor->offset;
            actor->rigid = std::make_unique<btRigidBody>(info);
            btRigidBody* rb = actor->rigid.get();
            actor->object = rb;
            rb->setUserPointer(actor.get());
            rb->setActivationState(DISABLE_DEACTIVATION);
            if (kinematic) {
                rb->setCollisionFlags(rb->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
            } else {
                rb->setLinearVelocity(ToBt(body.velocity_));
                rb->setAngularVelocity(ToBt(body.angularVelocity_));
            }
            if (body.collisionDetectionMode() != CollisionDetectionMode::Discrete) {
                // Swept in every step that moves it further than half its size.
                btVector3 center;
                btScalar radius = 0;
                shape->getBoundingSphere(center, radius);
                rb->setCcdMotionThreshold(std::max(radius * 0.5f, kSmallest));
                rb->setCcdSweptSphereRadius(std::max(radius * 0.5f, kSmallest));
            }
            if (!body.useGravity()) rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            record.bodyActor = actor.get();
            record.actors.push_back(std::move(actor));
            // addRigidBody sets gravity on bodies without the flag; those with it get none.
            AddToWorld(*record.bodyActor, kGroupMoving, kGroupAll);
            if (!body.useGravity()) record.bodyActor->body()->setGravity(btVector3(0, 0, 0));
        }

        // Every other collider is an object of its own; a carried object's are part of its body.
        for (Collider* c : record.colliders) {
            if (record.bodyActor &&
                std::find(record.bodyActor->colliders.begin(), record.bodyActor->colliders.end(),
                          c) != record.bodyActor->colliders.end()) {
                continue;
            }
            if (record.host && inCompound(c)) continue;
            auto actor = std::make_unique<Actor>();
            actor->owner = &record;
            actor->colliders.push_back(c);
            actor->isController = c->shape() == Collider::Shape::Controller;
            actor->trigger = c->isTrigger() && !actor->isController;
            actor->responseless =
                actor->trigger ||
                (actor->isController && !static_cast<CharacterController*>(c)->detectCollisions());
            BuildShape(*actor, *c, scale, actor->offset);
            btCollisionObject* object = &actor->plain.emplace();
            actor->object = object;
            object->setCollisionShape(actor->shape());
            object->setUserPointer(actor.get());
            int flags = object->getCollisionFlags();
            flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                            : btCollisionObject::CF_STATIC_OBJECT;
            if (actor->responseless) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            object->setCollisionFlags(flags);
            // Static colliders rest (Bullet skips their bounds and their pairs with each other);
            // PlaceActors refreshes their bounds when their object moves.
            object->setActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            object->setWorldTransform(ActorTransform(record, *actor));
            if (actor->isController && !record.controllerActor)
                record.controllerActor = actor.get();
            Actor& added = *actor;
            record.actors.push_back(std::move(actor));
            AddToWorld(added, moving ? kGroupMoving : kGroupStatic,
                       moving ? kGroupAll : kGroupMoving);
        }

        for (auto& a : record.actors) {
            a->object->setUserIndex(record.layer);
            // A body holding colliders of other objects has their layers too: queries look at
            // each of its colliders.
            a->object->setUserIndex2(a->isBody && !record.guests.empty() ? 1 : 0);
            a->single = a->compound || a->colliders.empty() ? nullptr : a->colliders.front();
            a->singleSerial = a->single ? a->single->serial_ : 0;
            a->serials.clear();
            for (Collider* c : a->colliders)
                a->serials.push_back(c->serial_);
        }

        // An object's colliders never meet each other, nor a body those of what it carries.
        for (auto& a : record.actors) {
            for (auto& b : record.actors) {
                if (a != b) a->object->setIgnoreCollisionCheck(b->object, true);
            }
        }
        auto ignoreBoth = [](PhysicsObject& x, PhysicsObject& y) {
            for (auto& a : x.actors) {
                for (auto& b : y.actors) {
                    a->object->setIgnoreCollisionCheck(b->object, true);
                    b->object->setIgnoreCollisionCheck(a->object, true);
                }
            }
        };
        if (record.host) ignoreBoth(record, *record.host);
        for (PhysicsObject* guest : record.guests)
            ignoreBoth(record, *guest);
    }

    /// The body that carries `record`'s solid colliders: the nearest ancestor with a body, unless
    /// a controller comes first; none for a body or controller of its own.
    PhysicsObject* FindHost(const PhysicsObject& record) {
        if (record.body || record.controller) return nullptr;
        for (Transform* t = record.object->transform().parent(); t; t = t->parent()) {
            PhysicsObject* above = Find(t->gameObject());
            if (!above) continue;
            if (above->body) return above;
            if (above->controller) return nullptr;
        }
        return nullptr;
    }

    /// A guest's placement in its host's space, from the local placements between them (so that
    /// it reads the same, to the bit, while they stay as they are).
    static btTransform RelativeToHost(const PhysicsObject& guest, const PhysicsObject& host) {
        btTransform relative = btTransform::getIdentity();
        for (Transform* t = &guest.object->transform(); t && &t->gameObject() != host.object;
             t = t->parent()) {
            Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vec3::one;
            relative =
                btTransform(ToBt(t->localRotation()), ToBt(t->localPosition() * parentScale)) *
                relative;
        }
        return relative;
    }

    /// Who carries whom, after bodies, controllers or the hierarchy changed.
    void RefreshHosts() {
        hostsStale = false;
        std::vector<std::pair<PhysicsObject*, PhysicsObject*>> moved;  // record, new host
        for (PhysicsObject* record : order) {
            if (!record) continue;
            if (PhysicsObject* host = FindHost(*record); host != record->host)
                moved.emplace_back(record, host);
        }
        if (moved.empty()) return;
        // Everything whose shape changes lets go of Bullet while the old links still hold.
        for (auto [record, host] : moved) {
            for (PhysicsObject* changed : {record->host, host, record}) {
                if (!changed) continue;
                DestroyActors(*changed);
                MarkDirty(*changed);
            }
        }
        for (auto [record, host] : moved)
            record->host = host;
        for (PhysicsObject* record : order) {
            if (record) record->guests.clear();
        }
        for (PhysicsObject* record : order) {
            if (record && record->host) record->host->guests.push_back(record);
        }
    }

    void Flush() {
        if (hostsStale || (runtime && runtime->hierarchyVersion() != hierarchyVersion)) {
            if (runtime) hierarchyVersion = runtime->hierarchyVersion();
            RefreshHosts();
        }
        if (dirty.empty()) return;
        std::vector<PhysicsObject*> pending;
        pending.swap(dirty);
        for (PhysicsObject* record : pending) {
            if (record->dirty) Rebuild(*record);
        }
    }
    void Flush(PhysicsObject& record) {
        if (record.dirty) Rebuild(record);
    }

    /// The Bullet body of a rigid body in the world, built if it was pending.
    btRigidBody* LiveBody(const RigidBody& body) {
        PhysicsObject* record = Find(body.gameObject());
        if (!record || record->body != &body) return nullptr;
        Flush(*record);
        return record->bodyActor ? record->bodyActor->body() : nullptr;
    }

    static Pair MakePair(Collider* a, Collider* b) {
        if (b->serial_ < a->serial_) std::swap(a, b);
        return Pair{a->serial_, b->serial_, a, b};
    }

    // ---- placements ----

    /// Moves the actors to the object's placement if something moved it since the last look.
    void Sync(PhysicsObject& record) {
        if (record.dirty) {
            Rebuild(record);
            return;
        }
        Transform& t = record.object->transform();
        Vector3 position = t.position();
        Quaternion rotation = t.rotation();
        Vector3 scale = t.lossyScale();
        if (record.host &&
            (scale != record.scale || RelativeToHost(record, *record.host) != record.relative)) {
            // Carried colliders that changed size or moved on their body reshape it.
            Rebuild(*record.host);
        }
        if (scale != record.scale) {
            Rebuild(record);
            return;
        }
        if (record.object->layer() != record.layer) {
            // Bullet filters pairs only when they form: a new layer takes new proxies.
            Rebuild(record);
            return;
        }
        if (position == record.position && rotation == record.rotation) return;
        record.position = position;
        record.rotation = rotation;
        PlaceActors(record, true);
    }

    void PlaceActors(PhysicsObject& record, bool includeBody) {
        for (auto& actor : record.actors) {
            if (actor->isBody && !includeBody) continue;
            btTransform where = ActorTransform(record, *actor);
            actor->object->setWorldTransform(where);
            actor->object->setInterpolationWorldTransform(where);
            world.updateSingleAabb(actor->object);
        }
    }

    void SyncAll() {
        Flush();
        for (PhysicsObject* record : order) {
            if (record) Sync(*record);
        }
    }

    /// Writes the simulated placement of dynamic bodies back to their objects.
    void WriteBack() {
        for (PhysicsObject* record : order) {
            if (!record || !record->dynamic()) continue;
            const btTransform where = record->bodyActor->object->getWorldTransform() *
                                      record->bodyActor->offset.inverse();
            Transform& t = record->object->transform();
            t.SetPosition(FromBt(where.getOrigin()));
            t.SetRotation(FromBt(where.getRotation()));
            record->position = t.position();
            record->rotation = t.rotation();
            PlaceActors(*record, false);
            for (PhysicsObject* guest : record->guests)
                Sync(*guest);  // its triggers ride along
        }
        Compact();
    }

    /// Closes the holes that forgotten records left in the creation order.
    void Compact() {
        if (holes == 0) return;
        std::erase(order, static_cast<PhysicsObject*>(nullptr));
        for (size_t i = 0; i < order.size(); ++i)
            order[i]->index = i;
        holes = 0;
    }
};

// ---- the world ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
    PhysicsWorld& world = runtime.ClassState<PhysicsWorld>();
    if (!world.runtime_) {
        world.runtime_ = &runtime;
        world.impl_->filter.settings = &runtime.settings();
        world.impl_->runtime = &runtime;
        runtime.SetLayerChanged([w = &world](SceneObject& object) {
            // Queries read the layer Bullet holds: give it the new one now. Pairs are filtered
            // anew in the next step.
            if (PhysicsObject* record = w->impl_->Find(object)) {
                for (auto& actor : record->actors)
                    actor->object->setUserIndex(object.layer());
            }
        });
        runtime.SetPhysicsStep([w = &world](float deltaTime) { w->Step(deltaTime); });
    }
    return world;
}

size_t PhysicsWorld::colliderCount() const {
    return impl_->colliderCount;
}

size_t PhysicsWorld::vehicleCount() const {
    return impl_->vehicles.size();
}

void PhysicsWorld::Add(Wheel& wheel) {
    wheel.world_ = this;
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), &wheel) != impl_->wheels.end())
        return;
    impl_->wheels.push_back(&wheel);
    impl_->vehiclesStale = true;
}

void PhysicsWorld::Remove(Wheel& wheel) {
    wheel.world_ = nullptr;
    std::erase(impl_->wheels, &wheel);
    // Bullet's vehicle lets go of it at once: the wheel may be on its way out of memory.
    for (size_t i = impl_->vehicles.size(); i-- > 0;) {
        auto& held = impl_->vehicles[i]->wheels;
        if (std::find(held.begin(), held.end(), &wheel) != held.end()) impl_->DropVehicle(i);
    }
    wheel.attached_ = false;
    wheel.isGrounded = false;
    impl_->vehiclesStale = true;
}

Vector3 PhysicsWorld::gravity() const {
    return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    impl_->world.setGravity(ToBt(gravity));
    for (auto& [key, record] : impl_->objects) {
        if (record->bodyActor && record->body && !record->body->useGravity()) {
            record->bodyActor->body()->setGravity(btVector3(0, 0, 0));
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncAll();
}

// ---- components entering and leaving ----

void PhysicsWorld::Add(Collider& collider) {
    PhysicsObject& record = impl_->Record(collider.gameObject());
    if (std::find(record.colliders.begin(), record.colliders.end(), &collider) !=
        record.colliders.end()) {
        return;
    }
    if (collider.serial_ == 0) collider.serial_ = impl_->nextSerial++;
    collider.world_ = this;
    record.colliders.push_back(&collider);
    ++impl_->colliderCount;
    if (collider.shape() == Collider::Shape::Controller && !record.controller) {
        record.controller = static_cast<CharacterController*>(&collider);
        impl_->hostsStale = true;  // it carries nothing and is carried by nothing
    }
    if (record.colliders.size() == 1) impl_->hostsStale = true;  // a new record may be carried
    if (record.host) {
        impl_->DestroyActors(*record.host);
        impl_->MarkDirty(*record.host);
    }
    impl_->MarkDirty(record);
}

void PhysicsWorld::Remove(Collider& collider) {
    collider.world_ = nullptr;
    impl_->DropPairs(collider.serial_);
    PhysicsObject* record = impl_->Find(collider.gameObject());
    if (!record) return;
    if (std::find(record->colliders.begin(), record->colliders.end(), &collider) ==
        record->colliders.end()) {
        return;
    }
    std::erase(record->colliders, &collider);
    --impl_->colliderCount;
    if (record->controller == &collider) {
        impl_->hostsStale = true;
        record->controller = nullptr;
        for (Collider* c : record->colliders) {
            if (c->shape() == Collider::Shape::Controller) {
                record->controller = static_cast<CharacterController*>(c);
                break;
            }
        }
    }
    // Bullet must let go at once: the collider may be on its way out of memory.
    impl_->DestroyActors(*record);
    if (record->host) {
        impl_->DestroyActors(*record->host);
        impl_->MarkDirty(*record->host);
    }
    // (No virtual call on the collider here: it may be inside its destructor.)
    if (record->colliders.empty() && !record->body) {
        impl_->Forget(*record);
    } else {
        impl_->MarkDirty(*record);
    }
}

void PhysicsWorld::Add(RigidBody& body) {
    PhysicsObject& record = impl_->Record(body.gameObject());
    body.world_ = this;
    if (record.body == &body) return;
    if (!record.body) record.body = &body;
    impl_->hostsStale = true;  // it may carry the colliders below it
    impl_->MarkDirty(record);
}

void PhysicsWorld::Remove(RigidBody& body) {
    body.world_ = nullptr;
    PhysicsObject* record = impl_->Find(body.gameObject());
    if (!record || record->body != &body) return;
    impl_->DestroyActors(*record);  // keeps its velocity in the component
    record->body = nullptr;
    impl_->hostsStale = true;
    for (PhysicsObject* guest : record->guests) {
        impl_->DestroyActors(*guest);
        guest->host = nullptr;
        impl_->MarkDirty(*guest);
    }
    record->guests.clear();
    if (record->colliders.empty()) {
        impl_->Forget(*record);
    } else {
        impl_->MarkDirty(*record);
    }
}

void PhysicsWorld::Changed(SceneObject& object) {
    if (PhysicsObject* record = impl_->Find(object)) {
        impl_->DestroyActors(*record);
        impl_->MarkDirty(*record);
        if (record->host) {
            impl_->DestroyActors(*record->host);
            impl_->MarkDirty(*record->host);
        }
    }
}

void PhysicsWorld::LayerMatrixChanged() {
    for (PhysicsObject* record : impl_->order) {
        if (!record) continue;
        impl_->DestroyActors(*record);
        impl_->MarkDirty(*record);
    }
}

// ---- bodies ----

Vector3 PhysicsWorld::Velocity(const RigidBody& body) {
    btRigidBody* rb = impl_->LiveBody(body);
    return rb && !body.isKinematic() ? FromBt(rb->getLinearVelocity()) : body.velocity_;
}

void PhysicsWorld::SetVelocity(RigidBody& body, const Vector3& velocity) {
    body.velocity_ = velocity;
    if (btRigidBody* rb = impl_->LiveBody(body); rb && !body.isKinematic()) {
        rb->setLinearVelocity(ToBt(velocity));
    }
}

Vector3 PhysicsWorld::AngularVelocity(const RigidBody& body) {
    btRigidBody* rb = impl_->LiveBody(body);
    return rb && !body.isKinematic() ? FromBt(rb->getAngularVelocity()) : body.angularVelocity_;
}

void PhysicsWorld::SetAngularVelocity(RigidBody& body, const Vector3& angularVelocity) {
    body.angularVelocity_ = angularVelocity;
    if (btRigidBody* rb = impl_->LiveBody(body); rb && !body.isKinematic()) {
        rb->setAngularVelocity(ToBt(angularVelocity));
    }
}

void PhysicsWorld::AddForce(RigidBody& body, const Vector3& force, ForceMode mode) {
    btRigidBody* rb = impl_->LiveBody(body);
    if (!rb || body.isKinematic()) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rb->applyCentralForce(f * body.mass());
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rb->setLinearVelocity(rb->getLinearVelocity() + f);
            break;
    }
}

void PhysicsWorld::AddForceAtPosition(RigidBody& body, const Vector3& force,
                                      const Vector3& position, ForceMode mode) {
    btRigidBody* rb = impl_->LiveBody(body);
    if (!rb || body.isKinematic()) return;
    const btVector3 at = ToBt(position) - rb->getCenterOfMassPosition();
    btVector3 f = ToBt(force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= body.mass();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        rb->applyForce(f, at);
    } else {
        rb->applyImpulse(f, at);
    }
}

// ---- the character controller ----

namespace {

/// Sweeps of a controller: the closest solid collider of another object that the capsule meets
/// while moving towards it.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const PhysicsObject& self, const LayerFilter& filter, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to),
          self_(self),
          filter_(filter),
          direction_((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Actor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && actor->owner != &self_ && !actor->responseless &&
               (!filter_.settings ||
                filter_.settings->LayersMeet(self_.object->layer(), actor->owner->object->layer()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                     result.m_hitNormalLocal;
        // Surfaces it slides along or leaves do not stop it.
        if (normal.dot(direction_) > -kSmallest) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

  private:
    const PhysicsObject& self_;
    const LayerFilter& filter_;
    btVector3 direction_;
};

/// Points where a controller's capsule sinks into a solid collider of another object.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const PhysicsObject& self, const LayerFilter& filter,
                        const btCollisionObject* me)
        : self_(self), filter_(filter), me_(me) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Actor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && actor->owner != &self_ && !actor->responseless &&
               (!filter_.settings ||
                filter_.settings->LayersMeet(self_.object->layer(), actor->owner->object->layer()));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float depth = -point.getDistance();
        if (depth <= kSmallest) return 0;
        // The normal points from the second object towards the first.
        btVector3 normal = point.m_normalWorldOnB;
        if (a->getCollisionObject() != me_) normal = -normal;
        push += normal * depth;
        found = true;
        return 0;
    }

    btVector3 push{0, 0, 0};
    bool found = false;

  private:
    const PhysicsObject& self_;
    const LayerFilter& filter_;
    const btCollisionObject* me_;
};

uint32_t Classify(const btVector3& normal, float walkable) {
    if (normal.y() >= walkable) return kCollisionBelow;
    if (normal.y() <= -walkable) return kCollisionAbove;
    return kCollisionSides;
}

}  // namespace

uint32_t PhysicsWorld::Move(CharacterController& controller, const Vector3& motion) {
    Transform& t = controller.transform();
    PhysicsObject* record = impl_->Find(controller.gameObject());
    if (!record || record->controller != &controller) {
        // Out of the world: nothing to meet.
        t.SetPosition(t.position() + motion);
        return kCollisionNone;
    }
    impl_->Flush();
    impl_->Sync(*record);
    Actor& actor = *record->controllerActor;
    btCollisionObject& me = *actor.object;
    auto* capsule = static_cast<btConvexShape*>(actor.shape());
    btVector3 start = me.getWorldTransform().getOrigin();
    const btVector3 startCenter = start;
    const float walkable = std::cos(glm::radians(Clamp(controller.slopeLimit(), 0.0f, 90.0f)));
    uint32_t flags = kCollisionNone;
    bool grounded = false;

    auto place = [&](const btVector3& center) {
        me.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
        impl_->world.updateSingleAabb(&me);
    };
    auto sweep = [&](const btVector3& from, const btVector3& to, SweepCallback& callback) {
        impl_->world.convexSweepTest(capsule, btTransform(btQuaternion::getIdentity(), from),
                                     btTransform(btQuaternion::getIdentity(), to), callback, 0);
        return callback.hasHit();
    };

    if (controller.detectCollisions()) {
        // Out of anything it was left inside of (a collider moved into it).
        for (int i = 0; i < kSlideIterations; ++i) {
            PenetrationCallback overlap(*record, impl_->filter, &me);
            impl_->world.contactTest(&me, overlap);
            if (!overlap.found) break;
            start += overlap.push;
            place(start);
        }
        // Collide and slide; dynamic bodies in the way are pushed along.
        using Pushes = std::vector<std::pair<btRigidBody*, btVector3>>;
        Pushes pushes;
        const float stepTime = static_cast<float>(runtime_->deltaTime());
        auto slide = [&](btVector3 from, btVector3 remaining, uint32_t& touched, Pushes& pushed) {
            for (int i = 0; i < kSlideIterations && remaining.length2() > kSmallest * kSmallest;
                 ++i) {
                SweepCallback hit(*record, impl_->filter, from, from + remaining);
                if (!sweep(from, from + remaining, hit)) {
                    from += remaining;
                    break;
                }
                float length = remaining.length();
                btVector3 direction = remaining / length;
                float travel = std::max(0.0f, hit.m_closestHitFraction * length - kSkinWidth);
                from += direction * travel;
                btVector3 normal = hit.m_hitNormalWorld.normalized();
                const uint32_t where = Classify(normal, walkable);
                touched |= where;
                if (where == kCollisionSides && remaining.y() >= 0.0f) {
                    // An edge met low on the rounded foot would lift it along its slope: a wall
                    // is a wall, and only the step offset walks up.
                    btVector3 flat(normal.x(), 0, normal.z());
                    if (flat.length2() > kSmallest * kSmallest) normal = flat.normalized();
                }
                const Actor* other = ActorOf(hit.m_hitCollisionObject);
                btVector3 across(remaining.x(), 0, remaining.z());
                if (other && other->owner->dynamic() && stepTime > 0.0f &&
                    across.length2() > kSmallest * kSmallest) {
                    pushed.emplace_back(other->body(), across / stepTime);
                }
                remaining -= direction * travel;
                remaining -= normal * remaining.dot(normal);
            }
            return from;
        };
        const btVector3 wanted = ToBt(motion);
        btVector3 end = slide(start, wanted, flags, pushes);

        // Blocked at the side: try the move again lifted by the step offset, then settle on
        // whatever walkable ground lies below. It counts when it gets further along.
        const btVector3 across(wanted.x(), 0, wanted.z());
        if ((flags & kCollisionSides) && controller.stepOffset() > 0.0f &&
            across.length2() > kSmallest * kSmallest) {
            const btVector3 heading = across.normalized();
            float rise = controller.stepOffset();
            const btVector3 up(0, 1, 0);
            SweepCallback ceiling(*record, impl_->filter, start, start + up * rise);
            if (sweep(start, start + up * rise, ceiling))
                rise = std::max(0.0f, ceiling.m_closestHitFraction * rise - kSkinWidth);
            uint32_t stepFlags = kCollisionNone;
            Pushes liftedPushes;
            btVector3 over = slide(start + up * rise, across, stepFlags, liftedPushes);
            const float drop = rise + std::max(0.0f, -wanted.y()) + 2.0f * kSkinWidth;
            SweepCallback ground(*record, impl_->filter, over, over - up * drop);
            const bool landed = sweep(over, over - up * drop, ground) &&
                                ground.m_hitNormalWorld.normalized().y() >= walkable;
            if (landed) {
                btVector3 onStep =
                    over - up * std::max(0.0f, ground.m_closestHitFraction * drop - kSkinWidth);
                if ((onStep - start).dot(heading) > (end - start).dot(heading) + 1e-3f) {
                    end = onStep;
                    flags = (stepFlags & ~kCollisionSides) | kCollisionBelow;
                    pushes = std::move(liftedPushes);
                }
            }
        }
        start = end;
        // A pushed body moves at least as fast as the controller along the push.
        for (auto [rb, velocity] : pushes) {
            const btVector3 heading = velocity.normalized();
            const float speed = velocity.length();
            const float along = rb->getLinearVelocity().dot(heading);
            if (along < speed)
                rb->setLinearVelocity(rb->getLinearVelocity() + heading * (speed - along));
        }
        // Standing on walkable ground, though the move itself never pressed on it.
        grounded = (flags & kCollisionBelow) != 0;
        if (!grounded) {
            btVector3 below = start - btVector3(0, 2.0f * kSkinWidth, 0);
            SweepCallback probe(*record, impl_->filter, start, below);
            grounded =
                sweep(start, below, probe) && probe.m_hitNormalWorld.normalized().y() >= walkable;
        }
    } else {
        start += ToBt(motion);
    }

    place(start);
    t.SetPosition(t.position() + FromBt(start - startCenter));
    record->position = t.position();
    controller.isGrounded_ = grounded;
    controller.collisionFlags_ = flags;
    return flags;
}

// ---- queries ----

namespace {

/// The world placement and shape of one collider of an actor.
std::pair<btTransform, const btCollisionShape*> ChildOf(const Actor& actor, int child) {
    const btCollisionShape* shape = actor.shape();
    btTransform where = actor.object->getWorldTransform();
    if (actor.compound) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (child >= 0 && child < compound->getNumChildShapes()) {
            where = where * compound->getChildTransform(child);
            shape = compound->getChildShape(child);
        }
    }
    return {where, shape};
}

/// Whether a point lies inside one collider of an actor.
bool Contains(const Actor& actor, int child, const btVector3& worldPoint) {
    if (actor.compound) {
        auto* compound = static_cast<const btCompoundShape*>(actor.shape());
        if (child < 0 || child >= compound->getNumChildShapes()) return false;
    }
    auto [where, shape] = ChildOf(actor, child);
    btVector3 p = where.inverse() * worldPoint;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return std::abs(p.x()) <= half.x() && std::abs(p.y()) <= half.y() &&
                   std::abs(p.z()) <= half.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return p.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* capsule = static_cast<const btCapsuleShape*>(shape);
            int axis = capsule->getUpAxis();
            float half = capsule->getHalfHeight();
            // The nearest point of the capsule's axis segment.
            btVector3 q(0, 0, 0);
            q[axis] = std::max(-half, std::min(half, p[axis]));
            return (p - q).length() <= capsule->getRadius();
        }
        case STATIC_PLANE_PROXYTYPE:
            return p.y() <= 0.0f;
        default:
            return false;
    }
}

/// Where the ray from `from` to `to` first enters a capsule, as a fraction of the way, with the
/// surface normal there (world space); nullopt when it misses. Bullet's own cast is off by
/// millimetres on round sides, so capsule hits are worked out exactly.
std::optional<std::pair<float, btVector3>> RayIntoCapsule(const btTransform& where,
                                                          const btCapsuleShape& capsule,
                                                          const btVector3& from,
                                                          const btVector3& to) {
    const btTransform inverse = where.inverse();
    const btVector3 o = inverse * from;
    const btVector3 d = inverse.getBasis() * (to - from);
    const int axis = capsule.getUpAxis();
    const float half = capsule.getHalfHeight();
    const float r = capsule.getRadius();
    float best = 2.0f;
    btVector3 bestPoint;
    // The side: a cylinder about the axis.
    btVector3 op = o, dp = d;
    op[axis] = 0;
    dp[axis] = 0;
    const float a = dp.dot(dp);
    if (a > 1e-12f) {
        const float b = 2.0f * op.dot(dp);
        const float c = op.dot(op) - r * r;
        const float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f) {
            const float t = (-b - std::sqrt(disc)) / (2.0f * a);
            const float along = o[axis] + t * d[axis];
            if (t >= 0.0f && t <= 1.0f && std::abs(along) <= half) {
                best = t;
                bestPoint = btVector3(0, 0, 0);
                bestPoint[axis] = along;
            }
        }
    }
    // The caps: spheres at both ends of the axis.
    for (float end : {-half, half}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        const btVector3 oc = o - centre;
        const float qa = d.dot(d);
        const float qb = 2.0f * oc.dot(d);
        const float qc = oc.dot(oc) - r * r;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa <= 1e-12f || disc < 0.0f) continue;
        const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
        if (t >= 0.0f && t <= 1.0f && t < best) {
            best = t;
            bestPoint = centre;
        }
    }
    if (best > 1.0f) return std::nullopt;
    const btVector3 local = o + d * best;
    return std::pair{best, where.getBasis() * (local - bestPoint).normalized()};
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask)
        : from_(from), to_(to), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The layer is kept up to date on the collision object; a body's colliders on objects
        // of their own are filtered one by one.
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ActorOf(object) &&
               (object->getUserIndex2() || LayerMask::Contains(mask_, object->getUserIndex()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        const Actor* actor = ActorOf(result.m_collisionObject);
        int child = actor->compound && result.m_localShapeInfo
                        ? result.m_localShapeInfo->m_triangleIndex
                        : 0;
        if (Contains(*actor, child, from_)) return m_closestHitFraction;
        Collider* collider = actor->ColliderAt(child);
        if (!collider || (result.m_collisionObject->getUserIndex2() &&
                          !LayerMask::Contains(mask_, collider->gameObject().layer()))) {
            return m_closestHitFraction;
        }
        btScalar fraction = result.m_hitFraction;
        btVector3 surface = normalInWorldSpace
                                ? result.m_hitNormalLocal
                                : result.m_collisionObject->getWorldTransform().getBasis() *
                                      result.m_hitNormalLocal;
        if (auto [where, shape] = ChildOf(*actor, child);
            shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            auto exact =
                RayIntoCapsule(where, *static_cast<const btCapsuleShape*>(shape), from_, to_);
            if (!exact || exact->first > m_closestHitFraction) return m_closestHitFraction;
            fraction = exact->first;
            surface = exact->second;
        }
        m_closestHitFraction = fraction;
        m_collisionObject = result.m_collisionObject;
        hitCollider = collider;
        normal = surface;
        // The normal faces the ray (mesh faces are hit from either side).
        if (normal.dot(to_ - from_) > 0) normal = -normal;
        return fraction;
    }

    Collider* hitCollider = nullptr;
    btVector3 normal{0, 0, 0};

  private:
    btVector3 from_, to_;
    uint32_t mask_;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* probe, uint32_t mask) : probe_(probe), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The layer is kept up to date on the collision object; a body's colliders on objects
        // of their own are filtered one by one.
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ActorOf(object) &&
               (object->getUserIndex2() || LayerMask::Contains(mask_, object->getUserIndex()));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                             int indexA, const btCollisionObjectWrapper* b, int,
                             int indexB) override {
        if (point.getDistance() > kTouchDistance) return 0;
        bool probeFirst = a->getCollisionObject() == probe_;
        const Actor* actor =
            ActorOf(probeFirst ? b->getCollisionObject() : a->getCollisionObject());
        if (!actor) return 0;
        int child = probeFirst ? indexB : indexA;
        Collider* c = actor->ColliderAt(child);
        const btCollisionObject* other =
            probeFirst ? b->getCollisionObject() : a->getCollisionObject();
        if (c && (!other->getUserIndex2() || LayerMask::Contains(mask_, c->gameObject().layer())))
            found.emplace_back(actor->SerialAt(child), c);
        return 0;
    }

    std::vector<std::pair<uint64_t, Collider*>> found;  // with their enabling order

  private:
    const btCollisionObject* probe_;
    uint32_t mask_;
};

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask) {
    if (layerMask == 0 || !(maxDistance >= 0.0f)) return false;
    Vector3 unit = Normalized(direction);
    if (unit == Vec3::zero) return false;
    impl_->Flush();
    float length = std::min(maxDistance, kLongestRay);
    // Bullet keeps only hits short of the ray's end: cast a little further, so that a hit at
    // exactly the maximum length counts, and drop what lies beyond it.
    float cast = length + std::max(kSmallest, length * 1e-6f);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + unit * cast);
    RayCallback callback(from, to, layerMask);
    impl_->world.rayTest(from, to, callback);
    if (!callback.hitCollider) return false;
    float reached = callback.m_closestHitFraction * cast;
    if (reached > length + (cast - length) * 0.5f) return false;
    hit.collider = callback.hitCollider;
    hit.distance = std::min(reached, length);
    hit.point = origin + unit * hit.distance;
    hit.normal = Normalized(FromBt(callback.normal));
    return true;
}

namespace {
/// Every collider on a layer in the mask that touches `shape` placed at `placement`, in the
/// order the colliders were enabled.
std::vector<Collider*> Overlap(btCollisionWorld& world, btCollisionShape& shape,
                               const btTransform& placement, uint32_t layerMask) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(placement);
    OverlapCallback callback(&probe, layerMask);
    world.contactTest(&probe, callback);
    auto& found = callback.found;
    std::sort(found.begin(), found.end());
    std::vector<Collider*> colliders;
    colliders.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].first != found[i - 1].first) colliders.push_back(found[i].second);
    }
    return colliders;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                                   uint32_t layerMask) {
    if (layerMask == 0 || !(radius >= 0.0f)) return {};
    impl_->Flush();
    btSphereShape sphere(std::max(radius, kSmallest));
    return Overlap(impl_->world, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                   layerMask);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                                    float radius, uint32_t layerMask) {
    if (layerMask == 0 || !(radius >= 0.0f)) return {};
    const Vector3 axis = point1 - point0;
    const float length = glm::length(axis);
    // Bullet's capsule lies along its y axis: turn y onto the segment.
    btQuaternion turn = btQuaternion::getIdentity();
    if (length > kSmallest) {
        const btVector3 from(0, 1, 0), to = ToBt(axis / length);
        const btVector3 pivot = from.cross(to);
        const btScalar along = from.dot(to);
        if (pivot.length2() > 1e-12f) {
            turn = btQuaternion(pivot.normalized(), std::acos(std::clamp(along, -1.0f, 1.0f)));
        } else if (along < 0) {
            turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
        }
    }
    impl_->Flush();
    btCapsuleShape capsule(std::max(radius, kSmallest), length);
    return Overlap(impl_->world, capsule, btTransform(turn, ToBt((point0 + point1) * 0.5f)),
                   layerMask);
}

// ---- the step ----

namespace {

/// Runs `deliver` on every component of `self`'s object, while that object stays active, then
/// on those of the object of the body that `self` is part of, when that is another object.
template <class F>
void DeliverTo(Runtime& runtime, Collider& self, std::string_view handler, F&& deliver) {
    RigidBody* body = self.attachedRigidbody();
    SceneObject* bodyObject = body ? &body->gameObject() : nullptr;
    if (bodyObject == &self.gameObject()) bodyObject = nullptr;
    for (SceneObject* object : {&self.gameObject(), bodyObject}) {
        if (!object || !object->activeInHierarchy()) continue;
        for (Component* component : object->GetComponents<Component>()) {
            if (!object->activeInHierarchy()) break;
            if (component == &object->transform()) continue;
            runtime.Guard(component, handler, [&] { deliver(*component); });
        }
    }
}

}  // namespace

void PhysicsWorld::Step(float deltaTime) {
    Impl& m = *impl_;

    // Placements that game code changed since the last step.
    m.SyncAll();
    for (PhysicsObject* record : m.order) {
        if (record && record->dynamic()) {
            record->bodyActor->velocityBefore = record->bodyActor->body()->getLinearVelocity();
        }
    }

    // Controllers falling under gravity.
    btVector3 g = m.world.getGravity();
    float strength = g.length();
    if (strength > 0.0f) {
        std::vector<CharacterController*> falling;
        for (PhysicsObject* record : m.order) {
            if (record && record->controller && record->controller->useGravity()) {
                falling.push_back(record->controller);
            }
        }
        for (CharacterController* cc : falling) {
            cc->fallSpeed_ += strength * deltaTime;
            Move(*cc, FromBt(g / strength) * (cc->fallSpeed_ * deltaTime));
            if (cc->isGrounded()) cc->fallSpeed_ = 0.0f;
        }
    }

    // Bodies moved through the step: a kinematic body ends the step where it was asked to go,
    // and Bullet gives it the velocity of that move, so that it pushes and carries.
    std::vector<PhysicsObject*> travelling;
    for (PhysicsObject* record : m.order) {
        if (!record || !record->bodyActor) continue;
        RigidBody& body = *record->body;
        if (!body.movePosition_ && !body.moveRotation_) continue;
        btRigidBody* rb = record->bodyActor->body();
        const btTransform& toMass = record->bodyActor->offset;
        btTransform target = rb->getWorldTransform() * toMass.inverse();
        if (body.movePosition_) target.setOrigin(ToBt(*body.movePosition_));
        if (body.moveRotation_) target.setRotation(ToBt(*body.moveRotation_));
        body.movePosition_.reset();
        body.moveRotation_.reset();
        target = target * toMass;
        rb->setWorldTransform(target);
        if (!body.isKinematic()) rb->setInterpolationWorldTransform(target);
        m.world.updateSingleAabb(rb);
        travelling.push_back(record);
    }

    m.UpdateVehicles();
    m.DriveVehicles();
    m.world.stepSimulation(deltaTime, 0);
    m.ReadWheels(deltaTime);
    m.WriteBack();
    for (PhysicsObject* record : travelling) {
        if (record->dynamic() || !record->bodyActor) continue;  // written back with the others
        const btTransform where =
            record->bodyActor->object->getWorldTransform() * record->bodyActor->offset.inverse();
        Transform& t = record->object->transform();
        t.SetPosition(FromBt(where.getOrigin()));
        t.SetRotation(FromBt(where.getRotation()));
        record->position = t.position();
        record->rotation = t.rotation();
        m.PlaceActors(*record, false);
        for (PhysicsObject* guest : record->guests)
            m.Sync(*guest);
    }

    // Who touches whom after the step.
    std::vector<Pair> triggers, touching;
    std::vector<std::pair<Pair, btVector3>> approaching;
    const int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = m.dispatcher.getManifoldByIndexInternal(i);
        const Actor* a = ActorOf(manifold->getBody0());
        const Actor* b = ActorOf(manifold->getBody1());
        if (!a || !b || a->owner == b->owner) continue;
        const bool trigger = a->trigger || b->trigger;
        const bool solid =
            !a->responseless && !b->responseless && (a->owner->dynamic() || b->owner->dynamic());
        if (!trigger && !solid) continue;
        const bool perPoint = a->compound || b->compound;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            Collider* ca = a->ColliderAt(point.m_index0);
            Collider* cb = b->ColliderAt(point.m_index1);
            if (!ca || !cb) continue;
            Pair pair = Impl::MakePair(ca, cb);
            if (!trigger && (p == 0 || perPoint)) {
                // Bullet slows bodies down before they touch: remember how they came in.
                auto velocity = [](const Actor* x) {
                    return x->isBody && x->owner->dynamic() ? x->velocityBefore
                                                            : btVector3(0, 0, 0);
                };
                const bool aFirst = pair.a == ca;
                approaching.push_back(
                    {pair, aFirst ? velocity(a) - velocity(b) : velocity(b) - velocity(a)});
            }
            if (point.getDistance() > kTouchDistance) continue;
            (trigger ? triggers : touching).push_back(pair);
        }
    }
    auto sortUnique = [](auto& list, auto key) {
        std::sort(list.begin(), list.end(),
                  [&](const auto& x, const auto& y) { return key(x) < key(y); });
        list.erase(std::unique(list.begin(), list.end(),
                               [&](const auto& x, const auto& y) { return key(x) == key(y); }),
                   list.end());
    };
    auto itself = [](const Pair& x) { return x; };
    auto firstOf = [](const std::pair<Pair, btVector3>& x) { return x.first; };
    sortUnique(triggers, itself);
    sortUnique(touching, itself);
    sortUnique(approaching, firstOf);
    // Pairs that were already approaching keep the velocity they came in with.
    for (auto older = m.approaching.begin(); auto& [pair, velocity] : approaching) {
        while (older != m.approaching.end() && older->first < pair)
            ++older;
        if (older != m.approaching.end() && older->first == pair) velocity = older->second;
    }
    m.approaching = std::move(approaching);

    // What began and ended.
    std::vector<Pair> exits, enters, begun;
    std::set_difference(m.triggerPairs.begin(), m.triggerPairs.end(), triggers.begin(),
                        triggers.end(), std::back_inserter(exits));
    std::set_difference(triggers.begin(), triggers.end(), m.triggerPairs.begin(),
                        m.triggerPairs.end(), std::back_inserter(enters));
    std::set_difference(touching.begin(), touching.end(), m.contactPairs.begin(),
                        m.contactPairs.end(), std::back_inserter(begun));
    m.triggerPairs = std::move(triggers);
    m.contactPairs = std::move(touching);

    // The contacts of the pairs that began touching.
    std::vector<ContactEvent> events(begun.size());
    for (size_t k = 0; k < begun.size(); ++k) {
        events[k].pair = begun[k];
        auto found = std::lower_bound(
            m.approaching.begin(), m.approaching.end(), std::pair{begun[k], btVector3()},
            [](const auto& x, const auto& y) { return x.first < y.first; });
        if (found != m.approaching.end() && found->first == begun[k]) {
            events[k].relativeVelocity = FromBt(found->second);
        }
    }
    for (int i = 0; i < manifolds && !events.empty(); ++i) {
        const btPersistentManifold* manifold = m.dispatcher.getManifoldByIndexInternal(i);
        const Actor* a = ActorOf(manifold->getBody0());
        const Actor* b = ActorOf(manifold->getBody1());
        if (!a || !b || a->owner == b->owner || a->trigger || b->trigger) continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > kTouchDistance) continue;
            Collider* ca = a->ColliderAt(point.m_index0);
            Collider* cb = b->ColliderAt(point.m_index1);
            if (!ca || !cb) continue;
            Pair pair = Impl::MakePair(ca, cb);
            auto event = std::lower_bound(
                events.begin(), events.end(), pair,
                [](const ContactEvent& e, const Pair& key) { return e.pair < key; });
            if (event == events.end() || !(event->pair == pair)) continue;
            const bool aFirst = pair.a == ca;
            event->bodyA = (aFirst ? a : b)->owner->body;
            event->bodyB = (aFirst ? b : a)->owner->body;
            // The manifold's normal points from its second object towards its first.
            btVector3 normal = aFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            btVector3 where = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            event->contacts.push_back(
                ContactPoint{FromBt(where), FromBt(normal), point.getDistance(), pair.a, pair.b});
        }
    }

    // Callbacks: trigger exits, trigger enters, then collision enters. A pair that was dropped
    // meanwhile (a collider left the world in an earlier callback) is skipped.
    Runtime& runtime = *runtime_;
    auto stillTouching = [](const std::vector<Pair>& list, const Pair& pair) {
        return std::binary_search(list.begin(), list.end(), pair);
    };
    auto deliverTrigger = [&](const Pair& pair, bool enter) {
        // The trigger's object hears first.
        Collider* first = pair.a->isTrigger() || !pair.b->isTrigger() ? pair.a : pair.b;
        Collider* second = first == pair.a ? pair.b : pair.a;
        std::string_view name = enter ? "OnTriggerEnter" : "OnTriggerExit";
        for (auto [self, other] : {std::pair{first, second}, std::pair{second, first}}) {
            DeliverTo(runtime, *self, name, [&, o = other](Component& c) {
                if (enter) {
                    c.OnTriggerEnter(*o);
                } else {
                    c.OnTriggerExit(*o);
                }
            });
        }
    };
    for (const Pair& pair : exits) {
        if (pair.a->inWorld() && pair.b->inWorld()) deliverTrigger(pair, false);
    }
    for (const Pair& pair : enters) {
        if (stillTouching(m.triggerPairs, pair)) deliverTrigger(pair, true);
    }
    for (const ContactEvent& event : events) {
        if (!stillTouching(m.contactPairs, event.pair)) continue;
        Collision seenByA;
        seenByA.collider = event.pair.b;
        seenByA.rigidbody = event.bodyB;
        seenByA.relativeVelocity = event.relativeVelocity;
        seenByA.contacts = event.contacts;
        Collision seenByB;
        seenByB.collider = event.pair.a;
        seenByB.rigidbody = event.bodyA;
        seenByB.relativeVelocity = -event.relativeVelocity;
        for (ContactPoint point : event.contacts) {
            point.normal = -point.normal;
            std::swap(point.thisCollider, point.otherCollider);
            seenByB.contacts.push_back(point);
        }
        DeliverTo(runtime, *event.pair.a, "OnCollisionEnter",
                  [&](Component& c) { c.OnCollisionEnter(seenByA); });
        DeliverTo(runtime, *event.pair.b, "OnCollisionEnter",
                  [&](Component& c) { c.OnCollisionEnter(seenByB); });
    }
}

}  // namespace engine
