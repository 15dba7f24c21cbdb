// Lights: which one is the main light, which point lights a frame draws, how a point light
// fades with distance, and the fields as scene files and dumps hold them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

// Each test loads a scene from JSON or builds a bare Light, then asks the static queries of Light,
// so the results depend on the lights alive in that test's runtime.
class LightTest : public testing_support::RuntimeTest {
  protected:
    // Turns the pointers into object names in the same order, so an expectation can state the
    // ranking and a failure prints readable names.
    std::vector<std::string> Names(const std::vector<Light*>& lights) {
        std::vector<std::string> names;
        for (Light* light : lights)
            names.push_back(light->name());
        return names;
    }
};

// Moon has the default intensity and Sun only 0.5, so with Sun expected first it is the order in
// the scene that decides here. Leaving out lightType makes a light directional.
TEST_F(LightTest, TheMainLightIsTheFirstEnabledDirectionalOne) {
    Load("Lights", R"({"objects": [
        {"name": "Lamp", "components": [{"type": "Light", "lightType": "Point"}]},
        {"name": "Off", "components": [{"type": "Light", "enabled": false}]},
        {"name": "Sun", "components": [{"type": "Light", "intensity": 0.5}]},
        {"name": "Moon", "components": [{"type": "Light"}]}]})");
    ASSERT_NE(Light::main(), nullptr);
    EXPECT_EQ(Light::main()->name(), "Sun");
    // Off covers the component's own switch; this covers an inactive object, which takes its light
    // out as well.
    Object("Sun").SetActive(false);
    EXPECT_EQ(Light::main()->name(), "Moon");
    // No frame runs between the change and the query, so main() has to look at the current type on
    // each call instead of keeping an earlier answer.
    Object("Moon").GetComponent<Light>()->type = Light::Type::Point;
    EXPECT_EQ(Light::main(), nullptr) << "a point light is never the main light";
}

// Lights rank by distance minus range, counted as 0 inside the range, then by intensity. In the
// last query Dim is 15 m inside its own position's range and Wide about 6 m inside its reach; both
// count as 0, so the brighter Wide leads. Near follows at about 9 m and Bright at 20 m.
TEST_F(LightTest, PointLightsWhoseReachComesNearestAreDrawnFirst) {
    // The viewer at the origin: Near's reach (12 m off, range 10) is 2 m away, Wide's (30 m off,
    // range 40) covers it, Dim's is 5 m away like Bright's.
    Load("Points", R"({"objects": [
        {"name": "Near", "position": [12, 0, 0],
         "components": [{"type": "Light", "lightType": "Point"}]},
        {"name": "Dim", "position": [0, 0, 15],
         "components": [{"type": "Light", "lightType": "Point", "intensity": 0.5}]},
        {"name": "Bright", "position": [0, 0, -15],
         "components": [{"type": "Light", "lightType": "Point", "intensity": 3}]},
        {"name": "Wide", "position": [30, 0, 0],
         "components": [{"type": "Light", "lightType": "Point", "range": 40}]},
        {"name": "Dark", "components": [{"type": "Light", "lightType": "Point", "intensity": 0}]},
        {"name": "Nowhere", "components": [{"type": "Light", "lightType": "Point", "range": 0}]},
        {"name": "Off", "components": [{"type": "Light", "lightType": "Point", "enabled": false}]},
        {"name": "Sun", "components": [{"type": "Light"}]}]})");
    // Dim stands before Bright in the scene, so the tie at 5 m can only come out this way through
    // intensity. The lights with no intensity, no range, a disabled component or the directional
    // type are absent from the list.
    EXPECT_THAT(Names(Light::PointLightsNear(Vector3(0.0f))),
                ElementsAre("Wide", "Near", "Bright", "Dim"));
    // The limit applies after ranking: Wide is written fourth in the scene and still takes the
    // first of the two places.
    EXPECT_THAT(Names(Light::PointLightsNear(Vector3(0.0f), 2)), ElementsAre("Wide", "Near"));
    // Within both Dim's and Wide's reach: the brighter first.
    EXPECT_THAT(Names(Light::PointLightsNear(Vector3(0, 0, 15))),
                ElementsAre("Wide", "Dim", "Near", "Bright"));
}

TEST_F(LightTest, APointLightFadesSmoothlyToNothingAtItsRange) {
    Light point;
    point.type = Light::Type::Point;
    point.range = 4.0f;
    // The values fit (1 - (d / range)^2)^2: at 2 m of 4 that is (1 - 0.25)^2 = 0.5625. Keep the
    // distances ascending, since the loop compares each result with the one before.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f},    {1.0f, 0.87890625f}, {2.0f, 0.5625f},
                                             {3.9f, 0.0025f}, {4.0f, 0.0f},        {50.0f, 0.0f}};
    // Starts above the full strength of 1, so the first case passes the comparison.
    float previous = 2.0f;
    for (auto [distance, expected] : cases) {
        const float at = point.Attenuation(distance);
        EXPECT_NEAR(at, expected, 1e-3f) << distance << " m";
        EXPECT_LE(at, previous) << "never brighter further off";
        previous = at;
    }
    // Distance 0 with range 0 would make the ratio 0 / 0; the result must be exactly 0, and a NaN
    // would fail this check.
    point.range = 0.0f;
    EXPECT_EQ(point.Attenuation(0.0f), 0.0f) << "no reach, no light";
    Light sun;
    EXPECT_EQ(sun.Attenuation(1000.0f), 1.0f) << "the sun does not fade";
}

TEST_F(LightTest, TheTypeAndRangeAreReadFromScenesAndShownInDumps) {
    Load("Lamp", R"({"objects": [{"name": "Lamp", "components": [
        {"type": "Light", "lightType": "Point", "range": 3.5, "color": [1, 0.5, 0, 1]}]}]})");
    const Json fields = DumpObject(Object("Lamp"))["components"][0]["fields"];
    EXPECT_EQ(fields["lightType"], "Point");
    EXPECT_FLOAT_EQ(fields["range"].get<float>(), 3.5f);
    const std::pair<const char*, const char*> broken[] = {
        {R"({"type": "Light", "lightType": "Spot"})", "lightType"},
        {R"({"type": "Light", "range": -1})", "range"},
    };
    for (auto [component, field] : broken) {
        SCOPED_TRACE(component);
        library.AddScene("Broken", std::string(R"({"objects": [{"name": "L", "components": [)") +
                                       component + "]}]}");
        // Check hands the problems back as a list, so a broken scene can be examined without
        // loading it.
        auto problems = SceneLoader::Check(library, "Broken", false);
        ASSERT_FALSE(problems.empty());
        // The reported path has to end in the offending field, not merely name the component.
        EXPECT_THAT(problems.front().ToString(),
                    HasSubstr(std::string("objects[0].components[0].") + field));
    }
}
