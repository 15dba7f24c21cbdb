// The match scene headless with the local player and N AI shooters (N = 12, 100, 1,000), all
// looking and firing, beside a plain C++ loop over Bullet that does the same work directly in the
// same run: the same bodies (ground, buildings, cover, the player's and every shooter's capsule),
// the same character moves (out of overlaps, collide and slide, the step-up retry when blocked at
// the side, a ground probe), the same ray casts per shooter per frame (its line of sight to the
// player), the player's camera ray and shots, the same damage drawn from a seeded random source,
// and a physics step every 0.02 s of game time. The runtime's frame also runs everything else the
// match holds (the zone, its countdown, the HUD, the camera rig, animators), which the plain loop
// leaves out.
//
// Each case runs twice: with every shooter stepping sideways while it shoots (`strafe` 1) and
// with every shooter holding its post (`strafe` 0), the same on both sides. Each iteration is one
// frame of 1/60 s; besides nanoseconds a frame and frames a second, every case reports the Bullet
// queries it made a frame (capsule sweeps, contact tests, ray casts), counted at Bullet's entry
// points for both loops alike, so that a reader sees both do the same work.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>

#include "app/Types.h"
#include "characters/CharacterChoice.h"
#include "engine/Engine.h"
#include "packages/character/AIShooter.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterWeapon.h"
#include "zone/SimpleHealth.h"

// ---- counting Bullet's queries ----
//
// The benchmark defines Bullet's query entry points itself: every call, from the engine's
// physics or from the plain loop (and from Bullet's own classes, through their virtual tables),
// lands here, is counted and goes on to Bullet's own definition in its shared library. One count
// for both loops, taken at the same place.

namespace {

struct QueryCount {
    long long sweeps = 0;    // convexSweepTest
    long long contacts = 0;  // contactTest and contactPairTest
    long long rays = 0;      // rayTest
};
QueryCount queries;

/// Bullet's own definition of a symbol that the benchmark defines too.
template <class Function>
Function Next(const char* symbol) {
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "match_bench: Bullet's %s is not to be found: %s\n", symbol,
                     dlerror());
        std::abort();
    }
    Function f;
    static_assert(sizeof f == sizeof found);
    std::memcpy(&f, &found, sizeof f);
    return f;
}

}  // namespace

void btCollisionWorld::convexSweepTest(const btConvexShape* castShape, const btTransform& from,
                                       const btTransform& to, ConvexResultCallback& callback,
                                       btScalar allowedCcdPenetration) const {
    using Real = void (*)(const btCollisionWorld*, const btConvexShape*, const btTransform&,
                          const btTransform&, ConvexResultCallback&, btScalar);
    static const Real real = Next<Real>(
        "_ZNK16btCollisionWorld15convexSweepTestEPK13btConvexShapeRK11btTransformS5_RNS_"
        "20ConvexResultCallbackEf");
    ++queries.sweeps;
    real(this, castShape, from, to, callback, allowedCcdPenetration);
}

void btCollisionWorld::contactTest(btCollisionObject* object, ContactResultCallback& callback) {
    using Real = void (*)(btCollisionWorld*, btCollisionObject*, ContactResultCallback&);
    static const Real real = Next<Real>(
        "_ZN16btCollisionWorld11contactTestEP17btCollisionObjectRNS_21ContactResultCallbackE");
    ++queries.contacts;
    real(this, object, callback);
}

void btCollisionWorld::contactPairTest(btCollisionObject* a, btCollisionObject* b,
                                       ContactResultCallback& callback) {
    using Real =
        void (*)(btCollisionWorld*, btCollisionObject*, btCollisionObject*, ContactResultCallback&);
    static const Real real = Next<Real>(
        "_ZN16btCollisionWorld15contactPairTestEP17btCollisionObjectS1_RNS_"
        "21ContactResultCallbackE");
    ++queries.contacts;
    real(this, a, b, callback);
}

