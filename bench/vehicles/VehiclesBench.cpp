// Vehicles through the runtime beside the same work done plainly, in one run:
//  - the character side's after-per-frame pass (TarvexCarManagement) with 3, 30 and 300 vehicles
//    around its anchor, beside the bare queries it makes (the centre-of-screen ray, the item ray,
//    one overlap sphere and one vehicle ray per vehicle found) through the facade in a plain loop;
//  - one physics step of 100 driven cars through the runtime's physics (Wheel components on
//    bodies), beside Bullet's own raycast vehicles stepped directly with the same cars.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>

#include "app/Types.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/render/Camera.h"
#include "vehicles/TarvexCarManagement.h"

namespace {

using engine::Json;

// ---- the character side ----

constexpr float kVehicleLayerBit = 1u << 11;

/// A scene of `count` vehicles (a trigger box on the vehicle layer with its seat handling and head
/// marker) on rings around the anchor, all within the search radius; the camera behind the
/// anchor looks at the first one.
Json CharacterScene(int count) {
    Json objects = Json::array();
    objects.push_back(Json::parse(R"({"name": "Ground", "components": [
        {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [400, 1, 400]}]})"));
    Json anchor = {{"name", "Anchor"}, {"position", {0, 1.2, 0}}, {"children", Json::array()}};
    for (int k = 0; k < count; ++k) {
        // Integer division puts 24 vehicles on each ring. Vehicle 30 is seventh on the second
        // ring: radius 12, a quarter turn round, so near (12, 0, 0). The last of 300 is on the
        // ring of radius 56, still inside the search radius of 60.
        const float ring = 8.0f + 4.0f * static_cast<float>(k / 24);
        const float angle = 6.2831853f * static_cast<float>(k % 24) / 24.0f;
        // The number makes each name unique, so the reference to "/Head" below leads to this
        // vehicle's own marker.
        const std::string name = "Car " + std::to_string(k);
        // Layer 11 is the bit that kVehicleLayerBit holds; the plain queries find the vehicles
        // only while the two agree.
        objects.push_back(
            Json{{"name", name},
                 {"layer", 11},
                 {"position", {ring * std::sin(angle), 0, ring * std::cos(angle)}},
                 {"components",
                  {{{"type", "BoxCollider"},
                    {"isTrigger", true},
                    {"center", {0, 0.95, 0}},
                    {"size", {1.8, 1.5, 4.3}}},
                   {{"type", "CarControllerTarvex"},
                    {"variables",
                     {{"myHeadPos", {{"ref", name + "/Head"}, {"component", "Transform"}}}}}}}},
                 {"children", {{{"name", "Head"}, {"position", {0, 1.9, 0}}}}}});
        // One disabled line per vehicle under the anchor, which the management component receives
        // as its uiParent.
        anchor["children"].push_back(
            {{"name", "Line " + std::to_string(k)},
             {"components", {{{"type", "LineRenderer"}, {"enabled", false}}}}});
    }
    // push_back copies the anchor, so it is added only after the loop has given it all its lines.
    objects.push_back(anchor);
    objects.push_back(Json::parse(R"({"name": "Camera", "position": [0, 1.6, -4],
        "components": [{"type": "Camera"}]})"));
    // The HUD's references point at its own children by path, so a renamed child needs its
    // reference changed too.
    objects.push_back(Json::parse(R"({"name": "HUD", "components": [
        {"type": "TarvexHUD", "weaponIcon": {"ref": "HUD/Icon", "component": "Image"},
         "nameWeapon": {"ref": "HUD/Name", "component": "Text"},
         "description": {"ref": "HUD/Description", "component": "Text"},
         "actionText": {"ref": "HUD/Action"}, "carHud": {"carText": {"ref": "HUD/Car"}}}],
        "children": [{"name": "Icon", "components": [{"type": "Image"}]},
                     {"name": "Name", "components": [{"type": "Text"}]},
                     {"name": "Description", "components": [{"type": "Text"}]},
                     {"name": "Action", "components": [{"type": "ScreenRect"}]},
                     {"name": "Car", "components": [{"type": "ScreenRect"}]}]})"));
    // The radius of 60 has to cover the outermost ring, and BM_CharacterSideQueries repeats it as
    // a literal: change both together.
    objects.push_back(Json::parse(R"({"name": "Character", "components": [
        {"type": "TarvexCarManagement", "camerax": {"ref": "Camera", "component": "Camera"},
         "uiParent": {"ref": "Anchor"}, "tarvexHUD": {"ref": "HUD", "component": "TarvexHUD"},
         "mask": {"layers": ["Item"]}, "vehicleMask": {"layers": ["Vehicle"]},
         "sphercastRadius": 60}]})"));
    return Json{{"name", "Cars"}, {"objects", objects}};
}

