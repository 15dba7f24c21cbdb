// Writing running objects back as scene data: a scene saved mid-run loads again without a problem
// and goes on as the run it was saved from; a template saved from an object keeps its own
// references and lets go of those that point outside it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Codecs.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Material.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneWriter.h"
#include "engine/scene/StateDump.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::HasSubstr;

namespace {

/// A component with a field of every kind that scene data holds, which changes every frame by
/// them alone (not by the clock).
class Tuned : public Component {
  public:
    enum class Mode { Slow, Fast };

    void Update() override {
        ticks += mode == Mode::Fast ? 2 : 1;
        transform().SetLocalPosition(transform().localPosition() + velocity * 0.1f);
        phase = curve.Evaluate(static_cast<float>(ticks % 10) * 0.1f);
        if (ticks % 5 == 0) onTick.Invoke();
    }
    void Bump() { ++bumps; }

    Ref<SceneObject> target;
    Ref<Tuned> partner;
    std::vector<Ref<SceneObject>> watched;
    Curve curve;
    Template spawn;
    AudioClip clip;
    Ref<Material> material;
    Mode mode = Mode::Slow;
    Color tint{1, 1, 1, 1};
    Vector3 velocity{0, 0, 0};
    Event<> onTick;
    int ticks = 0;
    int bumps = 0;
    float phase = 0.0f;

    static void Describe(TypeBuilder<Tuned>& t) {
        t.Name("Test.Tuned");
        t.Field("target", &Tuned::target);
        t.Field("partner", &Tuned::partner);
        t.Field("watched", &Tuned::watched);
        t.Field("curve", &Tuned::curve);
        t.Field("spawn", &Tuned::spawn);
        t.Field("clip", &Tuned::clip);
        t.Field("material", &Tuned::material);
        t.Field("mode", &Tuned::mode);
        t.Field("tint", &Tuned::tint);
        t.Field("velocity", &Tuned::velocity);
        t.Field("onTick", &Tuned::onTick);
        t.Field("ticks", &Tuned::ticks);
        t.Field("bumps", &Tuned::bumps);
        t.Field("phase", &Tuned::phase);
        t.ReadOnly<int>("doubled", [](const Tuned& x) { return x.ticks * 2; });
        t.Operation("Bump", &Tuned::Bump);
    }
};

const char* const kScene = R"({"name": "Tuned", "objects": [
    {"name": "Mover", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [10, 20, 30],
     "scale": [2, 2, 2],
     "components": [{"type": "Test.Tuned", "target": {"ref": "Mover/Arm"},
                     "partner": {"ref": "Other"}, "watched": [{"ref": "Other"}, null],
                     "curve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2},
                                        {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]},
                     "spawn": {"template": "Spark"}, "clip": {"clip": "shot", "length": 0.5},
                     "material": {"material": "Glow", "keywords": ["_EMISSION"]},
                     "mode": "Fast", "tint": [0.5, 0.25, 1, 0.75], "velocity": [0.3, 0, -0.1],
                     "onTick": [{"ref": "Other", "component": "Test.Tuned", "method": "Bump"}]},
                    {"type": "Test.Probe", "enabled": false, "number": 4}],
     "children": [{"name": "Arm", "active": false, "position": [0, 1, 0]}]},
    {"name": "Other", "components": [{"type": "Test.Tuned", "velocity": [0, 1, 0]}]}]})";

class SceneWriterTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        TypeRegistry::Global().Register<Tuned>();
        TypeRegistry::Global().RegisterEnum<Tuned::Mode>("Test.Tuned.Mode",
                                                         {{"Slow", 0}, {"Fast", 1}});
        library.AddTemplate("Spark", R"({"name": "Spark"})");
        runtime = std::make_unique<Runtime>(library);
    }
};

TEST_F(SceneWriterTest, ASavedSceneLoadsCleanAndGoesOnAsTheRunItCameFrom) {
    Load("Tuned", kScene);
    Frames(6);  // the onTick listener has run: its effect is state to keep
    // Tuned in play: what the scene file did not say is kept too.
    Object("Other").GetComponent<Tuned>()->mode = Tuned::Mode::Fast;
    Object("Mover").transform().SetLocalRotation(Euler(3.3f, 177.7f, -41.1f));
    // A rotation whose quaternion, normalised once more, moves in its last bits.
    Object("Other").transform().SetLocalRotation(Euler(50.0f, 30.0f, 0.0f));

    std::vector<std::string> notes;
    Json saved = SceneWriter::Scene(*runtime, "Saved", &notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_FALSE(saved["objects"][0]["components"][0].contains("doubled"));

    SceneLibrary savedLibrary = library;
    savedLibrary.AddScene("Saved", saved.dump());
    EXPECT_TRUE(SceneLoader::Check(savedLibrary, "Saved", false).empty());

    Runtime again(savedLibrary);
    again.SetFrameClock(std::make_unique<FixedFrameClock>());
    again.Frame();  // a first frame has no frame time: load into one that has
    again.LoadScene("Saved");
    for (int frame = 0; frame < 12; ++frame) {
        runtime->Frame();
        again.Frame();
        ASSERT_EQ(DumpObjects(again), DumpObjects(*runtime)) << "frame " << frame;
    }
    EXPECT_GT(Object("Other").GetComponent<Tuned>()->bumps, 1);
}

TEST_F(SceneWriterTest, ATemplateKeepsItsOwnReferencesAndLetsGoOfOthers) {
    Load("Tuned", kScene);
    std::vector<std::string> notes;
    Json saved = SceneWriter::Template(Object("Mover"), &notes);
    // Inside: written from the template's own name. Outside: none, and said so.
    const Json& fields = saved["components"][0];
    EXPECT_EQ(fields["target"], Json({{"ref", "Mover/Arm"}}));
    // A field left at its default (none, no listeners) is not written at all: read it as absent
    // (reading a missing key of a const value is undefined).
    EXPECT_TRUE(fields.value("partner", Json()).is_null());
    EXPECT_EQ(fields["watched"], Json::array({nullptr, nullptr}));
    EXPECT_TRUE(fields.value("onTick", Json::array()).empty());
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_THAT(notes[0], HasSubstr("'Other'"));

    // Placed under another parent, its clone's reference is to the clone's own arm.
    library.AddTemplate("SavedMover", saved.dump());
    runtime = std::make_unique<Runtime>(library);
    Load("Holder", R"({"objects": [{"name": "Holder", "children": [
                         {"template": "SavedMover", "name": "Copy"}]}]})");
    auto* copy = Object("Holder/Copy").GetComponent<Tuned>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->target.Get(), &Object("Holder/Copy/Arm"));
    EXPECT_EQ(copy->mode, Tuned::Mode::Fast);
}

TEST_F(SceneWriterTest, SavingIntoAnUnwritablePlaceFailsAndKeepsTheOldFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tarvex-writer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "kept.json";
    SceneWriter::Save(Json{{"name", "kept"}, {"objects", Json::array()}}, path);
    EXPECT_THROW(SceneWriter::Save(Json::object(), dir / "missing" / "x.json"), std::runtime_error);
    Load("Tuned", kScene);
    SceneWriter::Save(SceneWriter::Scene(*runtime, "kept"), path);
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.json.partial"));
    SceneLibrary fromDisk(dir);
    fromDisk.AddTemplate("Spark", R"({"name": "Spark"})");
    EXPECT_TRUE(SceneLoader::Check(fromDisk, "kept", false).empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