void btCollisionWorld::rayTest(const btVector3& from, const btVector3& to,
                               RayResultCallback& callback) const {
    using Real =
        void (*)(const btCollisionWorld*, const btVector3&, const btVector3&, RayResultCallback&);
    static const Real real =
        Next<Real>("_ZNK16btCollisionWorld7rayTestERK9btVector3S2_RNS_17RayResultCallbackE");
    ++queries.rays;
    real(this, from, to, callback);
}

namespace {

using engine::Json;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kPlayerDamage = 0.0f;
constexpr int kWarmUpFrames = 120;
const engine::Vector3 kSpawn{0.0f, 0.05f, 285.0f};

/// Shooters' sight and attack range in the benchmark: every one of them, wherever it stands,
/// sees the player and fires.
constexpr float kAttackRange = 40.0f;
/// How fast a shooter steps sideways while it shoots, in the cases where they all do (the
/// match's own shooters but its road sentry do so at this speed).
constexpr float kStrafeSpeed = 1.5f;

/// Where shooter k of n stands: 17 rings of 6 to 38 m around the spawn point, a couple of metres
/// apart at N = 1,000.
engine::Vector3 ShooterPosition(int k, int n) {
    const int rings = 17;
    const int ring = k % rings;
    const float radius = 6.0f + 2.0f * static_cast<float>(ring);
    const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(std::max(1, n)) +
                        0.37f * static_cast<float>(ring);
    return {kSpawn.x + radius * std::sin(angle), 0.05f, kSpawn.z + radius * std::cos(angle)};
}

// ---- the runtime's match ----

Json ReadScene(const std::string& file) {
    const std::string path = std::string(TARVEX_SCENES_DIR) + "/" + file;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str(), nullptr, true, true);
}

/// Zain as the match spawns him, but for a health that outlives the benchmark.
Json Player() {
    Json player = ReadScene("templates/Zain.json");
    for (Json& c : player["components"]) {
        if (c["type"] == "Cirvane.SimpleHealth") c["Health"] = 1e30;
    }
    return player;
}

/// Where a shooter's muzzle hangs under its object: the rifle on the right hand's grip.
constexpr const char* kMuzzleUnderBody =
    "/Body/Armature/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R/Grip.R/Rifle/Muzzle";

/// The match with its dozen shooters replaced by `shooters` copies of the first, placed on the
/// rings, each stepping sideways at `strafeSpeed` while it shoots.
Json MatchScene(int shooters, float strafeSpeed) {
    Json scene = ReadScene("mobileXXX.json");
    for (Json& object : scene["objects"]) {
        if (object["name"] != "Enemies") continue;
        Json model = object["children"][0];
        Json children = Json::array();
        for (int k = 0; k < shooters; ++k) {
            Json shooter = model;
            const std::string name = "Enemy " + std::to_string(k + 1);
            shooter["name"] = name;
            const engine::Vector3 p = ShooterPosition(k, shooters);
            shooter["position"] = {p.x, p.y, p.z};
            // Facing the spawn point, so that every one of them sees the player at once.
            const float yaw = glm::degrees(std::atan2(kSpawn.x - p.x, kSpawn.z - p.z));
            shooter["rotation"] = {0, yaw, 0};
            for (Json& c : shooter["components"]) {
                // Its steps on its own source, as in the match.
                if (c["type"] == "Footsteps")
                    c["source"] = {{"ref", "Enemies/" + name}, {"component", "AudioSource"}};
                if (c["type"] != "AIShooter") continue;
                c["animator"] = {{"ref", "Enemies/" + name + "/Body"}};
                c["attackRange"] = kAttackRange;
                c["strafeSpeed"] = strafeSpeed;
                // The plain loop throws none.
                c["grenades"] = 0;
                c["tracer"] = {{"ref", "Enemies/" + name}, {"component", "LineRenderer"}};
                c["muzzle"] = {{"ref", "Enemies/" + name + kMuzzleUnderBody}};
            }
            children.push_back(shooter);
        }
        object["children"] = children;
    }
    return scene;
}

struct RuntimeMatch {
    engine::SceneLibrary library{TARVEX_SCENES_DIR};
    std::unique_ptr<engine::Runtime> runtime;
    int frame = 0;

