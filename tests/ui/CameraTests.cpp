// Cameras: rays through viewport and screen points and world points projected to the screen,
// against values worked out by hand; which camera is the main one. Level-of-detail groups, which
// choose by what the main camera sees: the level chosen by distance, field of view, size and the
// quality level's limit; which renderers a frame hides; what scene files may not say.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/quality/Quality.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::HasSubstr;

namespace {
// The tolerance is absolute and holds for each axis on its own, for pixels near 200 as much as for
// unit directions. The checks do not stop the test, so one bad vector reports all its wrong axes
// together.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}  // namespace

// Builds on the shared runtime fixture. Tests that call Make work in round numbers: the visible
// half-height equals the depth and the half-width is twice the depth.
class CameraTest : public testing_support::RuntimeTest {
  protected:
    /// A 90-degree camera (half-height 1 at depth 1) on a 200 x 100 screen (aspect 2).
    Camera& Make(const std::string& name, const Vector3& position, const Vector3& euler) {
        // Sets the screen on every call, because a camera without an aspect of its own takes it
        // from the screen, and all the expected pixel values assume 200 x 100.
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
    // Nothing in this test has set a resolution yet, so these are the sizes the camera reads from
    // the screen as the fixture leaves it.
    EXPECT_EQ(camera.pixelWidth(), 1920);
    EXPECT_EQ(camera.pixelHeight(), 1080);
    EXPECT_FLOAT_EQ(camera.aspect(), 1920.0f / 1080.0f);
    camera.SetAspect(1.5f);
    // Changing the screen after SetAspect shows that the camera's own aspect wins: it stays 1.5
    // although 800 / 600 is 1.333.
    Screen::SetResolution(800, 600);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.5f);
    // After the reset the aspect follows the screen as it is now, 1.333, and not the 1.778 it had
    // before the override.
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.aspect(), 800.0f / 600.0f);
}

