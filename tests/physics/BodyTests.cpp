// Rigid bodies and the character controller: gravity, velocities written whole, force modes,
// collide-and-slide, grounding, the switches a seated character uses, and scene-file values.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneLoader.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;
using testing::HasSubstr;

namespace {

/// Writes its body's velocity whole in every physics step, as a stick-driven mover does.
class Holder : public Component {
  public:
    void FixedUpdate() override { GetComponent<RigidBody>()->SetVelocity(velocity); }
    Vector3 velocity{0.0f};
    static void Describe(TypeBuilder<Holder>& t) { t.Name("Test.Holder"); }
};

const char* kBodies = R"({"name": "Bodies", "objects": [
    {"name": "Falling", "position": [0, 10, 0], "components": [
        {"type": "RigidBody"}, {"type": "SphereCollider"}]},
    {"name": "Held", "position": [5, 10, 0], "components": [
        {"type": "RigidBody"}, {"type": "SphereCollider"}, {"type": "Test.Holder"}]},
    {"name": "Floating", "position": [10, 10, 0], "components": [
        {"type": "RigidBody", "mass": 2, "useGravity": false},
        {"type": "BoxCollider"}]}]})";

// A wall across +z one metre ahead, the ground at y = 0, and a controller standing at the origin.
const char* kWalker = R"({"name": "Walker", "objects": [
    {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
    {"name": "Wall", "position": [0, 1, 1.5], "components": [
        {"type": "BoxCollider", "size": [40, 2, 1]}]},
    {"name": "Character", "position": [0, 1.5, 0], "components": [
        {"type": "CharacterController", "radius": 0.5, "height": 2}]}]})";

class BodyTest : public testing_support::PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TypeRegistry::Global().Register<Holder>();
    }
    Vector3 At(const std::string& path) { return Object(path).transform().position(); }
};

}  // namespace

TEST_F(BodyTest, GravityPullsBodiesUnlessTheirVelocityIsWrittenEveryStep) {
    Load("Bodies", kBodies);
    Frames(50);  // one second of physics steps
    // Semi-implicit Euler over 50 steps of 0.02 s: 9.81 * 0.02^2 * (50 * 51 / 2).
    EXPECT_NEAR(At("Falling").y, 10.0f - 9.81f * 0.0004f * 1275.0f, 1e-3f);
    EXPECT_NEAR(Object("Falling").GetComponent<RigidBody>()->velocity().y, -9.81f, 1e-3f);
    // Held at zero velocity, it gains only one step's worth of gravity each step: it creeps,
    // it does not fall.
    EXPECT_GT(At("Held").y, 9.75f);
    EXPECT_NEAR(Object("Held").GetComponent<RigidBody>()->velocity().y, -9.81f * 0.02f, 1e-4f);
    // Without gravity it stays put, rotation included.
    EXPECT_EQ(At("Floating"), Vector3(10, 10, 0));
}