    RuntimeMatch(int shooters, float strafeSpeed) {
        tarvex::RegisterAllTypes();
        library.AddScene("BenchMatch", MatchScene(shooters, strafeSpeed).dump());
        library.AddTemplate("Zain", Player().dump());
        runtime = std::make_unique<engine::Runtime>(library);
        runtime->SetFrameClock(std::make_unique<engine::FixedFrameClock>(kFrame));
        runtime->random().Seed(7);
        runtime->ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine =
            Tarvex::GameManager::CharacterIdentifier::ZAIN;
        runtime->LoadScene("BenchMatch");
        runtime->Frame();
        runtime->log().SetKeepEntries(false);
        // The player holds the AK-47 and never runs dry; its shots do no damage, so that all N
        // shooters stay in the fight for the whole measurement (in both loops).
        engine::SceneObject* player = runtime->FindObject("Zain");
        if (!player)
            throw std::runtime_error("the match spawned no \"Zain\" (scenes/mobileXXX.json)");
        auto* shooter = player->GetComponent<character::Shooter>();
        if (!shooter || !shooter->Equip(2) || !shooter->Current())
            throw std::runtime_error(
                "Zain's Shooter cannot equip the AK-47, item 2 (scenes/templates/Zain.json)");
        shooter->Equip(2);
        shooter->Current()->magazineSize = shooter->Current()->ammo = 1 << 30;
        shooter->Current()->damage = kPlayerDamage;
        runtime->input().SetKey(engine::KeyCode::Mouse0, true);

        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
    }
    void Frame() {
        // The player walks to and fro, looks round and keeps firing.
        if (frame % 120 == 0)
            runtime->input().SetAxis("Vertical", (frame / 120) % 2 ? -1.0f : 1.0f);
        runtime->input().AddMouseDelta(4.0f, 0.0f);
        runtime->Frame();
        ++frame;
    }
    int ShootingShooters() const {
        int n = 0;
        for (auto* ai : runtime->FindAll<character::AIShooter>())
            n += ai->shotsFired > 0;
        return n;
    }
};

// ---- the same work over Bullet directly ----

constexpr int kDefault = 0, kPlayer = 8, kEnemy = 10, kVehicle = 11;
// Broadphase groups: bit 0 static, bit 1 moving, then one bit per layer (layer + 2), which the
// ray casts' masks select.
constexpr int kStaticGroup = 1, kMovingGroup = 2;
constexpr int Layers(std::initializer_list<int> layers) {
    int bits = 0;
    for (int layer : layers)
        bits |= 1 << (layer + 2);
    return bits;
}
// The engine's character controller's constants and the controllers' settings in the match.
constexpr float kSkin = 0.01f;
constexpr float kSmallest = 1e-4f;
constexpr int kSlides = 4;
constexpr float kStepOffset = 0.3f;
const float kWalkable = std::cos(glm::radians(45.0f));

/// Closest ray hit on the layers of a mask.
struct MaskedRay : btCollisionWorld::ClosestRayResultCallback {
    MaskedRay(const btVector3& from, const btVector3& to, int mask)
        : ClosestRayResultCallback(from, to) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = mask;
    }
};
/// Sweeps and contacts of one capsule against everything else.
struct SweepOthers : btCollisionWorld::ClosestConvexResultCallback {
    SweepOthers(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to),
          self_(self),
          direction_((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        if (r.m_hitNormalLocal.dot(direction_) > -kSmallest) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
    const btCollisionObject* self_;
    btVector3 direction_;
};
struct Overlaps : btCollisionWorld::ContactResultCallback {
    explicit Overlaps(const btCollisionObject* self) : self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_;
    }
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (p.getDistance() < -kSmallest) {
            const float sign = a->getCollisionObject() == self_ ? -1.0f : 1.0f;
            push += p.m_normalWorldOnB * (sign * p.getDistance());
            found = true;
        }
        return 0;
    }
    const btCollisionObject* self_;
    btVector3 push{0, 0, 0};
    bool found = false;
};

struct Capsule {
    std::unique_ptr<btCollisionObject> object;
    float health = 150.0f;
    float nextShot = 0.0f;
    float strafeSign = 1.0f;
    float strafeUntil = 0.0f;
    float fall = 0.0f;
    bool grounded = false;
    glm::quat rotation{1, 0, 0, 0};
};