TEST_F(CameraTest, WorldPointsProjectToPixelsFromTheBottomLeft) {
    Camera& straight = Make("Straight", Vector3(0.0f), Vector3(0.0f));
    // x: 1 / (depth 2 * aspect 2) = 0.25 -> viewport 0.625; y: 0.5 / 2 = 0.25 -> 0.625.
    ExpectNear(straight.WorldToViewportPoint(Vector3(1.0f, 0.5f, 2.0f)),
               Vector3(0.625f, 0.625f, 2.0f));
    // The viewport's 0.625 scales by the screen: 0.625 * 200 = 125 and 0.625 * 100 = 62.5. The z
    // stays the depth in world units and is not scaled.
    ExpectNear(straight.WorldToScreenPoint(Vector3(1.0f, 0.5f, 2.0f)),
               Vector3(125.0f, 62.5f, 2.0f));
    // The way back: 0.625 lies 0.25 of the way from the centre to the edge, so x = 0.25 * depth 2
    // * aspect 2 = 1 and y = 0.25 * 2 = 0.5. It needs the depth in z to find a single point.
    ExpectNear(straight.ViewportToWorldPoint(Vector3(0.625f, 0.625f, 2.0f)),
               Vector3(1.0f, 0.5f, 2.0f));

    // Turned to look along +x from (5, 0, 0): its right is -z.
    Camera& turned = Make("Turned", Vector3(5.0f, 0.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f));
    ExpectNear(turned.forward(), Vector3(1.0f, 0.0f, 0.0f));
    // From the camera the point lies 10 ahead along +x and 10 to the right along -z. Then x is 10
    // / (10 * 2) = 0.5 of the half-width, viewport 0.75, pixel 150; y is the middle, 50.
    ExpectNear(turned.WorldToScreenPoint(Vector3(15.0f, 0.0f, -10.0f)),
               Vector3(150.0f, 50.0f, 10.0f));
    // The world origin is 5 units behind this camera. The depth keeps its sign, so a caller must
    // look at z before using the pixel of a point that may be behind.
    EXPECT_NEAR(turned.WorldToScreenPoint(Vector3(0.0f)).z, -5.0f, 1e-4f);  // behind
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneWithUnitDirection) {
    Camera& turned = Make("Turned", Vector3(5.0f, 0.0f, 0.0f), Vector3(0.0f, 90.0f, 0.0f));
    Ray centre = turned.ViewportPointToRay(Vector3(0.5f, 0.5f, 0.0f));
    // The default near plane of 0.3 moves the start from the camera's x of 5 to 5.3, although the
    // viewport point's own z is 0.
    ExpectNear(centre.origin, Vector3(5.3f, 0.0f, 0.0f));
    ExpectNear(centre.direction, Vector3(1.0f, 0.0f, 0.0f));

    Camera& straight = Make("Straight", Vector3(0.0f), Vector3(0.0f));
    // The top-right corner: (aspect 2, 1) at depth 1.
    Ray corner = straight.ViewportPointToRay(Vector3(1.0f, 1.0f, 0.0f));
    // The corner direction (2, 1, 1) scaled to the near depth of 0.3 gives (0.6, 0.3, 0.3). Its
    // length is the square root of 4 + 1 + 1, hence the division by sqrt(6) in the direction.
    ExpectNear(corner.origin, Vector3(0.6f, 0.3f, 0.3f));
    ExpectNear(corner.direction, Vector3(2.0f, 1.0f, 1.0f) / std::sqrt(6.0f));
    // Pixel (200, 100) is the full width and height, viewport (1, 1), so both ways of asking must
    // give the same ray.
    Ray fromPixels = straight.ScreenPointToRay(Vector3(200.0f, 100.0f, 0.0f));
    ExpectNear(fromPixels.direction, corner.direction);
    // Walking along the ray must not leave its pixel. Seven units add 7 / sqrt(6) = 2.858 to the
    // depth, because only that share of the unit direction points forward; the z comes to about
    // 3.158.
    ExpectNear(straight.WorldToScreenPoint(corner.GetPoint(7.0f)),
               Vector3(200.0f, 100.0f, 0.3f + 7.0f / std::sqrt(6.0f)));
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    // Created first and left enabled, so it would be the answer wherever the tag was ignored.
    Camera& untagged = Make("Untagged", Vector3(0.0f), Vector3(0.0f));
    Camera& off = Make("Off", Vector3(0.0f), Vector3(0.0f));
    Camera& inactive = Make("Inactive", Vector3(0.0f), Vector3(0.0f));
    Camera& on = Make("On", Vector3(0.0f), Vector3(0.0f));
    off.gameObject().SetTag("MainCamera");
    inactive.gameObject().SetTag("MainCamera");
    on.gameObject().SetTag("MainCamera");
    off.SetEnabled(false);
    inactive.gameObject().SetActive(false);
    // Two tagged cameras come before "On" in creation order; one fails by its own switch and the
    // other by its object's, so each condition is tested separately.
    EXPECT_EQ(Camera::main(), &on);
    off.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &off);
    // Creation order holds whatever order they were enabled in, and a destroyed one is gone.
    inactive.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &off);
    // The frame that follows gives the removals their chance to take effect before the main camera
    // is asked for again. Neither reference is used after this.
    runtime->Destroy(&off.gameObject());
    runtime->Destroy(&inactive.gameObject());
    runtime->Frame();
    EXPECT_EQ(Camera::main(), &on);
    on.gameObject().SetTag("Untagged");
    // "Untagged" and "On" are both still enabled here, so the null result shows that there is no
    // falling back to a camera without the tag.
    EXPECT_EQ(Camera::main(), nullptr);
    (void)untagged;
}

class LODGroupTest : public testing_support::RuntimeTest {};

