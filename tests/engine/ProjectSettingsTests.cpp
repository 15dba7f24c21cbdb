// The project settings file: what a broken one reports, and how its layer names, tags and
// quality levels reach scene files, masks and the run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/LayerMask.h"
#include "engine/quality/Quality.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::HasSubstr;

namespace {

/// Holds one layer mask field, as game components do.
class Masked : public Component {
  public:
    LayerMask mask;
    static void Describe(TypeBuilder<Masked>& t) {
        t.Name("Test.Masked");
        // The registered name is also what scene files write and where problem paths start, as in
        // "mask.layers[0]" in the mask cases.
        t.Field("mask", &Masked::mask);
    }
};

// Level B overrides every setting the tests read back, while A has only a name. Layers are given
// both by name and by number in the matrix, so [9, "Top"] forbids the pair 9 and 31, and
// ["Player", "Player"] keeps layer 8 from meeting itself.
const char* kSettings = R"({
    "layers": {"8": "Player", "9": "TutorialGoal", "31": "Top"},
    "tags": ["Water"],
    "collisionMatrix": {"ignore": [["Player", "Player"], [9, "Top"]]},
    "quality": {"default": 1, "levels": [{"name": "A"}, {"name": "B", "shadowDistance": 7,
        "shadowResolution": "VeryHigh", "shadows": "Disable", "antiAliasing": 8, "renderScale": 0.5,
        "postProcessing": true}]}})";

class ProjectSettingsTest : public testing_support::RuntimeTest {
  protected:
    // The base fixture builds its runtime first. Registering afterwards is early enough, because
    // no scene naming Test.Masked is read before a test body runs.
    void SetUp() override {
        RuntimeTest::SetUp();
        TypeRegistry::Global().Register<Masked>();
    }
    /// A fresh runtime over `settings`.
    void Restart(const std::string& settings) {
        // Destroying the old runtime first keeps two from existing at once; a plain assignment
        // would construct the new one while the old still lived. References taken from the old
        // runtime, such as its settings, dangle after this call.
        runtime.reset();
        library.SetProjectSettings(settings);
        runtime = std::make_unique<Runtime>(library);
    }
};

}  // namespace

