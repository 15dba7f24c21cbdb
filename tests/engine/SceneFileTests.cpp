// Scene files and templates: what a broken file reports, template clones with their own internal
// references, and a scene load that keeps a survivor.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/scene/SceneLoader.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::Probe;

// Feeds scene and template JSON held in memory to the loader, then looks either at the problems it
// reports or at the objects that result. Broken files go mostly through SceneLoader::Check, which
// takes a library and returns problems whose text carries the file and the place in it. Loads into
// a running scene go through the runtime, where LoadScene only asks for the scene and the next
// frame carries it out, so a test runs a frame before it looks at the result.
class SceneFileTest : public testing_support::RuntimeTest {};

// Checks one broken file per row, looking only at the first problem. The syntax error is placed by
// line and column, the other rows by a path into the JSON. In the first row the stray brace
// follows two spaces, the nine characters of "objects" with its quotes, a colon, a space and a
// bracket on the second line, which makes it character 15 and the place 2:15.
TEST_F(SceneFileTest, BrokenFilesNameFileAndPlace) {
    struct Case {
        const char* label;
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"syntax", "{\"name\": \"X\",\n  \"objects\": [}", "<memory>/X.json:2:15: syntax error"},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "objects[0].components[0].type: unknown type 'Nope'"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe", "Bogus": 1}]}]})",
         "objects[0].components[0].Bogus: Test.Probe has no field 'Bogus'"},
        {"wrong value",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe", "number": "x"}]}]})",
         "objects[0].components[0].number: expected an integer, found the string \"x\""},
        {"missing reference path",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe", "other": {"ref": "Missing"}}]}]})",
         "objects[0].components[0].other.ref: no object at path 'Missing'"},
        {"unknown listener method",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe",
             "onPing": [{"ref": "A", "component": "Test.Probe", "method": "Nope"}]}]}]})",
         "objects[0].components[0].onPing[0].method: Test.Probe has no operation 'Nope'"},
        {"listener needing an argument",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe",
             "onPing": [{"ref": "A", "component": "Test.Probe", "method": "Say"}]}]}]})",
         "onPing[0].method: Test.Probe.Say needs an argument that this event does not pass"},
        {"layer", R"({"objects": [{"name": "A", "layer": 40}]})",
         "objects[0].layer: layer 40 is outside 0..31"},
        {"layer by an unknown name", R"({"objects": [{"name": "A", "layer": "Lava"}]})",
         "objects[0].layer: no layer is named 'Lava' in the project settings"},
        {"tag that the project lacks", R"({"objects": [{"name": "A", "tag": "Lava"}]})",
         "objects[0].tag: tag 'Lava' is not one of the project's tags"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "objects[0].colour: unknown object key 'colour'"},
        {"no name", R"({"objects": [{"children": []}]})",
         "objects[0].name: an object needs a \"name\" string"},
        {"unknown template", R"({"objects": [{"template": "Nope"}]})",
         "objects[0].template: template 'Nope' cannot be loaded"},
        {"template instance named by a number", R"({"objects": [{"template": "One", "name": 7}]})",
         "objects[0].name: expected the instance's name as a string"},
    };
    // The last row needs a template that exists: with an unknown one the problem would be the
    // template, as in the row before it, and not the numeric name.
    library.AddTemplate("One", R"({"name": "One"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        library.AddScene("X", c.json);
        auto problems = SceneLoader::Check(library, "X", false);
        // Ends the whole test and not just this row, because front() on an empty vector is
        // undefined. The trace label tells which row it was.
        ASSERT_FALSE(problems.empty());
        EXPECT_THAT(problems.front().ToString(), HasSubstr(c.message));
        EXPECT_THAT(problems.front().ToString(), HasSubstr("<memory>/X.json"));
    }
}

TEST_F(SceneFileTest, EveryProblemIsReportedAndNothingIsLeftBehind) {
    runtime->scenes().AddScene("Bad", R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "Test.Probe", "number": true}]},
        {"name": "B", "layer": -1}]})");
    // One for the type 'Nope', one for true in an integer field and one for layer -1: the check
    // carries on after a problem, both within an object and on to the next.
    EXPECT_EQ(SceneLoader::Check(runtime->scenes(), "Bad", false).size(), 3u);
    // A good scene has to be running first, so that the failed load has something to leave in
    // place.
    Load("Good", R"({"objects": [{"name": "Stays", "components": [{"type": "Test.Probe"}]}]})");
    runtime->LoadScene("Bad");
    Frames(1);
    EXPECT_TRUE(LogHas(LogLevel::Error, "Scene 'Bad' couldn't be loaded"));
    EXPECT_EQ(runtime->sceneName(), "Good");
    // A and B have valid names, so a load that created objects before it met the problems would
    // show up here as a count above one. The assertion also guards the index below.
    ASSERT_EQ(runtime->AllObjects().size(), 1u);
    EXPECT_EQ(runtime->AllObjects()[0]->name(), "Stays");
}