// Builds the scene and looks up what the two character benchmarks need, so that both run on the
// same layout.
struct CharacterSide {
    explicit CharacterSide(int count) {
        tarvex::RegisterAllTypes();
        runtime = std::make_unique<engine::Runtime>(library);
        // The scene is handed over as text under a name, which LoadScene then asks for; the order
        // matters.
        runtime->scenes().AddScene("Cars", CharacterScene(count).dump());
        runtime->LoadScene("Cars");
        // The lookups below use their results without a null check, so the scene has to be up
        // before them.
        runtime->Frame();
        runtime->Frame();
        management = runtime->FindObject("Character")->GetComponent<TarvexCarManagement>();
        camera = runtime->FindObject("Camera")->GetComponent<engine::Camera>();
        // Aim at the first car, so that the prompt's ray hits.
        engine::Transform& eye = camera->transform();
        // Car 0 stands at (0, 0, 8) and the eye at (0, 1.6, -4), so the view direction is (0,
        // -0.6, 12). It meets the front of the trigger box at a height of about 1.1, between its
        // 0.2 and 1.7.
        eye.SetRotation(engine::LookRotation(runtime->FindObject("Car 0")->transform().position() +
                                             engine::Vector3(0, 1, 0) - eye.position()));
        engine::Physics::SyncTransforms();
    }
    // Declared before the runtime that is built from it, so it is destroyed after it.
    engine::SceneLibrary library{"scenes"};
    std::unique_ptr<engine::Runtime> runtime;
    // Both pointers are borrowed from the runtime's scene and are valid only while that scene
    // lives.
    TarvexCarManagement* management = nullptr;
    engine::Camera* camera = nullptr;
};

/// Runs with `runtime` as the running one, as its frame does.
struct Running {
    // The previous runtime is kept and put back by the destructor, so these can nest. Declare one
    // after its runtime, so that the pointer is restored before the runtime goes.
    explicit Running(engine::Runtime& runtime) : outer(engine::detail::tCurrentRuntime) {
        engine::detail::tCurrentRuntime = &runtime;
    }
    ~Running() { engine::detail::tCurrentRuntime = outer; }
    engine::Runtime* outer;
};

void BM_CharacterSidePass(benchmark::State& state) {
    CharacterSide side(static_cast<int>(state.range(0)));
    // LateUpdate is called directly rather than from a frame, so the current runtime has to be set
    // by hand.
    Running running(*side.runtime);
    for (auto _ : state)
        side.management->LateUpdate();
    // Finding fewer vehicles would mean less work and a flattering time, so such a run is reported
    // as an error.
    if (side.management->Vehicle.size() != static_cast<size_t>(state.range(0)))
        state.SkipWithError("not every vehicle was found");
}

void BM_CharacterSideQueries(benchmark::State& state) {
    CharacterSide side(static_cast<int>(state.range(0)));
    Running running(*side.runtime);
    const engine::Vector3 anchor = side.runtime->FindObject("Anchor")->transform().position();
    // The constant is a float, but 2048 is exact in one, so the cast gives back the single layer
    // bit.
    const uint32_t vehicles = static_cast<uint32_t>(kVehicleLayerBit);
    const uint32_t items = 1u << 12;
    engine::RaycastHit hit;
    for (auto _ : state) {
        const engine::Ray ray = side.camera->ViewportPointToRay({0.5f, 0.5f, 0.0f});
        benchmark::DoNotOptimize(engine::Physics::Raycast(ray, hit, 50.0f, items));
        const auto found = engine::Physics::OverlapSphere(anchor, 60.0f, vehicles);
        // The same ray is cast once per vehicle found. With 30 vehicles an iteration makes 32
        // queries: the item ray, the overlap and 30 vehicle rays.
        for (size_t k = 0; k < found.size(); ++k)
            benchmark::DoNotOptimize(engine::Physics::Raycast(ray, hit, 60.0f, vehicles));
    }
}

BENCHMARK(BM_CharacterSidePass)->Arg(3)->Arg(30)->Arg(300);
BENCHMARK(BM_CharacterSideQueries)->Arg(3)->Arg(30)->Arg(300);