TEST_F(ProjectSettingsTest, BrokenFilesNameThePlaceOfEveryProblem) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Messages are mostly "place: problem", the place being the path of keys and array indexes
    // inside the file. Bounds in a message can follow the file itself: with a single level the
    // last valid index is 0, so a default of 1 reports 0..0.
    const Case cases[] = {
        {R"([])", "the project settings are an object"},
        {R"({"layer": {}})", "layer: unknown settings key 'layer'"},
        {R"({"layers": {"40": "Far"}})", "layers.40: '40' is not a layer number 0..31"},
        {R"({"layers": {"x": "Far"}})", "layers.x: 'x' is not a layer number 0..31"},
        {R"({"layers": {"2": "Mine"}})", "layers.2: layer 2 is the engine's \"Ignore Raycast\""},
        {R"({"layers": {"3": "Mine"}})", "layers.3: layer 3 is kept by the engine"},
        {R"({"layers": {"8": "Water"}})", "layers.8: layer 4 is already named \"Water\""},
        {R"({"tags": ["Ok", 3]})", "tags[1]: expected a tag name"},
        {R"({"collisionMatrix": {"ignore": [["Default", "Lava"]]}})",
         "collisionMatrix.ignore[0][1]: no layer is named 'Lava'"},
        {R"({"collisionMatrix": {"ignore": [[0, 32]]}})",
         "collisionMatrix.ignore[0][1]: layer 32 is outside 0..31"},
        {R"({"collisionMatrix": {"ignore": [[0]]}})",
         "collisionMatrix.ignore[0]: expected a pair of layers"},
        {R"({"quality": {"levels": []}})", "quality.levels: expected a non-empty array"},
        {R"({"quality": {"levels": [{"name": "A", "antiAliasing": 3}]}})",
         "quality.levels[0].antiAliasing: expected 0 (off), 2, 4 or 8 samples"},
        {R"({"quality": {"levels": [{"name": "A", "shadowResolution": "Huge"}]}})",
         "quality.levels[0].shadowResolution: expected one of Low, Medium, High, VeryHigh"},
        {R"({"quality": {"levels": [{"name": "A", "shadows": "Soft"}]}})",
         "quality.levels[0].shadows: expected one of Disable, HardOnly, All"},
        {R"({"quality": {"levels": [{"name": "A", "renderScale": 5}]}})",
         "quality.levels[0].renderScale: expected a render scale 0.1..2"},
        {R"({"quality": {"levels": [{"shadowDistance": 1}]}})", "a level needs a name"},
        {R"({"quality": {"levels": [{"name": "A", "shadowDistance": 1e300}]}})",
         "quality.levels[0].shadowDistance: expected a distance from 0 to 100000"},
        {R"({"quality": {"levels": [{"name": "A"}], "default": 1}})",
         "quality.default: expected a level index 0..0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // Works on the parsed JSON alone, without a runtime. Only LoadError is caught, so an
            // exception of another type fails the test instead of passing for a report.
            ProjectSettings::FromJson(Json::parse(c.json), "ProjectSettings.json");
            // A non-fatal failure, so the remaining cases still run; the trace above tells which
            // JSON was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("ProjectSettings.json"));
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

TEST_F(ProjectSettingsTest, TheGamesOwnFileIsSoundAndNamesItsLayers) {
    // The fixture's runtime read scenes/ProjectSettings.json.
    ASSERT_FALSE(LogHas(LogLevel::Error, "project settings"));
    const ProjectSettings& settings = runtime->settings();
    struct Case {
        int layer;
        const char* name;
    };
    // Each pair is checked in both directions, number to name and name to number, so a name
    // attached to the wrong layer shows up whichever lookup is at fault.
    for (Case c : {Case{0, "Default"},
                   {2, "Ignore Raycast"},
                   {4, "Water"},
                   {5, "UI"},
                   {8, "Player"},
                   {9, "TutorialGoal"},
                   {10, "Enemy"},
                   {11, "Vehicle"},
                   {12, "Item"}}) {
        EXPECT_EQ(settings.LayerName(c.layer), c.name);
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer);
    }
    EXPECT_TRUE(settings.HasTag("Water"));
    EXPECT_TRUE(settings.HasTag("MainCamera"));
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Mid", "Low", "High"}));
}

TEST_F(ProjectSettingsTest, ARunReadsLayersTagsMatrixAndQualityFromTheFile) {
    Restart(kSettings);
    // Taken after the restart, since the settings belong to the runtime that was just built.
    const ProjectSettings& settings = runtime->settings();
    EXPECT_EQ(LayerMask::LayerToName(31), "Top");
    EXPECT_FALSE(settings.LayersMeet(8, 8));
    // The file lists this pair as 9 then 31; asking in the opposite order shows that an ignored
    // pair holds both ways.
    EXPECT_FALSE(settings.LayersMeet(31, 9));
    EXPECT_TRUE(settings.LayersMeet(8, 9));
    // Layer 9 appears in one ignored pair only, so its mask has every bit set except 31. Pairs the
    // file leaves out, such as 8 and 9, do meet.
    EXPECT_EQ(settings.MeetMask(9), ~LayerMask::Of(31));

    // The default is a zero-based index, so 1 selects B, the second level.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    const QualityLevel& b = runtime->ClassState<QualityState>().current();
    EXPECT_EQ(b.name, "B");
    EXPECT_EQ(b.shadowDistance, 7.0f);
    EXPECT_EQ(b.shadowResolution, ShadowResolution::VeryHigh);
    EXPECT_EQ(b.shadows, ShadowQuality::Disable);
    EXPECT_EQ(b.antiAliasing, 8);
    EXPECT_EQ(b.renderScale, 0.5f);
    EXPECT_TRUE(b.postProcessing);

    // Scene files name layers and tags of the file.
    Load("S", R"({"objects": [{"name": "A", "layer": "Top", "tag": "Water"}]})");
    EXPECT_EQ(Object("A").layer(), 31);
    EXPECT_EQ(Object("A").tag(), "Water");
}

TEST_F(ProjectSettingsTest, ABrokenFileIsLoggedAndTheBuiltInSettingsHold) {
    Restart(R"({"layers": {"40": "Far"}})");
    EXPECT_TRUE(LogHas(LogLevel::Error, "layers.40"));
    // The game's own file calls layer 8 "Player"; an empty name here shows that the fallback is
    // the built-in settings and not that file.
    EXPECT_EQ(runtime->settings().LayerName(8), "");
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Mid", "Low", "High"}));
}

TEST_F(ProjectSettingsTest, MaskFieldsReadNumbersOrLayerLists) {
    Restart(kSettings);
    struct Case {
        const char* value;
        uint32_t mask;
        const char* problem;  // nullptr: accepted
    };
    // The limits are tried from both sides: 4294967295 is the largest 32-bit value and is
    // accepted, 4294967296 is one more and is refused. Inside a list the numbers are layers, not
    // bits, so 32 and -1 are refused there by index.
    const Case cases[] = {
        {"0", 0u, nullptr},
        {"4294967295", 0xFFFFFFFFu, nullptr},
        {"2147483648", 0x80000000u, nullptr},  // bit 31 as an unsigned number
        {R"({"layers": [9, "Water"]})", (1u << 9) | (1u << 4), nullptr},
        {R"({"layers": ["Top", 0]})", 0x80000001u, nullptr},
        {R"({"layers": []})", 0u, nullptr},
        {"-1", 0, "a layer mask is a number 0..4294967295"},
        {"4294967296", 0, "a layer mask is a number 0..4294967295"},
        {"1.5", 0, "a layer mask is a number 0..4294967295"},
        {R"({"layers": [32]})", 0, "mask.layers[0]: layer 32 is outside 0..31"},
        {R"({"layers": [-1]})", 0, "mask.layers[0]: layer -1 is outside 0..31"},
        {R"({"layers": ["Lava"]})", 0, "mask.layers[0]: no layer is named 'Lava'"},
        {R"({"layers": 9})", 0, "expected an array of layer numbers and names"},
        {R"({"bits": 9})", 0, "expected a layer mask"},
        {R"("Water")", 0, "expected a layer mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is pasted in as raw JSON, which is why the plain string case carries its own
        // quotes.
        library.AddScene("M", std::string(R"({"objects": [{"name": "A", "components": [
            {"type": "Test.Masked", "mask": )") +
                                  c.value + "}]}]}");
        auto problems = SceneLoader::Check(library, "M", false);
        if (c.problem) {
            // Fatal on purpose: the next line reads the first problem, which must exist. Exactly
            // one is expected, so a bad mask may not set off follow-up reports.
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_THAT(problems[0].ToString(), HasSubstr(c.problem));
            continue;
        }
        // The streamed text is evaluated only when the expectation fails, and then the list has a
        // first element.
        EXPECT_TRUE(problems.empty()) << problems[0].ToString();
    }
    // A read mask is the number in dumps.
    Load("N", R"({"objects": [{"name": "A", "components": [
        {"type": "Test.Masked", "mask": {"layers": ["Player", 9]}}]}]})");
    Masked& masked = *Object("A").GetComponent<Masked>();
    // Bit 8 is 256 and bit 9 is 512, together the 768 expected from the dump below.
    EXPECT_EQ(masked.mask, (1u << 8) | (1u << 9));
    EXPECT_EQ(masked.Type()->FindField("mask")->write(static_cast<const Component*>(&masked)),
              Json(768));
}

TEST_F(ProjectSettingsTest, LayerNumbersOutsideTheRangeAreErrorsInEveryBuild) {
    SceneObject& object = runtime->CreateObject("A");
    object.SetLayer(31);
    EXPECT_THROW(object.SetLayer(32), std::out_of_range);
    EXPECT_THROW(object.SetLayer(-1), std::out_of_range);
    // A refused layer number leaves the object on the layer it had before.
    EXPECT_EQ(object.layer(), 31);
    EXPECT_THROW(LayerMask::Of(32), std::out_of_range);
    // Contains answers false for a number out of range where Of throws, even for the mask with
    // everything set.
    EXPECT_FALSE(LayerMask::Contains(LayerMask::kEverything, 32));
    // The unknown name "Lava" adds no bit and raises no error, leaving 256 for Player plus 16 for
    // Water, 272. The names come from the game's own file, as this test does not restart the
    // runtime.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Lava", "Water"}), (1u << 8) | (1u << 4));
}