TEST_F(SceneFileTest, TemplateClonesPointAtTheirOwnParts) {
    // The reference is written from the template's own root name, Pair, though a clone may be
    // called something else.
    runtime->scenes().AddTemplate("Pair", R"({"name": "Pair",
        "components": [{"type": "Test.Probe", "other": {"ref": "Pair/Child"}, "number": 7}],
        "children": [{"name": "Child", "position": [0, 1, 0]}]})");
    // The third clone comes from a scene file and renames its root to Placed. A search of the
    // scene for Pair/Child would not lead to its child, so the reference has to be resolved within
    // the clone.
    Load("Empty",
         R"({"objects": [{"template": "Pair", "name": "Placed", "position": [5, 0, 0]}]})");
    Template pair{"Pair", runtime->scenes().Template("Pair")};
    SceneObject& first = runtime->Instantiate(pair, {10, 0, 0}, Euler(0, 90, 0));
    SceneObject& second = runtime->Instantiate(pair, {-10, 0, 0}, kIdentity);
    SceneObject& placed = Object("Placed");
    for (SceneObject* clone : {&first, &second, &placed}) {
        auto* probe = clone->GetComponent<Probe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->number, 7);
        ASSERT_TRUE(probe->other);
        // Going up from the referenced child must lead back to this very clone. If the clones
        // shared one child, the check could hold for one of the three at most.
        EXPECT_EQ(&probe->other->transform().parent()->gameObject(), clone);
    }
    // The child sits at (0, 1, 0) under a root at (10, 0, 0). The quarter turn is about the y
    // axis, on which the child lies, so it doesn't move it, and the world position is (10, 1, 0).
    Vector3 childOfFirst = first.transform().GetChild(0).position();
    EXPECT_NEAR(childOfFirst.x, 10.0f, 1e-5f);
    EXPECT_NEAR(childOfFirst.y, 1.0f, 1e-5f);
    EXPECT_NEAR(placed.transform().position().x, 5.0f, 1e-5f);
}

TEST_F(SceneFileTest, SceneLoadKeepsSurvivorAndItsRoutines) {
    struct Ticker : Component {
        int ticks = 0;
        Routine Tick() {
            while (true) {
                ++ticks;
                // Gives control back once per frame. Without it the loop would never return to the
                // runtime.
                co_await NextFrame();
            }
        }
    };
    Load("One", R"({"objects": [
        {"name": "Keep", "components": [{"type": "Test.Probe"}]},
        {"name": "Gone", "components": [{"type": "Test.Probe"}]}]})");
    SceneObject& keep = Object("Keep");
    // Must come before the load is carried out, or Keep would go with the old scene and the
    // reference held above would dangle.
    DontDestroyOnLoad(keep);
    auto& ticker = keep.AddComponent<Ticker>();
    ticker.StartRoutine(ticker.Tick());
    // Keep is not an object of this file, so the path can only be resolved against the survivor
    // already in the runtime.
    runtime->scenes().AddScene("Two", R"({"name": "Two", "objects": [
        {"name": "New", "components": [{"type": "Test.Probe", "other": {"ref": "Keep"}}]}]})");
    runtime->LoadScene("Two");
    // Throws away what was recorded while the first scene started, so that the list below holds
    // the events of the loading frame alone.
    Take();
    EXPECT_EQ(runtime->sceneName(), "One");  // the rest of this frame runs with the old scene
    Frames(1);
    // The old scene is taken down before the new one wakes, and both happen ahead of the frame's
    // updates. Keep has no OnDisable, Awake or Start here, since a survivor is carried over and
    // not restarted, and it updates before the newcomer.
    EXPECT_THAT(Take(), ElementsAre("Gone.OnDisable", "Gone.OnDestroy", "New.Awake", "New.OnEnable",
                                    "New.Start", "Keep.Update", "New.Update", "Keep.LateUpdate",
                                    "New.LateUpdate"));
    EXPECT_EQ(runtime->sceneName(), "Two");
    EXPECT_EQ(Object("New").GetComponent<Probe>()->other.Get(), &keep);
    // One tick from starting the routine and one from the single frame since. A count of 1 would
    // mean that the load had stopped it.
    EXPECT_EQ(ticker.ticks, 2);
}

namespace {
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}
/// An object nested `levels` generations deep through "children", ending in `innermost`.
std::string NestedObjects(int levels, const std::string& innermost) {
    // Each level opens an object and an array, and each "]}" closes such a pair, so the text stays
    // balanced at any depth. With an empty innermost text the deepest "children" is an empty
    // array.
    return Repeat(R"({"name": "N", "children": [)", levels) + innermost + Repeat("]}", levels);
}
}  // namespace

