// Bodies made of their children's colliders, fast bodies swept through the step, kinematic moves
// that push and carry, and the character controller's steps and pushes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::Listener;

namespace {

/// Moves its kinematic body by `velocity` every physics step through MovePosition (and turns it
/// by `spin` degrees a second about y through MoveRotation).
class Mover : public Component {
  public:
    void FixedUpdate() override {
        auto* body = GetComponent<RigidBody>();
        const float dt = static_cast<float>(Runtime::kFixedDeltaTime);
        body->MovePosition(transform().position() + velocity * dt);
        if (spin != 0.0f) {
            body->MoveRotation(AngleAxis(spin * dt, Vec3::up) * transform().rotation());
        }
    }
    Vector3 velocity{0.0f};
    float spin = 0.0f;
    static void Describe(TypeBuilder<Mover>& t) {
        t.Name("Test.Mover");
        t.Field("velocity", &Mover::velocity);
        t.Field("spin", &Mover::spin);
    }
};

// A car: a body whose chassis box is on a child, over a ground box; a post standing in the way
// of a kinematic cart whose sensor is a trigger on a child.
const char* kCarScene = R"({"name": "Cars", "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [100, 1, 100]}]},
    {"name": "Car", "position": [0, 3, 0], "components": [
        {"type": "RigidBody", "mass": 1000}, {"type": "Test.Listener"}],
     "children": [{"name": "Chassis", "position": [0, 0.5, 0], "components": [
        {"type": "BoxCollider", "size": [2, 1, 4]}, {"type": "Test.Listener"}]}]},
    {"name": "Post", "position": [10, 1, 0], "components": [{"type": "BoxCollider"}]},
    {"name": "Cart", "position": [5, 1, 0], "components": [
        {"type": "RigidBody", "isKinematic": true}, {"type": "Test.Listener"}],
     "children": [{"name": "Sensor", "components": [
        {"type": "SphereCollider", "radius": 0.5, "isTrigger": true},
        {"type": "Test.Listener"}]}]}]})";

class MotionTest : public testing_support::PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TypeRegistry::Global().Register<Mover>();
    }
    Vector3 At(const std::string& path) { return Object(path).transform().position(); }
};

}  // namespace

TEST_F(MotionTest, ABodyIsMadeOfItsChildrensCollidersAndBothObjectsHear) {
    Load("Cars", kCarScene);
    auto* chassis = Object("Car/Chassis").GetComponent<BoxCollider>();
    auto* car = Object("Car").GetComponent<RigidBody>();
    EXPECT_EQ(chassis->attachedRigidbody(), car);
    EXPECT_EQ(Object("Post").GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);

    // It lands on its chassis instead of falling through, and the chassis's object and the
    // body's object both hear the landing.
    Take();
    Frames(120);
    EXPECT_NEAR(At("Car").y, 0.0f, 0.05f);
    auto events = Take();
    EXPECT_THAT(events, testing::Contains("Chassis.CollisionEnter(Ground)"));
    EXPECT_THAT(events, testing::Contains("Car.CollisionEnter(Ground)"));
    // Queries answer with the child collider and its body.
    auto found = Physics::OverlapSphere(At("Car") + Vector3(0, 0.5f, 1.5f), 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], chassis);
    EXPECT_EQ(found[0]->attachedRigidbody(), car);

    // Taken off the car, the chassis is static: it stays, the empty car falls away.
    Object("Car/Chassis").transform().SetParent(nullptr, true);
    EXPECT_EQ(chassis->attachedRigidbody(), nullptr);
    const Vector3 left = At("Chassis");
    Frames(30);
    EXPECT_LT(At("Car").y, -1.0f);
    EXPECT_EQ(At("Chassis"), left);

    // Under a body of its own, a collider belongs to that body and not to the one above.
    SceneObject& trailer = runtime->CreateObject("Trailer", &Object("Cart").transform());
    trailer.AddComponent<RigidBody>().SetIsKinematic(true);
    auto& hitch = trailer.AddComponent<SphereCollider>();
    EXPECT_EQ(hitch.attachedRigidbody(), trailer.GetComponent<RigidBody>());
}

TEST_F(MotionTest, ATriggerOnAChildOfAMovingKinematicBodyEntersAndExits) {
    Load("Cars", kCarScene);
    Take();
    auto& cart = Object("Cart").transform();
    std::vector<std::string> events;
    for (int i = 0; i < 50; ++i) {  // 5 m/s along +x, past the post and beyond
        cart.SetPosition(cart.position() + Vector3(0.2f, 0, 0));
        Frames(1);
        for (auto& e : Take()) {
            if (e.find("Trigger") != std::string::npos) events.push_back(e);
        }
    }
    EXPECT_THAT(events, ElementsAre("Sensor.TriggerEnter(Post)", "Cart.TriggerEnter(Post)",
                                    "Sensor.TriggerExit(Post)", "Cart.TriggerExit(Post)"));
}

