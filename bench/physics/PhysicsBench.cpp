// The physics facade beside Bullet called directly, on the same layouts in the same run: a ray
// cast and an overlap sphere against 1,000 and 10,000 static colliders, and one physics step of
// 1,000 falling bodies. The difference is the facade's overhead (layer masks, the engine's
// rules on triggers and origins inside colliders, stable ordering, transform sync, callbacks).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/Engine.h"
#include "engine/Registration.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr float kSpread = 50.0f;  // colliders lie in a cube of twice this side
constexpr float kRayLength = 100.0f;
constexpr float kOverlapRadius = 5.0f;
// Each query benchmark cycles through this many prepared queries, so drawing random numbers stays
// out of the timed loop.
constexpr int kQueries = 1024;
constexpr int kBodies = 1000;
// At 0.02 s a step this is 6 s of simulated falling and piling up.
constexpr int kSteps = 300;

/// One static collider: a box or a sphere at a position.
struct Placed {
    Vector3 position;
    Vector3 size;  // a box's size, or the sphere's diameter in x
    bool sphere;
};

// The fixed seed gives the facade and Bullet the same colliders. Braced lists evaluate left to
// right, so the draws come in a set order: three for the position, three for the size. A sphere
// draws all three sizes too, though only x is used, and the 1,000 layout is the start of the
// 10,000 one. Odd indices are spheres.
std::vector<Placed> Layout(int count) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> where(-kSpread, kSpread), size(0.5f, 3.0f);
    std::vector<Placed> out;
    for (int i = 0; i < count; ++i)
        out.push_back({{where(random), where(random), where(random)},
                       {size(random), size(random), size(random)},
                       i % 2 == 1});
    return out;
}

struct Query {
    Vector3 origin, direction;
};

// Seeded apart from the layout, so origins are unrelated to the colliders' centres and may fall
// inside one. The directions are normalized because the Bullet ray gets its end point by
// multiplying by the length.
std::vector<Query> Queries() {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> where(-kSpread, kSpread), unit(-1.0f, 1.0f);
    std::vector<Query> out;
    for (int i = 0; i < kQueries; ++i) {
        Vector3 d{unit(random), unit(random), unit(random)};
        out.push_back({{where(random), where(random), where(random)}, Normalized(d)});
    }
    return out;
}

btVector3 Bt(const Vector3& v) {
    return {v.x, v.y, v.z};
}

// ---- the facade ----

struct FacadeScene {
    // The runtime member is already built when this body runs; the types are registered before a
    // caller adds its first component.
    FacadeScene() { RegisterEngineTypes(); }
    Runtime runtime;

    void AddStatic(const std::vector<Placed>& layout) {
        for (const Placed& p : layout) {
            SceneObject& o = runtime.CreateObject("Collider");
            o.transform().SetPosition(p.position);
            if (p.sphere) {
                o.AddComponent<SphereCollider>().SetRadius(p.size.x * 0.5f);
            } else {
                o.AddComponent<BoxCollider>().SetSize(p.size);
            }
        }
        // One sync after the whole layout is placed, so the queries find the colliders at their
        // positions and the timed loop starts with that work done.
        Physics::SyncTransforms();
    }
};

// ---- Bullet alone ----

struct DirectScene {
    // The world keeps pointers to the four objects above it, so they are declared first and
    // destroyed after it. The shapes and objects come later and die before the world, which is why
    // the destructor has to take the objects out first.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    DirectScene() { world.setGravity(btVector3(0, -9.81f, 0)); }
    ~DirectScene() {
        for (auto& o : objects) {
            // upcast gives null for a plain collision object, so static colliders take the other
            // branch and bodies leave through the call that matches addRigidBody.
            if (auto* body = btRigidBody::upcast(o.get())) {
                world.removeRigidBody(body);
            } else {
                world.removeCollisionObject(o.get());
            }
        }
    }

    void AddStatic(const std::vector<Placed>& layout) {
        for (const Placed& p : layout) {
            if (p.sphere) {
                shapes.push_back(std::make_unique<btSphereShape>(p.size.x * 0.5f));
            } else {
                // Bullet's box takes half extents: a size of 3 x 1 x 2 becomes 1.5 x 0.5 x 1.
                shapes.push_back(std::make_unique<btBoxShape>(Bt(p.size * 0.5f)));
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p.position)));
            // The mask is every group but the static one, so two static colliders never form a
            // pair. Rays and contact tests use the default group, which the mask still lets
            // through.
            world.addCollisionObject(
                o.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Moving the unique_ptr leaves the object at its address, so the pointer just given to
            // the world stays valid.
            objects.push_back(std::move(o));
        }
    }
};

struct CollectAll : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* other, int, int) override {
        // Bullet can report points that still have a gap between the shapes; only a distance of
        // zero or less is a touch or an overlap. An entry is added per contact point, not per
        // object.
        if (point.getDistance() <= 0) found.push_back(other->getCollisionObject());
        return 0;
    }
    std::vector<const btCollisionObject*> found;
};

// ---- ray casts ----

