// The sandbox controllers: the twin-stick body and its bullets, the keyboard mover, mouse look
// and the following camera.

#include <gtest/gtest.h>

#include "characters/Bullet.h"
#include "characters/CameraFollow.h"
#include "characters/CameraLook.h"
#include "characters/Movement.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneLoader.h"
#include "packages/joystick/Joystick.h"
#include "tests/characters/CharactersFixture.h"

namespace {

using engine::Json;

class SandboxTest : public characters_testing::CharactersTest {
  protected:
    // The template is registered with the current runtime, so a test that replaces the runtime has
    // to call this again before it loads anything that refers to "Shot".
    void SetUp() override {
        CharactersTest::SetUp();
        runtime->scenes().AddTemplate("Shot", Json{{"name", "Shot"},
                                                   {"components",
                                                    {{{"type", "SphereCollider"}, {"radius", 0.1}},
                                                     {{"type", "RigidBody"}, {"useGravity", false}},
                                                     {{"type", "Bullet"}}}}}
                                                  .dump());
    }
    // The attack rate is the time in seconds between shots, not shots a second: 0.5 gives two a
    // second and 0 gives one in every physics step. The tank starts at height 10 with nothing
    // beneath it, so any fall shows in its y.
    void LoadTwinStick(float attackRate, double frameTime = 0.02) {
        SetFrameTime(frameTime);  // one physics step a frame by default
        LoadObjects(
            Json::array({{{"name", "Move"}, {"components", {{{"type", "Joystick"}}}}},
                         {{"name", "Aim"}, {"components", {{{"type", "Joystick"}}}}},
                         {{"name", "Tank"},
                          {"position", {0, 10, 0}},
                          {"components",
                           {{{"type", "RigidBody"}},
                            {{"type", "Movement"},
                             {"moveJoy", {{"ref", "Move"}}},
                             {"rotateJoy", {{"ref", "Aim"}}},
                             {"Gun", {{"ref", "Tank/Gun"}}},
                             {"bulletSpawn", {{"ref", "Tank/Gun/Muzzle"}}},
                             {"bulletTemplate", {{"template", "Shot"}}},
                             {"attck_rate", attackRate}}}},
                          {"children",
                           {{{"name", "Gun"},
                             {"children", {{{"name", "Muzzle"}, {"position", {0, 0, 1}}}}}}}}}}));
    }
    // Counts the bullets still in the scene, which spawn as root objects under the template's
    // name. The runs that use it last 1 second, less than a bullet's life of about 3, so none has
    // timed out.
    size_t Shots() {
        size_t n = 0;
        for (auto* o : runtime->RootObjects())
            n += o->name() == "Shot";
        return n;
    }
};

TEST_F(SandboxTest, ACentredStickHoldsTheBodyStillAgainstGravity) {
    LoadTwinStick(0);
    // Each step starts from a zero velocity: at most one step's worth of gravity a step (under
    // 0.2 m a second) instead of a free fall's 4.9 m in the first second.
    RunUntil(1);
    // One step of gravity gives about 9.81 * 0.02 = 0.196 m/s, so the body sinks some 0.2 m in a
    // second and ends near 9.8.
    EXPECT_GT(Object("Tank").transform().position().y, 9.75f);
    Get<joystick::Joystick>("Move").SetInput({1, 0}, true);
    RunUntil(2);
    // At 5 m/s a step covers 0.1 m, so the tolerance allows for one step more or less.
    EXPECT_NEAR(Object("Tank").transform().position().x, 5, 0.15);  // 5 m/s for a second
    EXPECT_GT(Object("Tank").transform().position().y, 9.5f);
    // The stick turns the body towards (x, 0, y).
    EXPECT_GT(Object("Tank").transform().forward().x, 0.99f);
}

TEST_F(SandboxTest, ShotsFollowTheAttackRate) {
    struct Case {
        float rate;
        double frameTime;
        double seconds;
        size_t minShots, maxShots;
    };
    // 50 physics steps a second, whatever the frame time: at rate 0 a shot in every step, since
    // each step reads its own game time (a long frame runs several steps 0.02 s apart); at rate
    // 0.5, two a second.
    const Case cases[] = {{0.0f, 0.02, 1.0, 49, 51},
                          {0.0f, 0.05, 1.0, 49, 51},
                          {0.0f, 1.0 / 3.0, 1.0, 49, 51},
                          {0.5f, 0.02, 1.0, 2, 3},
                          {0.5f, 0.05, 1.0, 2, 3}};
    // The shot limits leave one step of slack on either side of 50. A frame of 1/3 s holds 16 or
    // 17 steps, so about 50 shots from three frames shows that firing goes by steps and not by
    // frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", frame " << c.frameTime);
        // Each case gets its own runtime, so the clock is back at 0 and no bullets are left over
        // from the case before.
        runtime = std::make_unique<engine::Runtime>(library);
        SetUp();
        LoadTwinStick(c.rate, c.frameTime);
        EXPECT_EQ(Shots(), 0u);  // nothing at game time 0
        Get<joystick::Joystick>("Aim").SetInput({0, 1}, true);
        const double start = runtime->time();
        RunUntil(start + c.seconds);
        EXPECT_GE(Shots(), c.minShots);
        EXPECT_LE(Shots(), c.maxShots);
    }
}

