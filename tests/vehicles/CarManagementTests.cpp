// The character side in the match as shipped: the whole road (walk up, line and prompt, F, drive,
// the chase, V, out and walking), and the pass's rules (the lines' 19.8 cut-off and what they
// keep, F only while the prompt's condition holds in the same pass, V only inside, the item
// prompt's sources, scene errors logged once and entering nothing).

#include <cmath>

#include <gtest/gtest.h>

#include "characters/MatchStartup.h"
#include "characters/TarvexHUD.h"
#include "engine/media/LineRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyButton.h"
#include "engine/ui/Text.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/ItemListData.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/vehicle/VehicleCamera.h"
#include "tests/vehicles/VehiclesFixture.h"
#include "vehicles/CarControllerTarvex.h"
#include "vehicles/TarvexCarManagement.h"

using namespace vehicles_testing;
using engine::Vector3;

namespace {

class CarManagementTest : public VehiclesTest {
  protected:
    void SetUp() override {
        VehiclesTest::SetUp();
        SetFrameTime(1.0 / 60.0);
        runtime->random().Seed(7);
        runtime->LoadScene("mobileXXX");
        runtime->Frame();
        Frames(30);
    }
    engine::SceneObject& Hero() { return *Get<MatchStartup>("GameManager").localCharacter; }
    TarvexCarManagement& Cars() { return *Hero().GetComponent<TarvexCarManagement>(); }
    TarvexHUD& Hud() { return Get<TarvexHUD>("Canvas/HUD"); }
    bool CarPrompt() { return Hud().carHud.carText->activeSelf(); }
    engine::LineRenderer& Line(size_t k) { return *Cars().line[k]; }
    /// Stops the character's own camera so that a test aims by hand: the camera at `from`,
    /// looking at `at`.
    void Aim(const Vector3& from, const Vector3& at) {
        Get<character::ThirdPersonCamera>("Main Camera").SetEnabled(false);
        engine::Transform& camera = Object("Main Camera").transform();
        camera.SetPosition(from);
        camera.SetRotation(engine::LookRotation(at - from));
    }
    /// Puts the character (and the line anchor with it) at `where`, on the ground.
    void Place(const Vector3& where) {
        Hero().transform().SetPosition(where);
        engine::Physics::SyncTransforms();
    }
    void Press(engine::KeyCode key) { runtime->input().TapKey(key); }
    Vector3 Head(const std::string& car) {
        return Get<CarControllerTarvex>(car).variables.myHeadPos->position();
    }
};

}  // namespace

