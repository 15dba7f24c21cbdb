// Placement maths in the engine's conventions, events bound in scene data, and the registry's
// round trip of every field type through scene data and dumps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/StateDump.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing_support::Events;
using testing_support::Probe;

namespace {

// Compares each component with an absolute tolerance. Failures are reported at these lines and not
// at the caller's, so callers that loop add a SCOPED_TRACE to tell the cases apart.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// Forward is +z, as the roll and zero-forward rows show. The read-back after the table uses a yaw
// of 200 to pin that angles come back as 200 and not as the equivalent -160.
TEST(MathTest, RotationsFollowTheEngineConventions) {
    struct Case {
        const char* label;
        Quaternion rotation;
        Vector3 forward;
    };
    // The row with both angles fixes the order: pitch takes forward to -y and the yaw about y
    // leaves it there. Yaw first would give +x, which the pitch about x would leave alone. The
    // last two rows are the degenerate inputs, where forward and up give no usable sideways axis.
    const Case cases[] = {
        {"yaw 90 turns forward to +x", Euler(0, 90, 0), {1, 0, 0}},
        {"pitch 90 turns forward down", Euler(90, 0, 0), {0, -1, 0}},
        {"roll leaves forward", Euler(0, 0, 45), {0, 0, 1}},
        {"y after x: pitch then yaw", Euler(90, 90, 0), {0, -1, 0}},
        {"look along -x", LookRotation({-1, 0, 0}), {-1, 0, 0}},
        {"look straight up (parallel to up)", LookRotation({0, 1, 0}), {0, 1, 0}},
        {"zero forward gives identity", LookRotation({0, 0, 0}), {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectNear(c.rotation * Vec3::forward, c.forward);
    }
    // Euler angles read back what was set.
    ExpectNear(EulerAngles(Euler(30, 200, 10)), {30, 200, 10}, 1e-3f);
    // Look rotation keeps up as close to up as it can.
    ExpectNear(LookRotation({1, 0, 1}) * Vec3::up, {0, 1, 0});
}

class TransformTest : public testing_support::RuntimeTest {};

TEST_F(TransformTest, ParentingKeepsWorldPlacementOrLocal) {
    Transform& parent = runtime->CreateObject("Parent").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    Transform& kept = runtime->CreateObject("Kept").transform();
    kept.SetPosition({10, 0, 5});
    // With true the world placement stays and the local values are worked out anew from the
    // parent's.
    kept.SetParent(&parent, true);
    ExpectNear(kept.position(), {10, 0, 5});
    // The world offset from the parent is (0, 0, 5). Undoing the yaw of 90 turns +z into -x,
    // giving (-5, 0, 0), and dividing by the scale of 2 gives -2.5.
    ExpectNear(kept.localPosition(), {-2.5f, 0, 0});
    // World scale stays 1 under a parent scaled by 2, so the local scale has to become 0.5.
    ExpectNear(kept.lossyScale(), {1, 1, 1});

    Transform& local = runtime->CreateObject("Local").transform();
    local.SetLocalPosition({0, 0, 1});
    // With false the local values stay, and the object moves in the world to wherever the parent
    // puts them.
    local.SetParent(&parent, false);
    ExpectNear(local.position(), {12, 0, 0});  // 1 forward, scaled by 2, turned to +x
    EXPECT_EQ(local.gameObject().Path(), "Parent/Local");

    // Turning about the object's own axis versus the world's.
    Transform& spun = runtime->CreateObject("Spun").transform();
    spun.SetRotation(Euler(0, 0, 90));
    // In its own frame the turn takes forward to own +x, which the roll of 90 has pointed at world
    // +y.
    spun.Rotate(Vec3::up, 90, Space::Self);  // own up now points along world -x
    ExpectNear(spun.forward(), {0, 1, 0});
    // Sets the starting rotation again, so both spaces are tried from the same pose. The roll
    // leaves forward at +z, and the turn about the world's up then takes it to +x.
    spun.SetRotation(Euler(0, 0, 90));
    spun.Rotate(Vec3::up, 90, Space::World);
    ExpectNear(spun.forward(), {1, 0, 0});

    // Switching off a parent changes what its children report for the hierarchy but leaves their
    // own flag set.
    parent.gameObject().SetActive(false);
    EXPECT_FALSE(kept.gameObject().activeInHierarchy());
    EXPECT_TRUE(kept.gameObject().activeSelf());
}

class EventTest : public testing_support::RuntimeTest {};

namespace {
/// Raises an event with a string argument; one of its listeners fails.
struct Announcer : Component {
    Event<std::string> onSay;
    // The strings given here are the type and field names that the scene below and the dumps use,
    // so they must change together.
    static void Describe(TypeBuilder<Announcer>& t) {
        t.Name("Test.Announcer");
        t.Field("onSay", &Announcer::onSay);
    }
};
}  // namespace

TEST_F(EventTest, SceneListenersGetTheArgumentOrTheirConstantInOrder) {
    // Comes before Load because the scene refers to the component by its registered name.
    TypeRegistry::Global().Register<Announcer>();
    Load("E", R"({"objects": [
        {"name": "A", "components": [{"type": "Test.Announcer", "onSay": [
            {"ref": "B", "component": "Test.Probe", "method": "Say"},
            {"ref": "B", "component": "Test.Probe", "method": "Say", "arg": "constant"},
            {"ref": "Gone", "component": "Test.Probe", "method": "Ping"},
            {"ref": "B", "component": "Test.Probe", "method": "Ping"}]}]},
        {"name": "B", "components": [{"type": "Test.Probe"}]},
        {"name": "Gone", "components": [{"type": "Test.Probe"}]}]})");
    auto& announcer = *Object("A").GetComponent<Announcer>();
    // The returned id is what RemoveListener takes later. Listeners added from code run after
    // those from the scene.
    int fromCode =
        announcer.onSay.AddListener([](const std::string& s) { Events().push_back("code " + s); });
    // The frame that follows lets the destruction take effect, and Take then empties the record so
    // that only the events of the raise are compared.
    Destroy(&Object("Gone"));
    Frames(1);
    Take();
    announcer.onSay.Invoke("hello");
    // The first Say has no arg and gets "hello"; the second keeps its own constant. The listener
    // on the destroyed object logs an error, and those after it still run.
    EXPECT_THAT(Take(), ElementsAre("B.Say hello", "B.Say constant", "B.Ping", "code hello"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "the object at 'Gone' has been destroyed"));
    announcer.onSay.RemoveListener(fromCode);
    announcer.onSay.Invoke("again");
    // Say, Say with the constant, and Ping remain once the listener from code is gone.
    EXPECT_EQ(Take().size(), 3u);
    // The dump shows the listeners as written.
    Json dump = DumpObject(Object("A"));
    EXPECT_EQ(dump["components"][0]["fields"]["onSay"][1]["arg"], "constant");
}

// Each raise calls the listeners there were when it was raised, also when a listener adds or
// removes listeners or raises the same event again.
TEST_F(EventTest, ARaiseCallsTheListenersOfItsMomentEvenWhenTheyChangeOrRaiseAgain) {
    Event<int> counted;
    std::vector<std::string> calls;
    // Both ids are declared ahead of the first listener because it captures them by reference;
    // second gets its value only after that lambda exists.
    int late = 0;
    int second = 0;
    counted.AddListener([&](int n) {
        calls.push_back("first " + std::to_string(n));
        // Without this guard the nested raise would enter the same branch and raise again without
        // end.
        if (n == 1) {
            counted.RemoveListener(second);
            late =
                counted.AddListener([&](int m) { calls.push_back("late " + std::to_string(m)); });
            counted.Invoke(2);
        }
    });
    second = counted.AddListener([&](int n) { calls.push_back("second " + std::to_string(n)); });
    counted.Invoke(1);
    // Raise 1 holds first and second. During it first removes second, adds late and raises 2,
    // which reaches first and late. Raise 1 then goes on to second, although it has been removed,
    // and never reaches late.
    EXPECT_THAT(calls, ElementsAre("first 1", "first 2", "late 2", "second 1"));
    calls.clear();
    // A value other than 1 changes nothing, so this raise shows the list as the earlier changes
    // left it.
    counted.Invoke(3);
    EXPECT_THAT(calls, ElementsAre("first 3", "late 3"));
    counted.RemoveListener(late);
}

namespace {
// The gap between 0 and 3 keeps an enumerator's value distinct from its position, so mixing up the
// two would show.
enum class Mood { Calm = 0, Angry = 3 };

// Described through a RecordBuilder and given no type name, since it appears only inside a
// component's fields, alone or in a list.
struct Nested {
    float a = 0;
    std::vector<int> list;
    static void Describe(RecordBuilder<Nested>& r) {
        r.Field("a", &Nested::a);
        r.Field("list", &Nested::list);
    }
};

/// One field of every kind that scene data can give.
struct EveryField : Component {
    bool flag = false;
    int whole = 0;
    float number = 0;
    std::string text;
    Vector3 point{0.0f};
    // The constructor takes w first, so this is the identity rotation.
    Quaternion turn{1, 0, 0, 0};
    Color tint{0, 0, 0, 1};
    Mood mood = Mood::Calm;
    Nested record;
    std::vector<Nested> records;
    std::vector<Ref<Probe>> probes;
    Ref<SceneObject> object;
    Curve curve;
    Event<> changed;
    // Each member above has its line here. A new kind of field also needs a value in the scene of
    // the round-trip test and a place in its comparisons.
    static void Describe(TypeBuilder<EveryField>& t) {
        t.Name("Test.EveryField");
        t.Field("flag", &EveryField::flag);
        t.Field("whole", &EveryField::whole);
        t.Field("number", &EveryField::number);
        t.Field("text", &EveryField::text);
        t.Field("point", &EveryField::point);
        t.Field("turn", &EveryField::turn);
        t.Field("tint", &EveryField::tint);
        t.Field("mood", &EveryField::mood);
        t.Field("record", &EveryField::record);
        t.Field("records", &EveryField::records);
        t.Field("probes", &EveryField::probes);
        t.Field("object", &EveryField::object);
        t.Field("curve", &EveryField::curve);
        t.Field("changed", &EveryField::changed);
    }
};
}  // namespace

TEST_F(EventTest, EveryFieldTypeRoundTripsThroughSceneDataAndDumps) {
    TypeRegistry::Global().RegisterEnum<Mood>("Test.Mood", {{"Calm", 0}, {"Angry", 3}});
    TypeRegistry::Global().Register<EveryField>();
    Load("R", R"({"objects": [
        {"name": "P", "components": [{"type": "Test.Probe"}], "children": [{"name": "Q", "components": [{"type": "Test.Probe"}]}]},
        {"name": "F", "components": [{"type": "Test.EveryField", "flag": true, "whole": -4,
            "number": 2.5, "text": "hé", "point": [1, 2, 3], "turn": [0, 90, 0], "tint": "#ff000080",
            "mood": "Angry", "record": {"a": 1.5, "list": [1, 2]}, "records": [{"a": 3}, {}],
            "probes": [{"ref": "P"}, {"ref": "P/Q"}, null], "object": {"ref": "P/Q"},
            "curve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
                               {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]},
            "changed": [{"ref": "P", "component": "Test.Probe", "method": "Ping"}]}]}]})");
    auto& f = *Object("F").GetComponent<EveryField>();
    EXPECT_TRUE(f.flag);
    EXPECT_EQ(f.whole, -4);
    EXPECT_EQ(f.mood, Mood::Angry);
    // The last two hex digits of the colour are alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(f.tint.a, 128 / 255.0f, 1e-6f);
    ASSERT_EQ(f.probes.size(), 3u);
    EXPECT_EQ(f.probes[1]->name(), "Q");
    // A null in the list keeps its place as an empty reference, so the size stays 3.
    EXPECT_FALSE(f.probes[2]);
    // With both tangents 0 the segment is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625,
    // where a straight line would give 0.25.
    EXPECT_FLOAT_EQ(f.curve.Evaluate(0.25f), 0.15625f);
    Json fields = DumpObject(Object("F"))["components"][0]["fields"];
    EXPECT_EQ(fields["mood"], "Angry");
    EXPECT_EQ(fields["record"], Json::parse(R"({"a": 1.5, "list": [1, 2]})"));
    // Dumps write a reference as the bare path of its object, unlike the {"ref": ...} form that
    // scenes use.
    EXPECT_EQ(fields["probes"], Json::parse(R"(["P", "P/Q", null])"));
    EXPECT_EQ(fields["object"], "P/Q");
    // The scene gave three Euler angles, while the dump holds a quaternion with x first: index 1
    // is y, the sine of half of 90 degrees.
    EXPECT_NEAR(fields["turn"][1].get<double>(), 0.70710677, 1e-6);
    // What the dump wrote reads back as the same values.
    runtime->scenes().AddScene(
        "Again",
        Json{{"objects",
              Json::array(
                  {Json{{"name", "P"},
                        {"components", Json::array({Json{{"type", "Test.Probe"}}})},
                        {"children",
                         Json::array(
                             {Json{{"name", "Q"},
                                   {"components", Json::array({Json{{"type", "Test.Probe"}}})}}})}},
                   Json{{"name", "F"}, {"components", Json::array({[&] {
                                            // The component is rebuilt from its type name plus the
                                            // dumped fields.
                                            Json c = Json{{"type", "Test.EveryField"}};
                                            for (auto it = fields.begin(); it != fields.end();
                                                 ++it) {
                                                // The dumped probes and object are bare paths, not
                                                // in the form this scene uses for references, so
                                                // these keys and the event stay out and the
                                                // comparison below covers the others.
                                                if (it.key() == "probes" || it.key() == "object" ||
                                                    it.key() == "changed")
                                                    continue;
                                                c[it.key()] = it.value();
                                            }
                                            return c;
                                        }()})}}})}}
            .dump());
    runtime->LoadScene("Again");
    // F is looked up again after this frame, so the second dump comes from the scene made of the
    // first one's values; fields is a separate Json and still holds the first dump.
    Frames(1);
    Json again = DumpObject(Object("F"))["components"][0]["fields"];
    // These have to match exactly; only turn, compared below, gets a tolerance.
    for (const char* key : {"flag", "whole", "number", "text", "point", "tint", "mood", "record",
                            "records", "curve"}) {
        EXPECT_EQ(again[key], fields[key]) << key;
    }
    for (int i = 0; i < 4; ++i) {  // a quaternion read back is normalised again
        EXPECT_NEAR(again["turn"][i].get<double>(), fields["turn"][i].get<double>(), 1e-6);
    }
}