TEST_F(SandboxTest, ABulletLivesItsLifeTimeOrUntilItTouchesSomething) {
    LoadObjects(Json::array({{{"name", "Wall"},
                              {"position", {0, 0, 3}},
                              {"components", {{{"type", "BoxCollider"}}}}}}));
    const engine::Template shot{"Shot", runtime->scenes().Template("Shot")};
    auto& free = engine::Instantiate(shot, {20, 0, 0}, engine::kIdentity);
    auto& fast = engine::Instantiate(shot, {0, 0, 0}, engine::kIdentity);
    // A Ref turns false once its object is destroyed, while the plain references would dangle.
    // After the first RunUntil only the Refs may be used.
    engine::Ref<engine::SceneObject> freeRef = &free, fastRef = &fast;
    // At 20 m/s the bullet covers the 3 m to the wall's centre in 0.15 s, well before the check at
    // 1 second. The other one has no velocity and lies 20 m to the side.
    fast.GetComponent<engine::RigidBody>()->SetVelocity({0, 0, 20});
    const double start = runtime->time();
    RunUntil(start + 1);
    EXPECT_FALSE(fastRef);  // hit the wall
    EXPECT_TRUE(freeRef);
    // The checks at 2.75 and 3.25 bracket a life time of 3 seconds.
    RunUntil(start + 2.75);
    EXPECT_TRUE(freeRef);
    RunUntil(start + 3.25);
    EXPECT_FALSE(freeRef);
}

TEST_F(SandboxTest, MouseLookClampsThePitchAndTurnsThePlayer) {
    LoadObjects(Json::array(
        {{{"name", "Body"},
          {"children",
           {{{"name", "Eyes"},
             {"components", {{{"type", "cameraLook"}, {"player", {{"ref", "Body"}}}}}}}}}}}));
    EXPECT_EQ(runtime->input().GetCursorLockMode(), engine::CursorLockMode::Locked);
    auto& look = Get<cameraLook>("Body/Eyes");
    struct Case {
        float mouseY;
        float pitch;
    };
    // Mouse movement is 0.1 axis units a unit: 500 up is 50 degrees of pitch down.
    const Case cases[] = {{500, -50}, {2000, -90}, {-3000, 90}, {-1000, 90}, {1000, -10}};
    // The pitch carries over from case to case, and the clamped value is what is kept. After -3000
    // and -1000 it stands at 90, so 1000 brings it to 90 - 100 = -10; an unclamped sum would end
    // at 50.
    for (const Case& c : cases) {
        runtime->input().AddMouseDelta(0, c.mouseY);
        runtime->Frame();
        EXPECT_FLOAT_EQ(look.xrotation, c.pitch) << c.mouseY;
    }
    // Sideways movement turns the player object and not the eyes: 300 units at 0.1 make 30 degrees
    // of yaw on Body.
    runtime->input().AddMouseDelta(300, 0);
    runtime->Frame();
    EXPECT_NEAR(Object("Body").transform().eulerAngles().y, 30, 1e-3);
}