TEST_F(CarManagementTest, TheWholeRoadWalkUpEnterDriveLeaveAndWalkOn) {
    ASSERT_TRUE(Cars().enabled());
    ASSERT_EQ(Cars().line.size(), 3u);
    // Walk to the right (west, the camera looking south) until Car 2 stands ahead.
    runtime->input().SetAxis("Horizontal", 1.0f);
    while (Hero().transform().position().x > -5.5f && runtime->time() < 4.0)
        Frames(1);
    runtime->input().SetAxis("Horizontal", 0.0f);
    Frames(2);
    // A line from the anchor to the car's head marker, and the prompt.
    ASSERT_TRUE(Line(0).enabled());
    EXPECT_LT(glm::length(Line(0).GetPosition(1) - Head("Car 2")), 1e-3f);
    EXPECT_LT(glm::length(Line(0).GetPosition(0) - Cars().uiParent->transform().position()), 1e-3f);
    ASSERT_TRUE(CarPrompt());

    Press(engine::KeyCode::F);
    Frames(1);
    ASSERT_TRUE(Cars().imInsideCar);
    const auto& seats = Get<CarControllerTarvex>("Car 2").variables;
    EXPECT_EQ(Hero().transform().parent(), seats.carDriverFrontSeat.Get());
    EXPECT_FALSE(CarPrompt());
    for (auto& line : Cars().line)
        EXPECT_FALSE(line->enabled());
    Frames(1);  // the driving HUD follows in the next pass
    EXPECT_TRUE(Object("Canvas/HUD/Speed").activeSelf());
    EXPECT_TRUE(Object("Canvas/HUD/LeaveButton").activeSelf());

    // Three seconds of throttle: the car goes, the character with its seat, the camera behind.
    const Vector3 start = Object("Car 2").transform().position();
    runtime->input().SetAxis("Vertical", 1.0f);
    Frames(180);
    const engine::Transform& car = Object("Car 2").transform();
    EXPECT_GT(glm::length(car.position() - start), 10.0f);
    EXPECT_LT(glm::length(Hero().transform().position() - seats.carDriverFrontSeat->position()),
              1e-4f);
    const Vector3 camera = Object("Main Camera").transform().position();
    Vector3 behind = camera - car.position();
    EXPECT_LT(glm::dot(behind, car.forward()), -3.0f);
    EXPECT_GT(behind.y, 1.0f);
    EXPECT_GT(Get<vehicle::CarController>("Car 2").speed, 20.0f);
    EXPECT_NE(Get<engine::Text>("Canvas/HUD/Speed").text().find("km/h"), std::string::npos);
    // Brake to a stop.
    runtime->input().SetAxis("Vertical", -1.0f);
    while (Get<vehicle::CarController>("Car 2").speed > 0.5f && runtime->time() < 12.0)
        Frames(1);
    runtime->input().SetAxis("Vertical", 0.0f);
    Frames(30);

    // V: out, standing where the seat was, falling to the ground, walking on.
    const Vector3 seat = seats.carDriverFrontSeat->position();
    Press(engine::KeyCode::V);
    Frames(1);
    EXPECT_FALSE(Cars().imInsideCar);
    EXPECT_EQ(Hero().transform().parent(), nullptr);
    Frames(1);
    EXPECT_FALSE(Object("Canvas/HUD/LeaveButton").activeSelf());
    EXPECT_TRUE(Get<character::ThirdPersonController>(Hero().Path()).gravityAndCollisionEnabled());
    Frames(60);
    const Vector3 landed = Hero().transform().position();
    EXPECT_LT(landed.y, seat.y - 0.1f);
    EXPECT_NEAR(landed.y, 0.0f, 0.05f);
    EXPECT_LT(std::hypot(landed.x - seat.x, landed.z - seat.z), 0.05f);
    runtime->input().SetAxis("Vertical", 1.0f);
    Frames(60);
    EXPECT_GT(glm::length(Hero().transform().position() - landed), 2.0f);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(CarManagementTest, LinesFollowTheVehiclesFoundAndTheirCutOffAtX19_8) {
    Aim({-16, 30, 320}, {-16, 30, 330});  // at the sky: no prompt business here
    Cars().sphercastRadius = 30.0f;
    Place({-16, 0, 297});
    Frames(2);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(Line(k).enabled()) << k;
    const Vector3 third = Line(2).GetPosition(1);

    // Fewer found, but not none: line 2 keeps its points and state.
    Cars().sphercastRadius = 14.0f;
    Frames(2);
    ASSERT_EQ(Cars().Vehicle.size(), 2u);
    EXPECT_TRUE(Line(2).enabled());
    EXPECT_EQ(Line(2).GetPosition(1), third);

    // Step 5: a line starting beyond x = 19.8 goes off, and a found vehicle's line comes on again.
    struct Case {
        float x;
        bool line2On;
    };
    for (const Case c : {Case{19.8f, true}, Case{19.81f, false}}) {
        SCOPED_TRACE(c.x);
        Line(2).SetEnabled(true);
        Line(2).SetPosition(0, {c.x, 0, 0});
        Line(0).SetPosition(0, {c.x, 0, 0});
        Frames(1);
        EXPECT_EQ(Line(2).enabled(), c.line2On);
        EXPECT_TRUE(Line(0).enabled());
    }
    // None found: every line off, and the car prompt as it was.
    Hud().carHud.carText->SetActive(true);
    Cars().sphercastRadius = 1.0f;
    Frames(1);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_FALSE(Line(k).enabled()) << k;
    EXPECT_TRUE(CarPrompt());
}

TEST_F(CarManagementTest, FEntersOnlyTheVehicleUnderTheAimInThatSamePassAndVOnlyLeaves) {
    Place({-6, 0, 285});
    const Vector3 eye{-6, 1.6f, 288};
    // Aimed beside the car: the line shows, the prompt does not, F does nothing.
    Aim(eye, {0, 1.6f, 282});
    Press(engine::KeyCode::V);  // on foot: nothing
    Frames(1);
    Press(engine::KeyCode::F);
    Frames(1);
    EXPECT_TRUE(Line(0).enabled());
    EXPECT_FALSE(CarPrompt());
    EXPECT_FALSE(Cars().imInsideCar);
    // Aimed at it but beyond the ray's length: no prompt either.
    Aim({-6, 1.6f, 295}, {-6, 1.6f, 282});
    Frames(1);
    EXPECT_FALSE(CarPrompt());
    // Aimed at it, close: the prompt; F enters that car.
    Aim(eye, {-6, 1.2f, 282});
    Frames(1);
    EXPECT_TRUE(CarPrompt());
    Press(engine::KeyCode::F);
    Frames(1);
    ASSERT_TRUE(Cars().imInsideCar);
    EXPECT_TRUE(Get<vehicle::CarController>("Car 2").canControl);
    EXPECT_FALSE(Get<vehicle::CarController>("Car 1").canControl);
    // Inside, F does nothing and the pass is skipped; V leaves the car that was entered.
    Press(engine::KeyCode::F);
    Frames(1);
    EXPECT_EQ(Get<CarControllerTarvex>("Car 2").variables.seatCount, 1);
    Press(engine::KeyCode::V);
    Frames(1);
    EXPECT_FALSE(Cars().imInsideCar);
    EXPECT_EQ(Get<CarControllerTarvex>("Car 2").variables.seatCount, 0);
    // The prompt is also a button: a tap counts as F in that frame's input step.
    Aim(eye, {-6, 1.2f, 282});
    Frames(1);
    Get<engine::KeyButton>("Canvas/HUD/CarText").Tap();
    Frames(1);
    EXPECT_TRUE(Cars().imInsideCar);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(CarManagementTest, SceneErrorsAreLoggedOnceAndEnterNothing) {
    // A box on the vehicle layer without the seat handling, in reach and under the aim.
    engine::SceneObject& stray = runtime->CreateObject("Stray");
    stray.SetLayer(11);
    stray.transform().SetPosition({0, 1, 286});
    stray.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
    Place({3, 0, 287});
    Aim({0, 1.2f, 289}, {0, 1, 286});
    Frames(5);
    Press(engine::KeyCode::F);
    Frames(5);
    EXPECT_FALSE(Cars().imInsideCar);
    EXPECT_FALSE(Get<vehicle::VehicleCamera>("Main Camera").enabled());
    EXPECT_EQ(Errors(), 1u) << AllLog();
    EXPECT_NE(AllLog().find("Stray is on a vehicle layer but has no CarControllerTarvex"),
              std::string::npos);
    engine::Destroy(&stray);
    Frames(1);

    // A camera without the vehicle camera.
    engine::Destroy(&Get<vehicle::VehicleCamera>("Main Camera"));
    Place({-6, 0, 285});
    Aim({-6, 1.6f, 288}, {-6, 1.2f, 282});
    Frames(1);
    for (int i = 0; i < 2; ++i) {
        Press(engine::KeyCode::F);
        Frames(2);
    }
    EXPECT_FALSE(Cars().imInsideCar);
    EXPECT_FALSE(Get<vehicle::CarController>("Car 2").canControl);
    EXPECT_EQ(Errors(), 2u) << AllLog();
    EXPECT_NE(AllLog().find("Main Camera has no VehicleCamera"), std::string::npos);
}

TEST_F(CarManagementTest, MoreVehiclesThanLinesStillPromptAndEnter) {
    // One line left for three cars: the first found gets it, the others none; F still enters.
    Cars().line.resize(1);
    Cars().sphercastRadius = 30.0f;
    Place({-6, 0, 285});
    Aim({-6, 1.6f, 288}, {-6, 1.2f, 282});
    Frames(1);
    EXPECT_EQ(Cars().Vehicle.size(), 3u);
    EXPECT_TRUE(CarPrompt());
    Press(engine::KeyCode::F);
    Frames(1);
    EXPECT_TRUE(Cars().imInsideCar);
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(CarManagementTest, TheItemPromptTakesItsIconFromTheItemsOwnListAndTheRestFromTheHeros) {
    // The AK-47 lying ahead, given a list of its own whose entries differ from the catalogue's.
    engine::SceneObject& own = runtime->CreateObject("OwnList");
    auto& list = own.AddComponent<character::ItemListData>();
    const auto& catalogue = Get<character::ItemListData>("ItemList");
    for (const auto& item : catalogue.items) {
        auto copy = std::make_shared<character::ItemListData::Item>(*item);
        copy->icon = "own/" + item->icon;
        copy->name = "not this name";
        list.items.push_back(copy);
    }
    auto& pickup = Get<character::ItemCollection>("Pickups/AK-47");
    pickup.itemListData = &list;
    const int id = pickup.items.front()->id;
    Place({3, 0, 284});
    Aim({0, 1.2f, 282}, Object("Pickups/AK-47").transform().position());
    Frames(1);
    ASSERT_TRUE(Hud().iAmOnCamera);
    EXPECT_TRUE(Hud().actionText->activeSelf());
    EXPECT_EQ(Hud().weaponIcon->sprite, "own/" + catalogue.items[static_cast<size_t>(id)]->icon);
    EXPECT_EQ(Hud().nameWeapon->text(), catalogue.items[static_cast<size_t>(id)]->name);
    EXPECT_EQ(Hud().description->text(), catalogue.items[static_cast<size_t>(id)]->description);

    // An id that neither list holds fills nothing: no prompt, as for no item.
    pickup.items.front()->id = 999;
    Frames(1);
    EXPECT_FALSE(Hud().iAmOnCamera);
    EXPECT_FALSE(Hud().actionText->activeSelf());
    // Looking away hides it too.
    pickup.items.front()->id = id;
    Frames(1);
    EXPECT_TRUE(Hud().iAmOnCamera);
    Aim({0, 1.2f, 282}, {0, 30, 300});
    Frames(1);
    EXPECT_FALSE(Hud().iAmOnCamera);
}