// ---- 100 driven cars ----

constexpr int kCars = 100;
// One simulated second for the cars to settle on their springs before timing starts.
constexpr int kWarmUpSteps = 50;
constexpr int kSteps = 300;
constexpr float kMass = 1200.0f;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.25f;
// Under 9.81 gravity each wheel carries about 1200 * 9.81 / 4 = 2943 N, which presses this spring
// in by some 0.084 m, well within the travel of 0.25.
constexpr float kSpring = 35000.0f;
constexpr float kDamper = 4500.0f;
constexpr float kDriveTorque = 600.0f;  // at each rear wheel
constexpr float kSteer = 8.0f;          // degrees: the cars drive in wide circles
const float kMountX = 0.85f, kMountY = 0.52f, kMountZ = 1.35f;

// A 10 x 10 grid with 20 m between cars, centred on the origin. Car 37 has column 7 and row 3, so
// it starts at x = 50, z = -30.
engine::Vector3 CarStart(int k) {
    return {-90.0f + 20.0f * static_cast<float>(k % 10), 0.0f,
            -90.0f + 20.0f * static_cast<float>(k / 10)};
}

void BM_StepCarsRuntime(benchmark::State& state) {
    tarvex::RegisterAllTypes();
    engine::SceneLibrary library{"scenes"};
    engine::Runtime runtime(library);
    Json objects = Json::array();
    objects.push_back(Json::parse(R"({"name": "Ground", "components": [
        {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [600, 1, 600]}]})"));
    for (int k = 0; k < kCars; ++k) {
        const engine::Vector3 at = CarStart(k);
        Json wheels = Json::array();
        // Wheels 0 and 1 are at +z and steer, 2 and 3 at -z and drive; even ones are at -x. The
        // Bullet version uses the same numbering.
        for (int w = 0; w < 4; ++w) {
            const float x = (w % 2 == 0) ? -kMountX : kMountX;
            const float z = (w < 2) ? kMountZ : -kMountZ;
            wheels.push_back({{"name", "Wheel " + std::to_string(w)},
                              {"position", {x, kMountY, z}},
                              {"components",
                               {{{"type", "Wheel"},
                                 {"radius", kRadius},
                                 {"suspensionTravel", kTravel},
                                 {"spring", kSpring},
                                 {"damper", kDamper},
                                 {"driveTorque", w >= 2 ? kDriveTorque : 0.0f},
                                 {"steerAngle", w < 2 ? kSteer : 0.0f}}}}});
        }
        // Despite its name the array becomes the car's whole list of children: four wheels and
        // these two boxes.
        wheels.push_back({{"name", "Body"},
                          {"position", {0, 0.75, 0}},
                          {"components", {{{"type", "BoxCollider"}, {"size", {1.8, 0.6, 4.2}}}}}});
        wheels.push_back({{"name", "Cabin"},
                          {"position", {0, 1.35, -0.3}},
                          {"components", {{{"type", "BoxCollider"}, {"size", {1.6, 0.6, 2.2}}}}}});
        objects.push_back(
            {{"name", "Car " + std::to_string(k)},
             {"position", {at.x, at.y, at.z}},
             {"components",
              {{{"type", "RigidBody"}, {"mass", kMass}, {"centerOfMass", {0, 0.45, 0.1}}}}},
             {"children", wheels}});
    }
    runtime.scenes().AddScene("Cars", Json{{"name", "Cars"}, {"objects", objects}}.dump());
    runtime.LoadScene("Cars");
    runtime.Frame();
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(runtime);
    // The steps below run outside a frame, so the runtime is made current for them.
    Running running(runtime);
    for (int i = 0; i < kWarmUpSteps; ++i)
        world.Step(0.02f);
    // Checked after the warm-up and before timing, since a car without working wheels would make
    // the comparison with Bullet uneven.
    if (world.vehicleCount() != kCars) state.SkipWithError("not every car is a vehicle");
    for (auto _ : state)
        world.Step(0.02f);
    // The mean speed after 350 steps is a check that the cars really drive; it can be held against
    // the Bullet version's counter.
    float speed = 0.0f;
    for (int k = 0; k < kCars; ++k) {
        speed += glm::length(runtime.FindObject("Car " + std::to_string(k))
                                 ->GetComponent<engine::RigidBody>()
                                 ->velocity());
    }
    state.counters["mean_speed_mps"] = speed / kCars;
}

