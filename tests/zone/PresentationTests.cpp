// What the player sees of the zone: the countdown label, the two circle models, the billboard.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/zone/ZoneFixture.h"
#include "zone/CurrentSafeZoneVisualizer.h"
#include "zone/LookAtCamera.h"
#include "zone/NextSafeZoneVisualizer.h"
#include "zone/ShowZoneTime.h"

using Cirvane::Zone;
using engine::Json;
using engine::Vector3;
using zone_testing::ZoneSetup;

// Checks the presentation components first alone and then driven by zone events. The countdown is
// called directly with hand-made timers. A wired scene then lets the zone call the same methods as
// its clock runs, and label and transforms are read after chosen times. The circle models take
// their values from the live zone and not from the timer they are handed, so they are also tested
// with the zone gone. The sign test loads a scene of its own and needs no zone.
class PresentationTest : public zone_testing::ZoneTest {};

TEST_F(PresentationTest, CountdownTexts) {
    auto& object = runtime->CreateObject("Label");
    auto& label = object.AddComponent<engine::Text>();
    auto& show = object.AddComponent<Cirvane::ShowZoneTime>();
    show.TimeText = &label;
    struct Case {
        float current, end;
        const char* number;
    };
    // The number is the end minus the current time, rounded to a whole: 20 - 0.5 = 19.5 gives 20,
    // while 20 - 0.6 = 19.4 gives 19. A clock past its end gives a negative rest, so 98.8 - 100 =
    // -1.2 shows as -1, and -0.3 has to lose its sign and show as 0.
    const std::vector<Case> cases = {
        {0, 20, "20"},      {0.5f, 20, "20"}, {0.6f, 20, "19"},
        {10, 10.4f, "0"},   {10, 9.7f, "0"},                    // never "-0"
        {100, 98.8f, "-1"}, {0, 2.5f, "3"},   {2.5f, 0, "-3"},  // half away from zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.end - c.current));
        Zone::Timer timer(c.current, c.end);
        show.ShowWaitingTime(timer);
        EXPECT_EQ(label.text(),
                  std::string("ZONE SHRINKS IN: \n<b><color=red>") + c.number + "</color></b>");
        // The same timer must give the same number in both phases; only the wording and the
        // nesting of the tags differ.
        show.ShowShrinkingTime(timer);
        EXPECT_EQ(label.text(),
                  std::string("<color=red>ZONE SHRINKING: \n <b>") + c.number + "</b></color>");
    }
    // This timer has 0 seconds left, which the other two methods would print as a number. The
    // label still holds the text of the last case, so an empty label can only come from this call.
    Zone::Timer timer(3, 3);
    show.EndOfLastStep(timer);
    EXPECT_EQ(label.text(), "");
}

namespace {

/// The match's presentation wired as a level designer would: the countdown on the wait and
/// shrink events, the current circle on the shrink and the start of each wait, the next circle
/// on the start of each wait.
ZoneSetup WiredScene() {
    ZoneSetup setup;
    setup.log = false;
    // Two steps make one shrink: the zone waits on the first circle, shrinks into the second and
    // ends there.
    setup.zoneFields["StepsToEnd"] = 2;
    auto listener = [](const char* object, const char* type, const char* method) {
        return Json{{"ref", object}, {"component", type}, {"method", method}};
    };
    const char* show = "Cirvane.ShowZoneTime";
    const char* current = "Cirvane.CurrentSafeZoneVisualizer";
    const char* next = "Cirvane.NextSafeZoneVisualizer";
    // These fields are merged over the zone's own when the scene is built, so this entry would
    // replace the recorder's wiring if logging were on. The method names must match the operations
    // that the components register.
    setup.zoneFields["Events"] = {
        {"StartWaitingForShrinking",
         {listener("Countdown", show, "ShowWaitingTime"),
          listener("CurrentCircle", current, "UpdateZone"),
          listener("NextCircle", next, "UpdateZone")}},
        {"WaitingForShrinking", {listener("Countdown", show, "ShowWaitingTime")}},
        {"AreaStartShrinking", {listener("Countdown", show, "ShowShrinkingTime")}},
        {"AreaIsShrinking",
         {listener("Countdown", show, "ShowShrinkingTime"),
          listener("CurrentCircle", current, "UpdateZone")}},
        {"EndOfLastStep", {listener("Countdown", show, "EndOfLastStep")}},
    };
    // The current circle starts at a position and scale that no zone circle has, so a test can
    // tell an untouched model from an updated one. The next circle keeps the default scale of 1
    // for the same purpose.
    setup.objects = {
        {{"name", "Countdown"},
         {"components",
          {{{"type", "Text"}}, {{"type", show}, {"TimeText", {{"ref", "Countdown"}}}}}}},
        {{"name", "CurrentCircle"},
         {"position", {1, 1, 1}},
         {"scale", {3, 3, 3}},
         {"components", {{{"type", current}}}}},
        {{"name", "NextCircle"}, {"components", {{{"type", next}}}}},
    };
    return setup;
}

}  // namespace

