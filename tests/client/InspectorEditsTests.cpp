// The inspector's edits of curves and event listeners, without a window: what its controls make
// is what a scripted `set` step sets, and listeners are held back until each names what it calls.

#include <gtest/gtest.h>

#include "client/Inspector.h"
#include "engine/core/Codecs.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "tests/engine/Recorder.h"

using engine::Json;

namespace {

// Meter's range of 0 to 10 leaves room for the 4.5 that a listener sets below, and Press starts
// with no listeners, so its onClick holds just what a test gives it.
const char* const kScene = R"({"name": "Edits", "objects": [
    {"name": "Meter", "components": [{"type": "Slider", "minValue": 0, "maxValue": 10}]},
    {"name": "Press", "components": [{"type": "Button"}]}]})";

// Edits travel the same way as scripted steps: Set queues a `set` step in `steps`, and the hook
// installed by SetUp applies it when the next frame runs. The scene must be loaded before that, as
// the steps find their objects by path.
class InspectorEditsTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Load("Edits", kScene);
        runtime->SetBeforeInput([this] { steps.Apply(*runtime, nullptr); });
    }
    /// Sets a field as the inspector does: a `set` step applied in the next frame.
    void Set(const std::string& path, const std::string& component, const std::string& field,
             const Json& value) {
        // The step is due in the very next frame and Frames(1) runs that frame, so the field has
        // its new value when Set returns.
        steps.Add({{"set", path},
                   {"component", component},
                   {"field", field},
                   {"value", value},
                   {"frame", runtime->frameCount() + 1}});
        Frames(1);
    }
    const engine::OperationInfo& Operation(const char* type, const char* name) {
        // Both lookups are dereferenced at once, so the type must be registered and have an
        // operation of that name.
        return *engine::TypeRegistry::Global().Find(type)->FindOperation(name);
    }
    engine::ScriptedInput steps = engine::ScriptedInput::Live("the inspector");
};

// Each row is time, value, in tangent, out tangent: {1, 3, 1, 1} is a key at one second with value
// 3 and both tangents 1.
Json Keys(std::initializer_list<std::array<double, 4>> keys) {
    Json out = Json::array();
    for (const auto& k : keys)
        out.push_back({{"time", k[0]}, {"value", k[1]}, {"inTangent", k[2]}, {"outTangent", k[3]}});
    return {{"keys", out}};
}

TEST(InspectorCurveEditsTest, KeysAddedAndRemovedReadBackAsACurve) {
    const Json two = Keys({{0, 0, 1, 1}, {1, 3, 1, 1}});
    struct Case {
        const char* what;
        Json edited, expected;
    };
    const Case cases[] = {
        {"a key a second past the last, at its value, flat", client::CurveWithKey(two),
         Keys({{0, 0, 1, 1}, {1, 3, 1, 1}, {2, 3, 0, 0}})},
        {"the first key of an empty curve", client::CurveWithKey(Keys({})), Keys({{0, 0, 0, 0}})},
        {"a curve with none yet", client::CurveWithKey(nullptr), Keys({{0, 0, 0, 0}})},
        {"the first key removed", client::CurveWithoutKey(two, 0), Keys({{1, 3, 1, 1}})},
        {"a key that is not there", client::CurveWithoutKey(two, 2), two},
    };
    // Comparing the JSON is not enough: the result must also be accepted by the codec that reads
    // curves from scene data, or the edit could not be applied. Removing key 2 of a curve with
    // keys 0 and 1 leaves it unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(c.edited, c.expected) << c.what;
        engine::Curve curve;
        engine::DetachedReadContext context;
        EXPECT_NO_THROW(engine::Codec<engine::Curve>::Read(curve, c.edited, context)) << c.what;
    }
}

TEST_F(InspectorEditsTest, AListenerIsHeldBackUntilItNamesAnObjectAComponentAndAnOperation) {
    const Json complete = {{"ref", "Meter"}, {"component", "Slider"}, {"method", "SetValue"}};
    // Changes one key of a complete listener, so that the problem reported can come from that key
    // alone.
    auto with = [&](const char* key, const char* value) {
        Json l = complete;
        l[key] = value;
        return l;
    };
    struct Case {
        Json listeners;
        std::string problem;
    };
    // Listeners are counted from 1, and the first gap is the one reported, in the order object,
    // component, method: the listener with all three blank is asked for its object. Click is an
    // operation of Button, so on a Slider it counts as missing.
    const Case cases[] = {
        {Json::array({complete}), ""},
        {Json::array(), ""},
        {Json::array({with("ref", "")}), "listener 1: pick its object"},
        {Json::array({with("ref", "Gone")}), "listener 1: no object at 'Gone'"},
        {Json::array({with("component", "")}), "listener 1: pick its component"},
        {Json::array({with("component", "Button")}), "listener 1: 'Meter' has no Button"},
        {Json::array({with("method", "")}), "listener 1: pick its method"},
        {Json::array({with("method", "Click")}), "listener 1: Slider has no Click"},
        {Json::array({complete, Json{{"ref", ""}, {"component", ""}, {"method", ""}}}),
         "listener 2: pick its object"},
        // Those of an event inside a record, among its other fields.
        {Json{{"count", 3}, {"Events", {{"OnStart", Json::array({with("ref", "")})}}}},
         "listener 1: pick its object"},
        {Json{{"count", 3}, {"Events", {{"OnStart", Json::array({complete})}}}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client::ListenersIncomplete(c.listeners, *runtime), c.problem) << c.listeners;
}

TEST_F(InspectorEditsTest, AListenerMadeInTheEditorIsSetAndCallsWithItsArgument) {
    // A new listener, then its method chosen: it gets a constant of the parameter's type.
    Json listener = {{"ref", "Meter"}, {"component", "Slider"}, {"method", ""}};
    listener = client::ListenerCalling(listener, Operation("Slider", "SetValue"));
    // SetValue takes a number, so choosing it supplies 0.0 before anything is typed.
    ASSERT_EQ(listener["arg"], 0.0);
    listener["arg"] = 4.5;
    Json listeners = Json::array({listener});
    ASSERT_EQ(client::ListenersIncomplete(listeners, *runtime), "");
    Set("Press", "Button", "onClick", listeners);
    // No frame runs between the click and the check, so the listener must have been called within
    // Click itself.
    Object("Press").GetComponent<engine::Button>()->Click();
    EXPECT_EQ(Object("Meter").GetComponent<engine::Slider>()->value(), 4.5f);

    // Another method without a parameter drops the argument (a listener with one would not read).
    Json noArgument = client::ListenerCalling(listener, Operation("Button", "Click"));
    // The listener passed in still carries 4.5, which must not survive the change of method.
    EXPECT_FALSE(noArgument.contains("arg"));
    EXPECT_EQ(noArgument["method"], "Click");
}

}  // namespace
