// Cameras: rays through viewport and screen points and world points projected to the screen,
// against values worked out by hand; which camera is the main one.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/engine/Recorder.h"

using namespace engine;

namespace {
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}  // namespace

class CameraTest : public testing_support::RuntimeTest {
  protected:
    /// A 90-degree camera (half-height 1 at depth 1) on a 200 x 100 screen (aspect 2).
    Camera& Make(const std::string& name, const Vector3& position, const Vector3& euler) {
        Screen::SetResolution(200, 100);
        SceneObject& object = runtime->CreateObject(name);
        object.transform().SetPosition(position);
        object.transform().SetEulerAngles(euler);
        auto& camera = object.AddComponent<Camera>();
        camera.fieldOfView = 90.0f;
        return camera;
    }
};

TEST_F(CameraTest, DefaultsFollowTheHeadlessScreen) {
    auto& camera = runtime->CreateObject("Cam").AddComponent<Camera>();
    EXPECT_EQ(camera.fieldOfView, 60.0f);
    EXPECT_EQ(camera.nearClipPlane, 0.3f);
    EXPECT_EQ(camera.farClipPlane, 1000.0f);
    EXPECT_EQ(camera.pixelWidth(), 1920);
    EXPECT_EQ(camera.pixelHeight(), 1080);
    EXPECT_FLOAT_EQ(camera.aspect(), 1920.0f / 1080.0f);
    camera.SetAspect(1.5f);
    Screen::SetResolution(800, 600);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.5f);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.aspect(), 800.0f / 600.0f);
}

TEST_F(CameraTest, WorldPointsProjectToPixelsFromTheBottomLeft) {
    Camera& straight = Make("Straight", Vector3(0.0f), Vector3(0.0f));
    // x: 1 / (depth 2 * aspect 2) = 0.25 -> viewport 0.625; y: 0.5 / 2 = 0.25 -> 0.625.
    ExpectNear(straight.WorldToViewportPoint(Vector3(1.0f, 0.5f, 2.0f)),
               Vector3(0.625f, 0.625f, 2.0f));
    ExpectNear(straight.WorldToScreenPoint(Vector3(1.0f, 0.5f, 2.0f)),
               Vector3(125.0f, 62.5f, 2.0f));
    ExpectNear(straight.ViewportToWorldPoint(Vector3(0.625f, 0.625f, 2.0f)),
               Vector3(1.0f, 0.5f, 2.0f));

    // Turned to look along +x from (5, 0, 0): its right is -z.
    Camera& turned = Make("Turned", Vector3(5.0f, 0.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f));
    ExpectNear(turned.forward(), Vector3(1.0f, 0.0f, 0.0f));
    ExpectNear(turned.WorldToScreenPoint(Vector3(15.0f, 0.0f, -10.0f)),
               Vector3(150.0f, 50.0f, 10.0f));
    EXPECT_NEAR(turned.WorldToScreenPoint(Vector3(0.0f)).z, -5.0f, 1e-4f);  // behind
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneWithUnitDirection) {
    Camera& turned = Make("Turned", Vector3(5.0f, 0.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f));
    Ray centre = turned.ViewportPointToRay(Vector3(0.5f, 0.5f, 0.0f));
    ExpectNear(centre.origin, Vector3(5.3f, 0.0f, 0.0f));
    ExpectNear(centre.direction, Vector3(1.0f, 0.0f, 0.0f));

    Camera& straight = Make("Straight", Vector3(0.0f), Vector3(0.0f));
    // The top-right corner: (aspect 2, 1) at depth 1.
    Ray corner = straight.ViewportPointToRay(Vector3(1.0f, 1.0f, 0.0f));
    ExpectNear(corner.origin, Vector3(0.6f, 0.3f, 0.3f));
    ExpectNear(corner.direction, Vector3(2.0f, 1.0f, 1.0f) / std::sqrt(6.0f));
    Ray fromPixels = straight.ScreenPointToRay(Vector3(200.0f, 100.0f, 0.0f));
    ExpectNear(fromPixels.direction, corner.direction);
    ExpectNear(straight.WorldToScreenPoint(corner.GetPoint(7.0f)),
               Vector3(200.0f, 100.0f, 0.3f + 7.0f / std::sqrt(6.0f)));
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    Camera& untagged = Make("Untagged", Vector3(0.0f), Vector3(0.0f));
    Camera& off = Make("Off", Vector3(0.0f), Vector3(0.0f));
    Camera& inactive = Make("Inactive", Vector3(0.0f), Vector3(0.0f));
    Camera& on = Make("On", Vector3(0.0f), Vector3(0.0f));
    off.gameObject().SetTag("MainCamera");
    inactive.gameObject().SetTag("MainCamera");
    on.gameObject().SetTag("MainCamera");
    off.SetEnabled(false);
    inactive.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &on);
    off.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &off);
    (void)untagged;
}