struct PlainMatch {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    btCapsuleShape playerShape{0.4f, 1.0f};
    btCapsuleShape shooterShape{0.5f, 0.8f};
    Capsule player;
    std::vector<Capsule> shooters;
    std::mt19937_64 random{7};
    std::uniform_real_distribution<float> unit{0.0f, 1.0f};
    double time = 0.0, fixedTime = 0.0;
    float strafeSpeed;
    float playerHealth = 1e30f, nextPlayerShot = 0.0f, yaw = 180.0f;
    int frame = 0;
    int shotsFired = 0;

    void AddStatic(const btVector3& centre, const btVector3& halfExtents) {
        shapes.push_back(std::make_unique<btBoxShape>(halfExtents));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        // Resting, and paired with moving objects only, as the engine keeps its static colliders.
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(object.get(), kStaticGroup | 1 << (kDefault + 2), kMovingGroup);
        statics.push_back(std::move(object));
    }
    std::unique_ptr<btCollisionObject> AddCapsule(btCapsuleShape& shape,
                                                  const engine::Vector3& foot, int layer) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        object->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(foot.x, foot.y + 0.9f, foot.z)));
        object->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(object.get(), kMovingGroup | 1 << (layer + 2), -1);
        return object;
    }

    PlainMatch(int n, float strafe) : strafeSpeed(strafe) {
        // The match's ground, buildings and cover.
        AddStatic({0, -0.5f, 0}, {400, 0.5f, 400});
        const float buildings[][6] = {{40, 6, 150, 15, 6, 10},
                                      {-45, 4, 180, 12, 4, 15},
                                      {60, 15, 60, 5, 15, 5},
                                      {-60, 5, 60, 10, 5, 10},
                                      {120, 3, 90, 8, 3, 6},
                                      {-90, 3, -60, 6, 3, 5},
                                      {6, 0.6f, 270, 1.5f, 0.6f, 0.5f},
                                      {-7, 0.6f, 262, 1.5f, 0.6f, 0.5f},
                                      {10, 0.6f, 245, 1.5f, 0.6f, 0.5f},
                                      {-12, 0.6f, 230, 1.5f, 0.6f, 0.5f},
                                      {3, 0.6f, 215, 1.5f, 0.6f, 0.5f},
                                      {-4, 0.6f, 200, 1.5f, 0.6f, 0.5f}};
        for (const auto& b : buildings)
            AddStatic({b[0], b[1], b[2]}, {b[3], b[4], b[5]});
        player.object = AddCapsule(playerShape, kSpawn, kPlayer);
        for (int k = 0; k < n; ++k) {
            Capsule c;
            c.object = AddCapsule(shooterShape, ShooterPosition(k, n), kEnemy);
            c.rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
            shooters.push_back(std::move(c));
        }
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
    }

    /// A controller's move: out of overlaps, collide and slide, when blocked at the side the
    /// move again lifted by the step offset and settled on the ground beyond (kept if it gets
    /// further), then a ground probe unless the move stood on walkable ground.
    void Move(Capsule& c, const btVector3& motion) {
        btCollisionObject& me = *c.object;
        auto* shape = static_cast<btConvexShape*>(me.getCollisionShape());
        btVector3 start = me.getWorldTransform().getOrigin();
        auto place = [&](const btVector3& p) {
            me.setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
            world.updateSingleAabb(&me);
        };
        auto sweep = [&](const btVector3& from, const btVector3& to, SweepOthers& hit) {
            world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), hit, 0);
            return hit.hasHit();
        };
        for (int i = 0; i < kSlides; ++i) {
            Overlaps overlap(&me);
            world.contactTest(&me, overlap);
            if (!overlap.found) break;
            start += overlap.push;
            place(start);
        }
        enum : unsigned { kSides = 1, kAbove = 2, kBelow = 4 };
        auto slide = [&](btVector3 from, btVector3 remaining, unsigned& touched) {
            for (int i = 0; i < kSlides && remaining.length2() > kSmallest * kSmallest; ++i) {
                SweepOthers hit(&me, from, from + remaining);
                if (!sweep(from, from + remaining, hit)) {
                    from += remaining;
                    break;
                }
                const float length = remaining.length();
                const btVector3 direction = remaining / length;
                const float travel = std::max(0.0f, hit.m_closestHitFraction * length - kSkin);
                from += direction * travel;
                btVector3 normal = hit.m_hitNormalWorld.normalized();
                const unsigned where = normal.y() >= kWalkable    ? kBelow
                                       : normal.y() <= -kWalkable ? kAbove
                                                                  : kSides;
                touched |= where;
                if (where == kSides && remaining.y() >= 0.0f) {
                    const btVector3 flat(normal.x(), 0, normal.z());
                    if (flat.length2() > kSmallest * kSmallest) normal = flat.normalized();
                }
                remaining -= direction * travel;
                remaining -= normal * remaining.dot(normal);
            }
            return from;
        };
        unsigned flags = 0;
        btVector3 end = slide(start, motion, flags);
        const btVector3 across(motion.x(), 0, motion.z());
        if ((flags & kSides) && across.length2() > kSmallest * kSmallest) {
            const btVector3 heading = across.normalized();
            const btVector3 up(0, 1, 0);
            float rise = kStepOffset;
            SweepOthers ceiling(&me, start, start + up * rise);
            if (sweep(start, start + up * rise, ceiling))
                rise = std::max(0.0f, ceiling.m_closestHitFraction * rise - kSkin);
            unsigned stepFlags = 0;
            const btVector3 over = slide(start + up * rise, across, stepFlags);
            const float drop = rise + std::max(0.0f, -motion.y()) + 2.0f * kSkin;
            SweepOthers ground(&me, over, over - up * drop);
            if (sweep(over, over - up * drop, ground) &&
                ground.m_hitNormalWorld.normalized().y() >= kWalkable) {
                const btVector3 onStep =
                    over - up * std::max(0.0f, ground.m_closestHitFraction * drop - kSkin);
                if ((onStep - start).dot(heading) > (end - start).dot(heading) + 1e-3f) {
                    end = onStep;
                    flags = (stepFlags & ~kSides) | kBelow;
                }
            }
        }
        bool below = (flags & kBelow) != 0;
        if (!below) {
            const btVector3 down = end - btVector3(0, 2 * kSkin, 0);
            SweepOthers probe(&me, end, down);
            below = sweep(end, down, probe) && probe.m_hitNormalWorld.normalized().y() >= kWalkable;
        }
        place(end);
        c.grounded = below;
    }

    void Frame() {
        const float dt = frame == 0 ? 0.0f : static_cast<float>(kFrame);
        if (frame > 0) time += kFrame;
        const float now = static_cast<float>(time);
        // Physics steps.
        while (fixedTime + 0.02 <= time + 1e-9) {
            world.stepSimulation(0.02f, 0);
            fixedTime += 0.02;
        }
        // The player: a walk to and fro, the camera's wall ray, a shot every 0.12 s.
        const btVector3 p = player.object->getWorldTransform().getOrigin();
        // The runtime's turn: the mouse's 4 a frame, times the input's mouse sensitivity (0.1)
        // and the camera's look speed (1.2).
        yaw += 4.0f * 0.1f * 1.2f;
        const glm::quat look = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
        const glm::vec3 forward = look * glm::vec3(0, 0, 1);
        const float walk = (frame / 120) % 2 ? -1.0f : 1.0f;
        const glm::vec3 step = forward * (walk * 4.0f * dt);
        player.fall = player.grounded ? 2.0f : player.fall + 20.0f * dt;
        Move(player, btVector3(step.x, -player.fall * dt, step.z));
        const btVector3 pivot = p + btVector3(0, 0.7f, 0);
        const glm::vec3 back = look * glm::vec3(0.3f, 0, -4.0f);
        MaskedRay wall(pivot, pivot + btVector3(back.x, back.y, back.z),
                       Layers({kDefault, kVehicle}));
        world.rayTest(wall.m_rayFromWorld, wall.m_rayToWorld, wall);
        const btVector3 eye = pivot + btVector3(back.x, back.y, back.z);
        if (now >= nextPlayerShot) {
            nextPlayerShot = now + 0.12f;
            const btVector3 to = eye + btVector3(forward.x, forward.y, forward.z) * 150.0f;
            MaskedRay shot(eye, to, Layers({kDefault, kEnemy, kVehicle}));
            world.rayTest(eye, to, shot);
            ++shotsFired;
            if (shot.hasHit()) {
                for (Capsule& c : shooters) {
                    if (c.object.get() == shot.m_collisionObject && c.health > 0)
                        c.health -= kPlayerDamage;
                }
            }
        }
        // Every shooter: its line of sight, a turn, a move, a shot.
        const btVector3 target =
            player.object->getWorldTransform().getOrigin() + btVector3(0, 0.1f, 0);
        for (Capsule& c : shooters) {
            const btVector3 at = c.object->getWorldTransform().getOrigin();
            const btVector3 from = at + btVector3(0, 0.6f, 0);
            MaskedRay sight(from, target, Layers({kDefault, kPlayer, kVehicle}));
            const bool inRange = (target - from).length() <= 40.0f;
            bool sees = false;
            if (inRange) {
                world.rayTest(from, target, sight);
                sees = sight.hasHit() && sight.m_collisionObject == player.object.get();
            }
            btVector3 motion(0, 0, 0);
            if (sees) {
                btVector3 to = target - at;
                to.setY(0);
                const float distance = to.length();
                const btVector3 direction = to / std::max(distance, 1e-4f);
                c.rotation =
                    glm::slerp(c.rotation,
                               glm::quatLookAtLH(glm::vec3(direction.x(), 0, direction.z()),
                                                 glm::vec3(0, 1, 0)),
                               std::min(1.0f, 8.0f * dt));
                if (distance > kAttackRange) {
                    motion = direction * (3.0f * dt);
                } else {
                    if (now >= c.strafeUntil) {
                        c.strafeUntil = now + 1.5f;
                        c.strafeSign = unit(random) < 0.5f ? -1.0f : 1.0f;
                    }
                    const btVector3 side(direction.z(), 0, -direction.x());
                    motion = side * (c.strafeSign * strafeSpeed * dt);
                    if (now >= c.nextShot) {
                        c.nextShot = now + 0.6f;
                        if (unit(random) < 0.5f) playerHealth -= 4.0f;
                    }
                }
            }
            c.fall = c.grounded ? 1.0f : c.fall + 20.0f * dt;
            motion.setY(motion.y() - c.fall * dt);
            Move(c, motion);
        }
        ++frame;
    }
};