/// The same cars as Bullet's own raycast vehicles.
void BM_StepCarsBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity({0, -9.81f, 0});
    // Half extents: the same 600 x 1 x 600 ground as the runtime's, with its top at y = 0.
    btBoxShape groundShape({300, 0.5f, 300});
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addCollisionObject(&ground);

    // A Bullet body's origin is its centre of mass, so the boxes and wheel mounts are all shifted
    // back by this offset. The lower box at (0, 0.75, 0) becomes (0, 0.3, -0.1).
    const btVector3 centreOfMass(0, 0.45f, 0.1f);
    btBoxShape body({0.9f, 0.3f, 2.1f}), cabin({0.8f, 0.3f, 1.1f});
    btCompoundShape chassis;
    chassis.addChildShape(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 0.75f, 0) - centreOfMass), &body);
    chassis.addChildShape(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 1.35f, -0.3f) - centreOfMass),
        &cabin);
    btVector3 inertia;
    // The inertia is worked out once, after both boxes are in the compound, and serves every car,
    // as the shape does.
    chassis.calculateLocalInertia(kMass, inertia);
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet multiplies the suspension force by the chassis mass, so the spring and damper are
    // divided by it here: 35000 / 1200 is about 29.2, and 4500 / 1200 is 3.75.
    tuning.m_suspensionStiffness = kSpring / kMass;
    tuning.m_suspensionCompression = kDamper / kMass;
    tuning.m_suspensionDamping = kDamper / kMass;
    // This setting is in centimetres: 0.25 m becomes 25.
    tuning.m_maxSuspensionTravelCm = kTravel * 100.0f;
    // Far above the roughly 3 kN a wheel carries at rest, so the limit does not shape normal
    // driving.
    tuning.m_maxSuspensionForce = 1e6f;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    for (int k = 0; k < kCars; ++k) {
        const engine::Vector3 at = CarStart(k);
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &chassis, inertia);
        // The offset is added back, because this transform places the centre of mass: car 0 starts
        // at (-90, 0.45, -89.9).
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z) + centreOfMass);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // Sleeping cars would cost less to step and spoil the timing.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        vehicles.push_back(
            std::make_unique<btRaycastVehicle>(tuning, bodies.back().get(), &raycaster));
        btRaycastVehicle& vehicle = *vehicles.back();
        // The axes are right = x, up = y, forward = z, matching mounts with the front wheels at
        // +z.
        vehicle.setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < 4; ++w) {
            const float x = (w % 2 == 0) ? -kMountX : kMountX;
            const float z = (w < 2) ? kMountZ : -kMountZ;
            // The suspension points down and the axle along -x; kTravel serves here as the rest
            // length of the suspension.
            vehicle.addWheel(btVector3(x, kMountY, z) - centreOfMass, {0, -1, 0}, {-1, 0, 0},
                             kTravel, kRadius, tuning, w < 2);
            // Bullet takes radians: 8 degrees is about 0.14.
            vehicle.setSteeringValue(w < 2 ? kSteer * 3.14159265f / 180.0f : 0.0f, w);
            // Bullet wants a force at the tyre, so the torque is divided by the radius: 600 / 0.35
            // is about 1714 N. It and the steering stay set from step to step, so the loop need
            // not repeat them.
            vehicle.applyEngineForce(w >= 2 ? kDriveTorque / kRadius : 0.0f, w);
        }
        // As an action the vehicle is updated within each world step; without this its wheels
        // would do nothing.
        world.addAction(&vehicle);
    }
    // Zero substeps again makes each call one step of exactly 0.02 s, like the runtime's Step.
    for (int i = 0; i < kWarmUpSteps; ++i)
        world.stepSimulation(0.02f, 0);
    for (auto _ : state)
        world.stepSimulation(0.02f, 0);
    float speed = 0.0f;
    for (auto& rb : bodies)
        speed += rb->getLinearVelocity().length();
    state.counters["mean_speed_mps"] = speed / kCars;
    // Vehicles, bodies and ground are declared after the world and destroyed before it, so it must
    // let go of them first. The vehicles go before the bodies they act on.
    for (auto& vehicle : vehicles)
        world.removeAction(vehicle.get());
    for (auto& rb : bodies)
        world.removeRigidBody(rb.get());
    world.removeCollisionObject(&ground);
}

BENCHMARK(BM_StepCarsRuntime)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepCarsBullet)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