TEST_F(SandboxTest, TheKeyboardMoverAndTheFollowingCamera) {
    // The type names differ only in case: "movement" here walks a CharacterController from the
    // keyboard axes, while "Movement" drives the twin-stick tank's rigid body.
    LoadObjects(Json::array(
        {{{"name", "Mover"},
          {"position", {0, 5, 0}},
          {"components",
           {{{"type", "CharacterController"}},
            {{"type", "movement"}, {"characterController", {{"ref", "Mover"}}}, {"speed", 4}}}}},
         {{"name", "Cam"},
          {"position", {0, 20, 0}},
          {"components",
           {{{"type", "CameraFollow"}, {"target", {{"ref", "Mover"}}}, {"ZOffset", -5}}}}}}));
    runtime->input().SetAxis("Vertical", 1);
    const double start = runtime->time();
    RunUntil(start + 5);
    const engine::Vector3 mover = Object("Mover").transform().position();
    EXPECT_NEAR(mover.z, 20, 0.5);  // 4 m/s, no gravity
    EXPECT_NEAR(mover.y, 5, 1e-4);
    // The mover has to stop here, because its position was read just before and is compared with
    // the camera's later. The five further seconds let the camera close up to its offset of -5 in
    // z.
    runtime->input().SetAxis("Vertical", 0);
    RunUntil(start + 10);
    const engine::Vector3 cam = Object("Cam").transform().position();
    EXPECT_EQ(cam.y, 20.0f);
    EXPECT_NEAR(cam.z, mover.z - 5, 0.05);
}

}  // namespace

namespace {

class SandboxSceneTest : public characters_testing::CharactersTest {};

TEST_F(SandboxSceneTest, TheShippedSandboxDrivesTheTankFiresAndFollows) {
    auto problems = engine::SceneLoader::Check(library, "sandbox", false);
    for (const auto& p : problems)
        ADD_FAILURE() << p.ToString();
    SetFrameTime(0.02);
    runtime->LoadScene("sandbox");
    runtime->Frame();
    Get<joystick::Joystick>("Canvas/MoveStick").SetInput({1, 0}, true);
    Get<joystick::Joystick>("Canvas/AimStick").SetInput({0, 1}, true);
    RunUntil(runtime->time() + 1.5);
    const engine::Vector3 tank = Object("Tank").transform().position();
    // 5 m/s for 1.5 s is 7.5 m, with three steps of 0.1 m allowed either way.
    EXPECT_NEAR(tank.x, 7.5f, 0.3f);
    size_t bullets = 0;
    for (auto* o : runtime->RootObjects())
        bullets += o->name() == "SandboxBullet";
    EXPECT_GE(bullets, 2u);  // one every 0.25 s, gone at the wall 20 m ahead
    for (auto* o : runtime->RootObjects()) {
        if (o->name() == "SandboxBullet") {
            // A bullet at z 20 or beyond would have passed through the wall instead of ending
            // there.
            EXPECT_LT(o->transform().position().z, 20.0f);
        }
    }
    // The tank is still driving at this moment, so the camera may trail it by up to 1 m in x,
    // while its height has to stay exactly as placed.
    EXPECT_NEAR(Object("Follow Camera").transform().position().x, tank.x, 1.0f);
    EXPECT_FLOAT_EQ(Object("Follow Camera").transform().position().y, 14.0f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

}  // namespace