// Each row gives the whole input of one choice. The height compared with the levels is size *
// largest scale axis / (2 * distance * tan(half the field of view)), and the first level whose
// height it reaches is shown, before forcing and the limit are applied.
TEST_F(LODGroupTest, TheLevelFollowsTheScreenHeightAndTheQualityLimit) {
    // A camera at the origin looking along +z; the group straight ahead. At 60 degrees the
    // screen is 1.1547 units tall per unit of distance, so a group of size 1 at distance 1
    // stands 0.866 of the screen high.
    constexpr int kCulled = LODGroup::kCulled;
    const std::vector<float> threeLevels = {0.5f, 0.2f, 0.05f};
    // The later members have defaults, so a row may stop early, as the first one does after the
    // distance. The heights come last because few rows change them.
    struct Case {
        const char* label;
        float distance;
        float fieldOfView = 60.0f;
        float size = 1.0f;
        Vector3 scale{1.0f};
        Vector3 referencePoint{0.0f};
        // The finest level allowed: 0 allows all of them, and 1 turns a chosen level 0 into level
        // 1.
        int maximumLOD = 0;
        // -1 leaves the choice to the distance; from 0 up it names a level, which is brought down
        // to the last one if it is too high and is still subject to the limit.
        int forced = -1;
        int expected = 0;
        std::vector<float> heights = {0.5f, 0.2f, 0.05f};
    };
    // Some heights behind the rows: distance 20 gives 0.043, under the last 0.05. At distance 3 a
    // 30-degree lens gives 0.622 and a 60-degree one 0.289; 120 degrees at distance 1 gives 0.289
    // too. Size 3 at distance 5 gives 0.520, and a scale axis of 4 gives 0.693. The reference
    // point at -19 brings distance 20 down to 1, so 0.866. With a last height of 0 even 0.0009 at
    // distance 1000 reaches the level.
    const Case cases[] = {
        {"near: finest", 1.0f},
        {"0.433 high", 2.0f, 60, 1, Vector3(1), Vector3(0), 0, -1, 1},
        {"0.173 high", 5.0f, 60, 1, Vector3(1), Vector3(0), 0, -1, 2},
        {"below the last level: culled", 20.0f, 60, 1, Vector3(1), Vector3(0), 0, -1, kCulled},
        {"a narrow lens brings it closer", 3.0f, 30, 1, Vector3(1), Vector3(0), 0, -1, 0},
        {"the same distance at 60 degrees", 3.0f, 60, 1, Vector3(1), Vector3(0), 0, -1, 1},
        {"a wide lens pushes it away", 1.0f, 120, 1, Vector3(1), Vector3(0), 0, -1, 1},
        {"a larger group", 5.0f, 60, 3, Vector3(1), Vector3(0), 0, -1, 0},
        {"the largest axis of the scale counts", 5.0f, 60, 1, Vector3(0.5f, 4, 1), Vector3(0), 0,
         -1, 0},
        {"the reference point's distance counts", 20.0f, 60, 1, Vector3(1), Vector3(0, 0, -19), 0,
         -1, 0},
        {"the quality limit coarsens a near group", 1.0f, 60, 1, Vector3(1), Vector3(0), 1, -1, 1},
        {"a limit already met changes nothing", 5.0f, 60, 1, Vector3(1), Vector3(0), 1, -1, 2},
        {"a limit beyond the levels: the coarsest", 1.0f, 60, 1, Vector3(1), Vector3(0), 5, -1, 2},
        {"the limit does not bring back a culled group", 20.0f, 60, 1, Vector3(1), Vector3(0), 2,
         -1, kCulled},
        {"forced, whatever the distance", 1.0f, 60, 1, Vector3(1), Vector3(0), 0, 2, 2},
        {"forced beyond the cull", 20.0f, 60, 1, Vector3(1), Vector3(0), 0, 0, 0},
        {"forced, still under the limit", 1.0f, 60, 1, Vector3(1), Vector3(0), 1, 0, 1},
        {"forced past the last level", 1.0f, 60, 1, Vector3(1), Vector3(0), 0, 7, 2},
        {"a last level from 0 is never culled",
         1000.0f,
         60,
         1,
         Vector3(1),
         Vector3(0),
         0,
         -1,
         1,
         {0.5f, 0.0f}},
        {"no levels", 1.0f, 60, 1, Vector3(1), Vector3(0), 0, -1, kCulled, {}},
    };
    SceneObject& eye = runtime->CreateObject("Eye");
    auto& camera = eye.AddComponent<Camera>();
    SceneObject& object = runtime->CreateObject("Group");
    auto& group = object.AddComponent<LODGroup>();
    // One camera and one group serve all the rows, so every setting is written again on each pass;
    // one left out would carry over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        camera.fieldOfView = c.fieldOfView;
        object.transform().SetPosition({0, 0, c.distance});
        object.transform().SetLocalScale(c.scale);
        group.localReferencePoint = c.referencePoint;
        group.SetSize(c.size);
        std::vector<LODGroup::LOD> lods;
        // The levels get no renderers, since the choice depends on the heights alone.
        for (float height : c.heights)
            lods.push_back({height, {}});
        group.SetLODs(lods);
        // A row with -1 also clears the level forced by an earlier row.
        group.ForceLOD(c.forced);
        // The limit is passed in directly, so this test leaves the shared quality settings alone.
        EXPECT_EQ(group.ShownLOD(&camera, c.maximumLOD), c.expected);
    }
    // The rule on its own agrees at the edges: a height reached exactly shows that level.
    EXPECT_EQ(LODGroup::ChooseLOD(0.5f, threeLevels, 0), 0);
    EXPECT_EQ(LODGroup::ChooseLOD(0.05f, threeLevels, 0), 2);
    // Just under the last height there is no coarser level to fall to, so the group is culled.
    EXPECT_EQ(LODGroup::ChooseLOD(0.0499f, threeLevels, 0), kCulled);
}