TEST_F(SceneFileTest, HostileFilesAreRefusedWithTheirPlace) {
    struct Case {
        const char* label;
        std::string json;
        std::vector<std::string> expected;  // each a part of the first problem's text
    };
    // The numbers lie just past a limit or would wrap: 18446744073709551614 cut to 32 bits is -2,
    // and -2147483649 is one below the smallest int. The deep rows pass 128 levels by far, as
    // 20000 generations make two levels each. The 1e400 row expects column 23, which counts the
    // spaces that indent its second line, so indenting that raw string differently changes the
    // result.
    const Case cases[] = {
        {"deep children",
         R"({"objects": [)" + NestedObjects(20000, "") + "]}",
         {"<memory>/X.json:1:", ": objects[0].children[0].children[0]",
          "arrays and objects nest deeper than 128 levels"}},
        {"deep arrays, then a key",
         R"({"objects": [], "x": )" + Repeat("[", 100000) + Repeat("]", 100000) + R"(, "y": 1})",
         {"<memory>/X.json:1:", ": x[0][0][0]", "nest deeper than 128 levels"}},
        {"number beyond a double",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe",
            "number": 1e400}]}]})",
         {"<memory>/X.json:2:23: objects[0].components[0].number",
          "the number 1e400 is out of range"}},
        {"integer beyond int",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe",
            "number": 18446744073709551614}]}]})",
         {"objects[0].components[0].number",
          "18446744073709551614 is outside the range of an integer field"}},
        {"negative integer beyond int",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe",
            "number": -2147483649}]}]})",
         {"objects[0].components[0].number", "-2147483649 is outside the range"}},
        {"layer that would wrap",
         R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})",
         {"objects[0].layer", "outside the range of an integer field"}},
        {"float beyond float",
         R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
         {"objects[0].position[1]", "1e+39 is beyond the range of a float"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        library.AddScene("X", c.json);
        // Declared outside the try block because a refusal arrives in one of two ways, as a
        // returned list or inside a LoadError, and the checks below serve both.
        std::vector<LoadProblem> problems;
        try {
            problems = SceneLoader::Check(library, "X", false);
        } catch (const LoadError& error) {
            problems = error.problems();  // refused as the file is read
        }
        ASSERT_FALSE(problems.empty());
        for (const auto& part : c.expected)
            EXPECT_THAT(problems.front().ToString(), HasSubstr(part));
    }
    // In range, the same fields load.
    library.AddScene("X", R"({"objects": [{"name": "A", "layer": 31, "position": [0, 3e38, 0],
        "components": [{"type": "Test.Probe", "number": -2147483648}]}]})");
    // The values sit at or near the edge: 31 is the highest layer, 3e38 is under the largest float
    // of about 3.4e38, and -2147483648 is the smallest int.
    EXPECT_THAT(SceneLoader::Check(library, "X", false), testing::IsEmpty());
}

TEST_F(SceneFileTest, TemplatesThatMultiplyOrNestWithoutEndFailToLoad) {
    // A scene of 16 instances of a template, each of 16 of the next, five deep: 1.1 million
    // objects from a few hundred bytes.
    auto sixteen = [](int level) {
        std::string list;
        for (int i = 0; i < 16; ++i)
            list += fmt::format("{}{{\"template\": \"T{}\"}}", i ? ", " : "", level);
        return list;
    };
    // T1 holds 16 of T2 and so on down to T5, whose children are empty. The scene would make 16 +
    // 256 + 4096 + 65536 + 1048576 = 1118480 objects. T1 is added before the T2 it names, so a
    // template may refer to one that comes later.
    for (int level = 1; level <= 5; ++level) {
        library.AddTemplate(fmt::format("T{}", level),
                            fmt::format(R"({{"name": "T{}", "children": [{}]}})", level,
                                        level < 5 ? sixteen(level + 1) : ""));
    }
    library.AddScene("Many", fmt::format(R"({{"objects": [{}]}})", sixteen(1)));
    auto problems = SceneLoader::Check(library, "Many", false);
    // Exactly one problem, not one for each object past the limit.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0].ToString(), HasSubstr("makes more than 100000 objects"));

    // Three templates, each 40 generations deep, that end in the next: 120 generations.
    for (int level = 1; level <= 3; ++level) {
        // Each text holds 40 generations, about 80 levels of JSON, and so stays under the 128
        // levels allowed in one file. The limit of 100 generations is passed only when the
        // templates are followed into one another: 80 after D2, and over 100 within D3.
        library.AddTemplate(
            fmt::format("D{}", level),
            NestedObjects(40, level < 3 ? fmt::format(R"({{"template": "D{}"}})", level + 1) : ""));
    }
    library.AddScene("Deep", R"({"objects": [{"template": "D1"}]})");
    problems = SceneLoader::Check(library, "Deep", false);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0].ToString(), HasSubstr("objects nest deeper than 100 generations"));

    // Nothing was left behind in a runtime that tried.
    runtime->LoadScene("Many");
    Frames(1);
    EXPECT_TRUE(runtime->AllObjects().empty());
}
