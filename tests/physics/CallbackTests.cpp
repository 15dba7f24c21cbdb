// Trigger and collision callbacks: when they come in the step, to whom, how often, and what
// never gets them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::Events;
using testing_support::Listener;

namespace {

// A ball gliding along +x at 5 m/s without gravity through a trigger box 2 wide at the origin.
// The trigger's object has a second, disabled listener; the ball records its physics steps; a
// small static box sits inside the trigger, off the ball's path.
const char* kTriggerScene = R"({"name": "Trigger", "objects": [
    {"name": "Zone", "components": [
        {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
        {"type": "Test.Listener"},
        {"type": "Test.Listener", "label": "off", "enabled": false}]},
    {"name": "Ball", "position": [-3, 0, 0], "components": [
        {"type": "Test.Listener", "recordSteps": true},
        {"type": "RigidBody", "useGravity": false, "velocity": [5, 0, 0]},
        {"type": "SphereCollider", "radius": 0.5}]},
    {"name": "Bystander", "position": [0, 0.8, 0.8], "components": [
        {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Test.Listener"}]}]})";

// A ball dropped on the ground from 2 m.
const char* kDropScene = R"({"name": "Drop", "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "Test.Listener"}]},
    {"name": "Ball", "position": [0, 2, 0], "components": [
        {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.5},
        {"type": "Test.Listener"}]}]})";

class CallbackTest : public testing_support::PhysicsTest {
  protected:
    /// Runs frames until an event containing `text` is recorded (at most `limit`); returns the
    /// events of that last frame.
    std::vector<std::string> RunUntil(const std::string& text, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            Take();
            Frames(1);
            for (const auto& e : Events()) {
                if (e.find(text) != std::string::npos) return Take();
            }
        }
        ADD_FAILURE() << "never saw " << text;
        return {};
    }
    std::vector<std::string> Physical(std::vector<std::string> events) {
        std::erase_if(events, [](const std::string& e) { return e.ends_with(".FixedUpdate"); });
        return events;
    }
};

}  // namespace

TEST_F(CallbackTest, TriggerEnterAndExitComeOnceAfterTheStepHandlersToBothObjects) {
    Load("Trigger", kTriggerScene);
    // The trigger's object first, every component of it (the disabled one too), then the other.
    EXPECT_THAT(RunUntil("TriggerEnter"),
                ElementsAre("Ball.FixedUpdate", "Zone.TriggerEnter(Ball)",
                            "Zone.off.TriggerEnter(Ball)", "Ball.TriggerEnter(Zone)"));
    // Passing through: nothing more until it leaves. The bystander inside the trigger has no
    // body: it never hears of the trigger.
    auto whileInside = Physical(RunUntil("TriggerExit"));
    EXPECT_THAT(whileInside, ElementsAre("Zone.TriggerExit(Ball)", "Zone.off.TriggerExit(Ball)",
                                         "Ball.TriggerExit(Zone)"));
    EXPECT_GT(Object("Ball").transform().position().x, 1.5f);
    Frames(20);
    EXPECT_THAT(Physical(Take()), IsEmpty());
}

TEST_F(CallbackTest, LeavingTheWorldInsideATriggerSendsNoExit) {
    Load("Trigger", kTriggerScene);
    RunUntil("TriggerEnter");
    SceneObject& ball = Object("Ball");

    // Deactivated inside: no exit, then nothing while inactive.
    ball.SetActive(false);
    Frames(3);
    EXPECT_THAT(Physical(Take()), IsEmpty());

    // Back inside: a fresh enter.
    ball.SetActive(true);
    EXPECT_THAT(Physical(RunUntil("TriggerEnter", 1)),
                ElementsAre("Zone.TriggerEnter(Ball)", "Zone.off.TriggerEnter(Ball)",
                            "Ball.TriggerEnter(Zone)"));

    // A handler deactivating the other object: the ball hears nothing, and gets no exit.
    ball.SetActive(false);
    ball.transform().SetPosition({-3, 0, 0});
    Object("Zone").GetComponents<Listener>()[0]->deactivateOther = true;
    ball.SetActive(true);
    EXPECT_THAT(Physical(RunUntil("TriggerEnter")),
                ElementsAre("Zone.TriggerEnter(Ball)", "Zone.off.TriggerEnter(Ball)"));
    EXPECT_FALSE(ball.activeSelf());
    Frames(5);
    EXPECT_THAT(Physical(Take()), IsEmpty());

    // Destroyed inside: no exit, and the world lets go of it.
    ball.SetActive(true);
    Object("Zone").GetComponents<Listener>()[0]->deactivateOther = false;
    RunUntil("TriggerEnter", 1);
    size_t before = World().colliderCount();
    Destroy(&ball);
    Frames(3);
    EXPECT_THAT(Physical(Take()), IsEmpty());
    EXPECT_EQ(World().colliderCount(), before - 1);
}

TEST_F(CallbackTest, AFailingHandlerIsContainedAndTheOthersStillHear) {
    Load("Trigger", kTriggerScene);
    Object("Zone").GetComponents<Listener>()[0]->fail = true;
    EXPECT_THAT(Physical(RunUntil("TriggerEnter")),
                ElementsAre("Zone.TriggerEnter(Ball)", "Zone.off.TriggerEnter(Ball)",
                            "Ball.TriggerEnter(Zone)"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "the listener failed on purpose"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "OnTriggerEnter"));
}