namespace {
/// A camera 10 units behind the origin, and two groups at the origin: "Near" (size 4: 0.35 of
/// the screen) and "Far" (size 0.1: culled at its last height of 0.05).
const char* const kGroups = R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Near", "components": [{"type": "LODGroup", "size": 4, "lods": [
        {"screenRelativeTransitionHeight": 0.6, "renderers": [{"ref": "Near/Fine"}]},
        {"screenRelativeTransitionHeight": 0.3, "renderers": [{"ref": "Near/Middle"},
                                                               {"ref": "Near/Shared"}]},
        {"screenRelativeTransitionHeight": 0.1, "renderers": [{"ref": "Near/Coarse"},
                                                               {"ref": "Near/Shared"}]}]}],
     "children": [
        {"name": "Fine", "components": [{"type": "MeshFilter", "mesh": "capsule"},
                                        {"type": "MeshRenderer"}]},
        {"name": "Middle", "components": [{"type": "MeshFilter", "mesh": "capsule@1"},
                                          {"type": "MeshRenderer"}]},
        {"name": "Coarse", "components": [{"type": "MeshFilter", "mesh": "capsule@2"},
                                          {"type": "MeshRenderer"}]},
        {"name": "Shared", "components": [{"type": "MeshRenderer"}]},
        {"name": "Loose", "components": [{"type": "MeshRenderer"}]}]},
    {"name": "Far", "components": [{"type": "LODGroup", "size": 0.1, "lods": [
        {"screenRelativeTransitionHeight": 0.05, "renderers": [{"ref": "Far/Only"}]}]}],
     "children": [{"name": "Only", "components": [{"type": "MeshRenderer"}]}]}]})";
}  // namespace

TEST_F(LODGroupTest, AFrameHidesTheRenderersOfLevelsNotShown) {
    Load("Groups", kGroups);
    // The component is dereferenced unchecked, so each path given must name an object with a
    // MeshRenderer.
    auto renderer = [&](const char* path) -> const Renderer& {
        return *Object(path).GetComponent<MeshRenderer>();
    };
    // Builds the visibility anew on each call, so it sees the limit, the forced level and the
    // enabled state as they are at that moment. The result keeps the order of the paths given.
    auto shown = [&](std::vector<const char*> paths) {
        LODVisibility visibility(*runtime, Camera::main());
        std::vector<const char*> out;
        for (const char* path : paths) {
            if (visibility.Shows(renderer(path))) out.push_back(path);
        }
        return out;
    };
    const std::vector<const char*> all = {"Near/Fine",   "Near/Middle", "Near/Coarse",
                                          "Near/Shared", "Near/Loose",  "Far/Only"};
    using V = std::vector<const char*>;
    // "Near" stands 4 / 11.547 = 0.346 high, between 0.6 and 0.3, so level 1 shows. "Shared" is
    // drawn because one of its two levels is shown, and "Loose" because no group lists it. "Far"
    // is 0.009 high, so its only renderer is hidden.
    EXPECT_EQ(shown(all), (V{"Near/Middle", "Near/Shared", "Near/Loose"}));
    EXPECT_EQ(Object("Near/Coarse").GetComponent<MeshFilter>()->mesh(), "capsule@2");

    // The quality level's limit, as the game's start-up gives it to the middle setting.
    QualitySettings::SetMaximumLODLevel(2);
    // The limit moves "Near" from level 1 to 2. "Shared" stays, being listed there too, and "Far"
    // stays culled because a limit does not revive it.
    EXPECT_EQ(shown(all), (V{"Near/Coarse", "Near/Shared", "Near/Loose"}));
    // The setting is shared and not part of this scene; left at 2, it would make the dump below
    // report level 2 for "Near".
    QualitySettings::SetMaximumLODLevel(0);

    // The dump shows each group's level; -1 for a culled one.
    auto shownLOD = [&](const char* path) {
        // Index 0 is the LODGroup, the first component of both "Near" and "Far" in the scene text.
        return DumpObject(Object(path))["components"][0]["fields"]["shownLOD"];
    };
    EXPECT_EQ(shownLOD("Near"), 1);
    EXPECT_EQ(shownLOD("Far"), -1);

    // A disabled group hides nothing; a forced level wins over the distance.
    Object("Near").GetComponent<LODGroup>()->SetEnabled(false);
    Object("Far").GetComponent<LODGroup>()->ForceLOD(0);
    // With its group off, "Near" draws all three detail meshes at once, and "Only" shows through
    // the forced level although "Far" is still below its height.
    EXPECT_EQ(shown(all), all);
}