TEST_F(PresentationTest, WiredPresentationFollowsTheCycle) {
    Start(WiredScene());
    auto& countdown = *Object("Countdown").GetComponent<engine::Text>();
    auto& current = Object("CurrentCircle").transform();
    auto& next = Object("NextCircle").transform();

    // The first frame of the 20-second wait.
    EXPECT_EQ(countdown.text(), "ZONE SHRINKS IN: \n<b><color=red>20</color></b>");
    EXPECT_EQ(current.position(), Vector3(0, 5, 0));
    // Scales are diameters: radius 300 gives 600 here, and the last marker's radius 30 gives 60
    // for the next circle.
    EXPECT_EQ(current.localScale(), Vector3(600, 600, 600));
    EXPECT_EQ(next.position(), Vector3(120, 2, 60));
    EXPECT_EQ(next.localScale(), Vector3(60, 60, 60));

    // Half a second of the 20 is left, and 0.5 rounds away from zero to 1.
    RunUntil(19.5);
    EXPECT_EQ(countdown.text(), "ZONE SHRINKS IN: \n<b><color=red>1</color></b>");
    RunUntil(20.25);
    EXPECT_EQ(countdown.text(), "<color=red>ZONE SHRINKING: \n <b>405</b></color>");
    // Half of the 405-second shrink has passed, so 202.5 seconds are left and the label shows 203.
    // Centre and radius are halfway too: (0, 5, 0) and (120, 2, 60) meet at (60, 3.5, 30), and
    // radii 300 and 30 at 165, which is a scale of 330. Quarter-second frames hit this moment
    // exactly, so the comparisons need no tolerance.
    RunUntil(20.25 + 202.5);
    EXPECT_EQ(countdown.text(), "<color=red>ZONE SHRINKING: \n <b>203</b></color>");
    EXPECT_EQ(current.position(), Vector3(60, 3.5f, 30));
    EXPECT_EQ(current.localScale(), Vector3(330, 330, 330));
    // The shrink ends at about 20.25 + 405 = 425.25 seconds, so by now the last event has cleared
    // the label and the model rests on the last circle.
    RunUntil(430);
    EXPECT_EQ(countdown.text(), "");
    EXPECT_EQ(current.position(), Vector3(120, 2, 60));
    EXPECT_EQ(current.localScale(), Vector3(60, 60, 60));
    EXPECT_EQ(Errors(), 0u) << AllLog();
}

TEST_F(PresentationTest, VisualisersKeepTheirPlaceUntilCalledOrWithoutZone) {
    ZoneSetup setup = WiredScene();
    // With the cycle not started no event reaches the models, and each later change comes from a
    // direct call below.
    setup.zoneFields["StartupTheZoneOnStart"] = false;
    Zone& zone = Start(setup);
    auto& current = Object("CurrentCircle");
    EXPECT_EQ(current.transform().position(), Vector3(1, 1, 1));
    EXPECT_EQ(current.transform().localScale(), Vector3(3, 3, 3));

    // A circle of radius 0 scales the model to nothing.
    zone.CurrentSafeZone.Radius = 0;
    Zone::Timer unused;
    current.GetComponent<Cirvane::CurrentSafeZoneVisualizer>()->UpdateZone(unused);
    EXPECT_EQ(current.transform().localScale(), Vector3(0, 0, 0));

    // Once the zone is gone the accessor yields none and nothing moves.
    engine::Destroy(&Object("Zone"));
    // Destruction takes effect at the end of a frame, so the accessor would still find the zone
    // without this step. The zone reference must not be used after it.
    Frames(1);
    // The scale was 0 after the call above. Setting it to 3 makes a wrong update visible, since
    // the zone's radius was last 0.
    current.transform().SetLocalScale(Vector3(3, 3, 3));
    current.GetComponent<Cirvane::CurrentSafeZoneVisualizer>()->UpdateZone(unused);
    Object("NextCircle").GetComponent<Cirvane::NextSafeZoneVisualizer>()->UpdateZone(unused);
    EXPECT_EQ(current.transform().localScale(), Vector3(3, 3, 3));
    EXPECT_EQ(Object("NextCircle").transform().localScale(), Vector3(1, 1, 1));
}

TEST_F(PresentationTest, LookAtCameraTurnsOnceToFaceTheCamera) {
    Load("Look", R"({"name": "Look", "objects": [
        {"name": "Camera", "position": [0, 10, -10], "rotation": [30, 45, 0]},
        {"name": "Sign", "components": [{"type": "Cirvane.LookAtCamera",
                                         "Camera": {"ref": "Camera"}}]},
        {"name": "Plain", "rotation": [0, 10, 0],
         "components": [{"type": "Cirvane.LookAtCamera"}]}]})");
    auto& camera = Object("Camera").transform();
    auto& sign = Object("Sign").transform();
    // The sign must face against the camera's viewing direction, not towards its position: seen
    // from the sign at the origin the camera has x = 0, yet its 45-degree yaw gives this vector an
    // x part. It is a copy taken before the camera turns, so it can serve again for the second
    // check.
    const Vector3 facing = -camera.forward();
    EXPECT_NEAR(glm::length(sign.forward() - facing), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(sign.right(), engine::Vec3::up), 0.0f, 1e-5f);  // world up as up
    // Once only: a later turn of the camera leaves the sign as it was.
    camera.SetEulerAngles(Vector3(0, 180, 0));
    Frames(2);
    EXPECT_NEAR(glm::length(sign.forward() - facing), 0.0f, 1e-5f);
    // Without a camera nothing happens.
    EXPECT_NEAR(Object("Plain").transform().eulerAngles().y, 10.0f, 1e-3f);
}