TEST_F(BodyTest, ForcesFollowTheirMode) {
    Load("Bodies", kBodies);
    auto* body = Object("Floating").GetComponent<RigidBody>();  // mass 2
    struct Case {
        ForceMode mode;
        float expected;  // velocity along x after one step, from rest, for a push of 4
    };
    const Case cases[] = {
        {ForceMode::Force, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 4.0f * 0.02f},
        {ForceMode::Impulse, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        body->SetVelocity({0, 0, 0});
        body->AddForce({4, 0, 0}, c.mode);
        Frames(1);
        EXPECT_NEAR(body->velocity().x, c.expected, 1e-5f);
    }
    // A continuous force lasts one step only.
    body->SetVelocity({0, 0, 0});
    body->AddForce({4, 0, 0});
    Frames(3);
    EXPECT_NEAR(body->velocity().x, 0.04f, 1e-5f);
    // Kinematic bodies take no force and are moved by their transform only.
    body->SetIsKinematic(true);
    body->AddForce({4, 0, 0}, ForceMode::VelocityChange);
    Vector3 before = At("Floating");
    Frames(5);
    EXPECT_EQ(At("Floating"), before);
}

TEST_F(BodyTest, ABodysSettingsSurviveLeavingTheWorld) {
    Load("Bodies", kBodies);
    auto* body = Object("Floating").GetComponent<RigidBody>();
    body->SetVelocity({1, 2, 3});
    Object("Floating").SetActive(false);
    EXPECT_EQ(body->velocity(), Vector3(1, 2, 3));
    Object("Floating").SetActive(true);
    Frames(1);
    EXPECT_NEAR(glm::length(body->velocity() - Vector3(1, 2, 3)), 0.0f, 1e-5f);
    // A body made in code and pushed at once (a fired bullet).
    SceneObject& shot = runtime->CreateObject("Shot");
    shot.AddComponent<SphereCollider>();
    auto& rb = shot.AddComponent<RigidBody>();
    rb.SetUseGravity(false);
    rb.AddForce({1000, 0, 0});
    Frames(1);
    EXPECT_NEAR(rb.velocity().x, 20.0f, 1e-3f);
    EXPECT_NEAR(shot.transform().position().x, 0.4f, 1e-3f);
}

TEST_F(BodyTest, TheControllerSlidesAlongAWall) {
    Load("Walker", kWalker);
    auto* cc = Object("Character").GetComponent<CharacterController>();
    // Straight into the wall at an angle: stopped in z, the whole way in x.
    uint32_t flags = cc->Move({1, 0, 2});
    EXPECT_TRUE(flags & kCollisionSides);
    EXPECT_NEAR(At("Character").x, 1.0f, 0.02f);
    EXPECT_NEAR(At("Character").z, 0.5f, 0.02f);
    EXPECT_LE(At("Character").z, 0.5f);
    // Along it, frame after frame, it keeps sliding and never passes it.
    for (int i = 0; i < 30; ++i) {
        cc->Move({0.1f, 0, 0.1f});
        Frames(1);
    }
    EXPECT_NEAR(At("Character").x, 4.0f, 0.05f);
    EXPECT_LE(At("Character").z, 0.5f);
    // Away from it nothing holds it back.
    cc->Move({0, 0, -2});
    EXPECT_NEAR(At("Character").z, -1.5f, 0.02f);
}

TEST_F(BodyTest, TheControllerFallsLandsAndCanBeSeated) {
    Load("Walker", kWalker);
    SceneObject& character = Object("Character");
    auto* cc = character.GetComponent<CharacterController>();
    character.transform().SetPosition({0, 5, -3});
    cc->SetUseGravity(true);
    Frames(100);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(At("Character").y, 1.0f, 0.02f);  // its capsule's foot on the ground
    // Walking on flat ground keeps it grounded.
    cc->Move({1, 0, 0});
    EXPECT_TRUE(cc->isGrounded());

    // Seated: no gravity, no collisions; it goes through the wall and hangs in the air.
    cc->SetUseGravity(false);
    cc->SetDetectCollisions(false);
    character.transform().SetPosition({0, 3, -3});
    cc->Move({0, 0, 6});
    Frames(20);
    EXPECT_NEAR(glm::length(At("Character") - Vector3(0, 3, 3)), 0.0f, 1e-5f);
    // A body dropped on it passes through too.
    SceneObject& crate = runtime->CreateObject("Crate");
    crate.transform().SetPosition({0, 5, 3});
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<RigidBody>();
    Frames(60);
    EXPECT_LT(crate.transform().position().y, 2.0f);
}

TEST_F(BodyTest, SceneFilesDescribeBodiesAndRefuseBadShapes) {
    Load("Bodies", kBodies);
    // The registered fields, as a dump shows them.
    const TypeInfo* info = TypeRegistry::Global().Find("RigidBody");
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    for (const auto& f : info->fields)
        names.push_back(f.name);
    EXPECT_THAT(names, testing::ElementsAre("mass", "useGravity", "isKinematic", "centerOfMass",
                                            "velocity", "collisionDetectionMode"));
    auto* body = Object("Floating").GetComponent<RigidBody>();
    body->SetVelocity({1, 0, 0});
    EXPECT_EQ(info->FindField("velocity")->write(body), Json::parse("[1, 0, 0]"));
    EXPECT_EQ(info->FindField("mass")->write(body), Json(2.0));

    struct Case {
        const char* component;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "CapsuleCollider", "direction": 3})", "components[0].direction", "direction"},
        {R"({"type": "MeshCollider", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0]],
             "triangles": [0, 1, 2]}})",
         "components[0].mesh", "triangles[2] is 2, outside the 2 vertices"},
        {R"({"type": "MeshCollider", "mesh": {"vertices": [[0, 0, 0]], "triangles": [0, 0]}})",
         "components[0].mesh", "three indices per triangle"},
        {R"({"type": "SphereCollider", "radius": "big"})", "components[0].radius", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        library.AddScene("Broken", std::string(R"({"name": "Broken", "objects": [{"name": "A",
            "components": [)") + c.component +
                                       "]}]}");
        auto problems = SceneLoader::Check(library, "Broken", false);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].jsonPath, HasSubstr(c.path));
        EXPECT_THAT(problems[0].message, HasSubstr(c.message));
    }
}