void BM_RaycastFacade(benchmark::State& state) {
    FacadeScene scene;
    scene.AddStatic(Layout(static_cast<int>(state.range(0))));
    auto queries = Queries();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The index wraps, so the 1,025th iteration asks the first query again.
        const Query& q = queries[i++ % queries.size()];
        RaycastHit hit;
        hits += Physics::Raycast(q.origin, q.direction, hit, kRayLength, LayerMask::kEverything);
        benchmark::DoNotOptimize(hit);
    }
    // An average per ray, since the library chooses the number of iterations for each benchmark
    // and bare sums could not be compared.
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_RaycastBullet(benchmark::State& state) {
    DirectScene scene;
    scene.AddStatic(Layout(static_cast<int>(state.range(0))));
    auto queries = Queries();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        // Bullet wants two end points instead of a direction and a length; with a unit direction
        // the end lies 100 units from the origin, the same reach as the facade's ray.
        btVector3 from = Bt(q.origin), to = Bt(q.origin + q.direction * kRayLength);
        // Made anew for each ray, because it keeps the closest hit so far and an old one would cut
        // the next ray short.
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        scene.world.rayTest(from, to, callback);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// ---- overlap spheres ----

void BM_OverlapSphereFacade(benchmark::State& state) {
    FacadeScene scene;
    scene.AddStatic(Layout(static_cast<int>(state.range(0))));
    auto queries = Queries();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        // The returned list is built inside the timed loop, as the Bullet side's own list is.
        auto colliders = Physics::OverlapSphere(q.origin, kOverlapRadius, LayerMask::kEverything);
        found += colliders.size();
        benchmark::DoNotOptimize(colliders.data());
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_OverlapSphereBullet(benchmark::State& state) {
    DirectScene scene;
    scene.AddStatic(Layout(static_cast<int>(state.range(0))));
    auto queries = Queries();
    btSphereShape sphere(kOverlapRadius);
    // One probe is moved from query to query. It is never added to the world, so it needs no
    // removal and cannot be found by its own test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(q.origin)));
        // A fresh callback starts with an empty list; a reused one would carry the earlier
        // queries' contacts into the count.
        CollectAll callback;
        scene.world.contactTest(&probe, callback);
        found += callback.found.size();
        benchmark::DoNotOptimize(callback.found.data());
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// ---- a physics step of 1,000 bodies ----

/// Spheres in a 10 x 10 x 10 block above a ground box, falling and piling up.
std::vector<Vector3> BodyStarts() {
    // Centres are 1.2 apart, and each layer is shifted by 0.01 in x, so the columns lean a little
    // instead of balancing upright. The last body, at 9, 9, 9, starts at 10.89, 11.8, 10.89.
    std::vector<Vector3> out;
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            for (int z = 0; z < 10; ++z)
                out.push_back({x * 1.2f + 0.01f * y, 1.0f + y * 1.2f, z * 1.2f + 0.01f * x});
        }
    }
    return out;
}

void BM_StepFacade(benchmark::State& state) {
    FacadeScene scene;
    SceneObject& ground = scene.runtime.CreateObject("Ground");
    // With a height of 1 the box's top lies at y = 0, and its centre is close to the middle of the
    // block of bodies.
    ground.transform().SetPosition({6, -0.5f, 6});
    ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    for (const Vector3& start : BodyStarts()) {
        SceneObject& o = scene.runtime.CreateObject("Body");
        o.transform().SetPosition(start);
        o.AddComponent<SphereCollider>();
        o.AddComponent<RigidBody>();
    }
    // The world is fetched and synced before the loop, so that only Step is timed and not a whole
    // runtime frame.
    PhysicsWorld& world = PhysicsWorld::Of(scene.runtime);
    world.SyncTransforms();
    for (auto _ : state)
        world.Step(0.02f);
}

void BM_StepBullet(benchmark::State& state) {
    DirectScene scene;
    // Half extents again: the same 40 x 1 x 40 ground as the facade's.
    scene.shapes.push_back(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)));
    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(scene.shapes.back().get());
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(6, -0.5f, 6)));
    scene.world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    scene.objects.push_back(std::move(ground));
    scene.shapes.push_back(std::make_unique<btSphereShape>(0.5f));
    // All the bodies share this one shape. The vector owns it and outlives their use of it.
    btCollisionShape* sphere = scene.shapes.back().get();
    btVector3 inertia;
    // For mass 1 and radius 0.5 this is 0.4 * 1 * 0.25 = 0.1 about each axis. A zero inertia would
    // keep the spheres from turning.
    sphere->calculateLocalInertia(1.0f, inertia);
    for (const Vector3& start : BodyStarts()) {
        // There is no motion state, so the start position goes in through the construction info.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, sphere, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(start));
        auto body = std::make_unique<btRigidBody>(info);
        // A body put to sleep would drop out of the solver and make the later steps cheaper.
        body->setActivationState(DISABLE_DEACTIVATION);  // as the facade keeps them
        scene.world.addRigidBody(body.get());
        scene.objects.push_back(std::move(body));
    }
    // Zero substeps makes Bullet take the whole 0.02 s as a single step. With its defaults it
    // would advance in fixed steps of 1/60 s, not the facade's step.
    for (auto _ : state)
        scene.world.stepSimulation(0.02f, 0);
}

}  // namespace

// Facade and Bullet side by side for each size, so that their ratio comes from one run.
BENCHMARK(BM_RaycastFacade)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RaycastBullet)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OverlapSphereFacade)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OverlapSphereBullet)->Arg(1000)->Arg(10000);
// A fixed number of steps, so that both worlds go through the same states.
BENCHMARK(BM_StepFacade)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBullet)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