TEST_F(MotionTest, AFastBodyIsSweptThroughTheStepWhenItsDetectionIsContinuous) {
    struct Case {
        CollisionDetectionMode mode;
        bool stopped;
    };
    for (Case c : {Case{CollisionDetectionMode::Discrete, false},
                   Case{CollisionDetectionMode::Continuous, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Load("Range", R"({"name": "Range", "objects": [
            {"name": "Wall", "position": [10, 0, 0], "components": [
                {"type": "BoxCollider", "size": [0.5, 4, 4]}]},
            {"name": "Bullet", "components": [
                {"type": "RigidBody", "mass": 0.01, "useGravity": false,
                 "velocity": [300, 0, 0]},
                {"type": "SphereCollider", "radius": 0.05}, {"type": "Test.Listener"}]}]})");
        Object("Bullet").GetComponent<RigidBody>()->SetCollisionDetectionMode(c.mode);
        Take();
        Frames(5);  // 6 m a step: the wall lies between two steps' positions
        auto events = Take();
        if (c.stopped) {
            EXPECT_LT(At("Bullet").x, 10.0f);
            EXPECT_THAT(events, testing::Contains("Bullet.CollisionEnter(Wall)"));
        } else {
            EXPECT_GT(At("Bullet").x, 10.25f);
            EXPECT_THAT(events, IsEmpty());
        }
    }
}

TEST_F(MotionTest, KinematicMovesPushAndCarryDynamicBodies) {
    Load("Yard", R"({"name": "Yard", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [100, 1, 100]}]},
        {"name": "Lift", "position": [0, 2, 0], "components": [
            {"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider", "size": [4, 0.2, 4]},
            {"type": "Test.Mover", "velocity": [1, 0, 0]}]},
        {"name": "Parcel", "position": [0, 2.6, 0], "components": [
            {"type": "RigidBody"}, {"type": "BoxCollider"}]},
        {"name": "Plough", "position": [-10, 0.5, 10], "components": [
            {"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 3]},
            {"type": "Test.Mover", "velocity": [2, 0, 0]}]},
        {"name": "Crate", "position": [-8, 0.5, 10], "components": [
            {"type": "RigidBody"}, {"type": "BoxCollider"}]}]})");
    Frames(150);  // 3 s
    // The lift went its way through the steps; the parcel on it went along.
    EXPECT_NEAR(At("Lift").x, 3.0f, 0.05f);
    EXPECT_GT(At("Parcel").x, 2.0f);
    EXPECT_GT(At("Parcel").y, 2.3f);
    // The plough pushed the crate ahead of it instead of passing into it.
    EXPECT_NEAR(At("Plough").x, -4.0f, 0.05f);
    EXPECT_GT(At("Crate").x, At("Plough").x + 0.95f);

    // Turned through the steps as well.
    auto& mover = *Object("Lift").GetComponent<Mover>();
    mover.velocity = Vec3::zero;
    mover.spin = 90.0f;
    Frames(50);
    EXPECT_NEAR(Object("Lift").transform().eulerAngles().y, 90.0f, 1.0f);
}

TEST_F(MotionTest, TheControllerWalksUpStepsUpToItsOffsetAndPushesBodies) {
    Load("Street", R"({"name": "Street", "objects": [
        {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
        {"name": "Kerb", "position": [0, 0.1, 3], "components": [
            {"type": "BoxCollider", "size": [4, 0.2, 4]}]},
        {"name": "Ledge", "position": [10, 0.25, 3], "components": [
            {"type": "BoxCollider", "size": [4, 0.5, 4]}]},
        {"name": "Walker", "position": [0, 1.01, 0], "components": [
            {"type": "CharacterController", "radius": 0.5, "height": 2}]},
        {"name": "Climber", "position": [10, 1.01, 0], "components": [
            {"type": "CharacterController", "radius": 0.5, "height": 2}]},
        {"name": "Pusher", "position": [20, 1.01, 0], "components": [
            {"type": "CharacterController", "radius": 0.5, "height": 2}]},
        {"name": "Box", "position": [20, 0.5, 1.6], "components": [
            {"type": "RigidBody"}, {"type": "BoxCollider"}]}]})");
    Frames(10);  // the box settles
    const float boxStart = At("Box").z;
    for (int i = 0; i < 40; ++i) {  // 2 m forward at 2.5 m/s
        for (const char* who : {"Walker", "Climber", "Pusher"})
            Object(who).GetComponent<CharacterController>()->Move({0, 0, 0.05f});
        Frames(1);
    }
    // Up the 0.2 kerb (riding up its edge on the round foot), onto its top; stopped at the 0.5
    // ledge where the foot meets its edge.
    EXPECT_GT(At("Walker").z, 1.6f);
    EXPECT_NEAR(At("Walker").y, 1.21f, 0.02f);
    EXPECT_TRUE(Object("Walker").GetComponent<CharacterController>()->isGrounded());
    EXPECT_NEAR(At("Climber").z, 0.5f, 0.02f);
    EXPECT_NEAR(At("Climber").y, 1.0f, 0.03f);
    // A step offset of 0 stops it at the kerb too, where its foot (a sphere 0.31 above the
    // kerb's top edge) meets the edge.
    auto* walker = Object("Walker").GetComponent<CharacterController>();
    Object("Walker").transform().SetPosition({0, 1.01f, 0});
    walker->SetStepOffset(0.0f);
    walker->Move({0, 0, 2});
    EXPECT_NEAR(At("Walker").z, 1.0f - std::sqrt(0.25f - 0.31f * 0.31f), 0.02f);
    EXPECT_NEAR(At("Walker").y, 1.01f, 1e-3f);
    // The box went ahead of the pusher.
    EXPECT_GT(At("Box").z, boxStart + 1.0f);
    EXPECT_GT(At("Box").z, At("Pusher").z + 0.9f);
}