TEST_F(CallbackTest, CollisionEnterComesOncePerContact) {
    Load("Drop", kDropScene);
    auto first = RunUntil("CollisionEnter");
    EXPECT_THAT(first, ElementsAre("Ground.CollisionEnter(Ball)", "Ball.CollisionEnter(Ground)"));
    auto& ball = *Object("Ball").GetComponent<Listener>();
    EXPECT_EQ(ball.last.collider->name(), "Ground");
    EXPECT_EQ(ball.last.rigidbody, nullptr);
    EXPECT_LT(ball.last.relativeVelocity.y, -4.0f);  // it fell about 1.5 m
    ASSERT_FALSE(ball.last.contacts.empty());
    EXPECT_NEAR(ball.last.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground towards it
    EXPECT_NEAR(ball.last.contacts[0].point.y, 0.0f, 0.05f);
    auto& ground = *Object("Ground").GetComponent<Listener>();
    EXPECT_EQ(ground.last.rigidbody, Object("Ball").GetComponent<RigidBody>());
    EXPECT_NEAR(ground.last.contacts[0].normal.y, -1.0f, 1e-3f);

    // Resting on the ground is the same contact.
    Take();
    Frames(100);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_NEAR(Object("Ball").transform().position().y, 0.5f, 0.02f);

    // Lifted off and dropped again: a new contact.
    Object("Ball").transform().SetPosition({0, 2, 0});
    Object("Ball").GetComponent<RigidBody>()->SetVelocity({0, 0, 0});
    EXPECT_THAT(RunUntil("CollisionEnter"),
                ElementsAre("Ground.CollisionEnter(Ball)", "Ball.CollisionEnter(Ground)"));
}

TEST_F(CallbackTest, StaticAndKinematicCollidersNeverCollideWithEachOther) {
    Load("Drop", kDropScene);
    auto* body = Object("Ball").GetComponent<RigidBody>();
    body->SetIsKinematic(true);
    // Moved by hand into the ground and through it: no collision, no push.
    for (float y : {0.4f, 0.0f, -0.5f}) {
        Object("Ball").transform().SetPosition({0, y, 0});
        Frames(1);
    }
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_NEAR(Object("Ball").transform().position().y, -0.5f, 1e-5f);
}

TEST_F(CallbackTest, ACharacterControllerWalkingIntoATriggerIsSeenLikeABody) {
    Load("Trigger", kTriggerScene);
    Object("Ball").SetActive(false);
    SceneObject& walker = runtime->CreateObject("Walker");
    walker.transform().SetPosition({0, 0, -4});
    walker.AddComponent<Listener>();
    auto& cc = walker.AddComponent<CharacterController>();
    cc.SetHeight(1.0f);
    Frames(2);
    EXPECT_THAT(Physical(Take()), IsEmpty());
    cc.Move({0, 0, 3});  // the trigger lets it through
    EXPECT_NEAR(walker.transform().position().z, -1.0f, 1e-4f);
    Frames(1);
    EXPECT_THAT(Physical(Take()),
                ElementsAre("Zone.TriggerEnter(Walker)", "Zone.off.TriggerEnter(Walker)",
                            "Walker.TriggerEnter(Zone)"));
    cc.Move({0, 0, -3});
    Frames(1);
    EXPECT_THAT(Physical(Take()),
                ElementsAre("Zone.TriggerExit(Walker)", "Zone.off.TriggerExit(Walker)",
                            "Walker.TriggerExit(Zone)"));
}

TEST_F(CallbackTest, TheCollisionMatrixKeepsIgnoredLayersApart) {
    // A project where bullets and the player's layer ignore each other.
    runtime.reset();
    library.SetProjectSettings(R"({"layers": {"8": "Player", "13": "Bullet"},
        "collisionMatrix": {"ignore": [["Player", "Bullet"]]}})");
    runtime = std::make_unique<Runtime>(library);
    SetFrameTime(Runtime::kFixedDeltaTime);

    // The trigger scene with the zone on the player's layer and the ball a bullet; and two
    // balls dropped on a player-layer floor, one a bullet.
    Load("Trigger", kTriggerScene);
    Object("Zone").SetLayer(8);
    Object("Ball").SetLayer(13);
    SceneObject& floor = runtime->CreateObject("Floor");
    floor.SetLayer(8);
    floor.transform().SetPosition({20, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    SceneObject* balls[2];
    for (int i = 0; i < 2; ++i) {
        balls[i] = &runtime->CreateObject(i == 0 ? "Bullet" : "Stone");
        balls[i]->SetLayer(i == 0 ? 13 : 0);
        balls[i]->transform().SetPosition({18.0f + 4.0f * static_cast<float>(i), 1, 0});
        balls[i]->AddComponent<RigidBody>();
        balls[i]->AddComponent<SphereCollider>().SetRadius(0.5f);
    }
    Take();
    Frames(60);
    EXPECT_THAT(Physical(Take()), IsEmpty());              // the bullet crosses the zone unseen
    EXPECT_LT(balls[0]->transform().position().y, -3.0f);  // and falls through the floor
    EXPECT_NEAR(balls[1]->transform().position().y, 0.5f, 0.05f);  // the stone lands

    // Game code may open the pair again; a layer changed later is filtered anew.
    Physics::IgnoreLayerCollision(8, 13, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(13, 8));
    auto& body = *Object("Ball").GetComponent<RigidBody>();
    Object("Ball").transform().SetPosition({-3, 0, 0});
    body.SetVelocity({5, 0, 0});
    EXPECT_THAT(Physical(RunUntil("TriggerEnter")),
                ElementsAre("Zone.TriggerEnter(Ball)", "Zone.off.TriggerEnter(Ball)",
                            "Ball.TriggerEnter(Zone)"));
    Physics::IgnoreLayerCollision(8, 13, true);
    EXPECT_THAT(Physical(RunUntil("TriggerExit")),
                ElementsAre("Zone.TriggerExit(Ball)", "Zone.off.TriggerExit(Ball)",
                            "Ball.TriggerExit(Zone)"));
    EXPECT_THROW(Physics::IgnoreLayerCollision(8, 32), std::out_of_range);
}