// Checks the scene text without loading it. Each message must carry the path to the offending
// field, so that whoever writes the scene can find it.
TEST_F(LODGroupTest, ScenesWithBrokenGroupsAreRefusedSayingWhere) {
    struct Case {
        const char* label;
        const char* group;
        // A part of the expected message is enough; several rows leave out the leading
        // "components[0]".
        const char* message;
    };
    // Heights must fall strictly: with two equal ones the first would be reached whenever the
    // second was, so the second could never be chosen. The reference rows give no height at all,
    // and the first complaint is still about the reference.
    const Case cases[] = {
        {"heights rising", R"("lods": [{"screenRelativeTransitionHeight": 0.2},
                                      {"screenRelativeTransitionHeight": 0.4}])",
         "components[0].lods: level 1's screenRelativeTransitionHeight 0.4 is not below level "
         "0's 0.2"},
        {"heights equal", R"("lods": [{"screenRelativeTransitionHeight": 0.2},
                                     {"screenRelativeTransitionHeight": 0.2}])",
         "level 1's screenRelativeTransitionHeight 0.2 is not below"},
        {"height above 1", R"("lods": [{"screenRelativeTransitionHeight": 1.5}])",
         "components[0].lods[0].screenRelativeTransitionHeight: expected a finite number from 0 to "
         "1, "
         "found 1.5"},
        {"height below 0", R"("lods": [{"screenRelativeTransitionHeight": 0.5},
                                      {"screenRelativeTransitionHeight": -0.1}])",
         "lods[1].screenRelativeTransitionHeight: expected a finite number from 0 to 1, found "
         "-0.1"},
        {"no such object", R"("lods": [{"renderers": [{"ref": "Group/Nope"}]}])",
         "components[0].lods[0].renderers[0].ref: no object at path 'Group/Nope'"},
        {"an object without a renderer", R"("lods": [{"renderers": [{"ref": "Group"}]}])",
         "lods[0].renderers[0]: object 'Group' has no Renderer"},
        {"a component that draws nothing",
         R"("lods": [{"renderers": [{"ref": "Group", "component": "LODGroup"}]}])",
         "lods[0].renderers[0].component: LODGroup is not a Renderer"},
        {"size 0", R"("size": 0)", "components[0].size: size 0 is not a finite number above 0"},
        {"unknown level field", R"("lods": [{"height": 0.5}])",
         "components[0].lods[0].height: unknown field 'height'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The row's text is placed directly after the type and a comma, so it must be one or more
        // JSON members without a trailing comma.
        library.AddScene("Bad", std::string(R"({"objects": [{"name": "Group", "components": [)") +
                                    R"({"type": "LODGroup", )" + c.group + "}]}]}");
        auto problems = SceneLoader::Check(library, "Bad", false);
        // Must be fatal, because front() on an empty list is undefined. It ends the whole test, so
        // the rows after a failing one do not run.
        ASSERT_FALSE(problems.empty());
        // Only the first problem is compared; a row may cause further ones without failing.
        EXPECT_THAT(problems.front().ToString(), HasSubstr(c.message));
    }
}