/// Frames a second and the Bullet queries a frame, beside the time.
void Report(benchmark::State& state, const QueryCount& before) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["sweeps"] = static_cast<double>(queries.sweeps - before.sweeps) / frames;
    state.counters["contacts"] = static_cast<double>(queries.contacts - before.contacts) / frames;
    state.counters["rays"] = static_cast<double>(queries.rays - before.rays) / frames;
    if (queries.sweeps == before.sweeps)
        state.SkipWithError("no capsule sweep was counted: Bullet's queries are not counted here");
}

float StrafeSpeed(const benchmark::State& state) {
    return state.range(1) ? kStrafeSpeed : 0.0f;
}

void Runtime(benchmark::State& state) {
    std::unique_ptr<RuntimeMatch> match;
    try {
        match =
            std::make_unique<RuntimeMatch>(static_cast<int>(state.range(0)), StrafeSpeed(state));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const QueryCount before = queries;
    for (auto _ : state)
        match->Frame();
    Report(state, before);
    state.counters["shooting"] = match->ShootingShooters();
}

void PlainLoop(benchmark::State& state) {
    PlainMatch match(static_cast<int>(state.range(0)), StrafeSpeed(state));
    const QueryCount before = queries;
    for (auto _ : state)
        match.Frame();
    Report(state, before);
}

BENCHMARK(Runtime)
    ->ArgNames({"n", "strafe"})
    ->ArgsProduct({{12, 100, 1000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)
    ->ArgNames({"n", "strafe"})
    ->ArgsProduct({{12, 100, 1000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
