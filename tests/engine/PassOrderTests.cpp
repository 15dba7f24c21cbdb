// The order of the per-frame, after-per-frame and physics-step passes: types in the order their
// first component was created since the last scene load, each type's components in creation
// order; and what a handler that creates, destroys, disables or enables components in the middle
// of a pass does to that pass.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing_support::Events;
using testing_support::Probe;

namespace {

/// Records its per-frame handlers as "<object>.<handler>"; its next per-frame handler runs `once`
/// first, if set.
class Lark : public Component {
  public:
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override {
        if (once) std::exchange(once, nullptr)();
        Record("Update");
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void Record(const std::string& what) { Events().push_back(name() + "." + what); }
    std::function<void()> once;

    static void Describe(TypeBuilder<Lark>& t) { t.Name("Test.Lark"); }
};

/// Throws from its per-frame handler after recording it.
class Thrower : public Component {
  public:
    void Update() override {
        Events().push_back(name() + ".Update");
        throw std::runtime_error("broken on purpose");
    }
    static void Describe(TypeBuilder<Thrower>& t) { t.Name("Test.Thrower"); }
};

/// Overrides its per-frame handler in a private section, where its registration cannot name it.
class Hidden : public Component {
    void Update() override { Events().push_back(name() + ".Update"); }

  public:
    static void Describe(TypeBuilder<Hidden>& t) { t.Name("Test.Hidden"); }
};

/// Only a start handler: joins no pass.
class Quiet : public Component {
  public:
    void Start() override { Events().push_back(name() + ".Start"); }
    static void Describe(TypeBuilder<Quiet>& t) { t.Name("Test.Quiet"); }
};

const char* kMixed = R"({"name": "Mixed", "objects": [
    {"name": "P1", "components": [{"type": "Test.Probe"}]},
    {"name": "L1", "components": [{"type": "Test.Lark"}]},
    {"name": "P2", "components": [{"type": "Test.Probe"}]},
    {"name": "L2", "components": [{"type": "Test.Lark"}]}]})";

std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& handler) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        if (e.ends_with("." + handler)) out.push_back(e);
    }
    return out;
}

}  // namespace

class PassOrderTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto& registry = TypeRegistry::Global();
        registry.Register<Lark>();
        registry.Register<Thrower>();
        registry.Register<Hidden>();
        registry.Register<Quiet>();
    }
};

TEST_F(PassOrderTest, TypesRunInTheOrderOfTheirFirstComponent) {
    SetFrameTime(0.02);
    Load("Mixed", kMixed);
    Take();
    // A type first seen later ranks after those seen before it, though its component was made
    // before some of theirs.
    runtime->CreateObject("H1").AddComponent<Hidden>();
    runtime->CreateObject("L3").AddComponent<Lark>();
    Frames(1);
    auto events = Take();
    for (const std::string handler : {"FixedUpdate", "LateUpdate"}) {
        EXPECT_THAT(Only(events, handler),
                    ElementsAre("P1." + handler, "P2." + handler, "L1." + handler, "L2." + handler,
                                "L3." + handler))
            << handler;
    }
    EXPECT_THAT(Only(events, "Update"), ElementsAre("P1.Update", "P2.Update", "L1.Update",
                                                    "L2.Update", "L3.Update", "H1.Update"));
}

TEST_F(PassOrderTest, SceneLoadRanksTypesAfreshSurvivorsFirst) {
    Load("Mixed", kMixed);
    // A kept Lark survives the load; the Probes do not, so in the next scene Lark ranks first
    // and Probe after it, though the new scene's first object is a Probe.
    auto& kept = runtime->CreateObject("K");
    kept.AddComponent<Lark>();
    runtime->KeepOnLoad(kept);
    Frames(1);
    runtime->scenes().AddScene("Next", R"({"name": "Next", "objects": [
        {"name": "P3", "components": [{"type": "Test.Probe"}]},
        {"name": "L4", "components": [{"type": "Test.Lark"}]}]})");
    runtime->LoadScene("Next");
    Frames(1);
    Take();
    Frames(1);
    EXPECT_THAT(Only(Take(), "Update"), ElementsAre("K.Update", "L4.Update", "P3.Update"));
}

TEST_F(PassOrderTest, ChangesMadeDuringAPass) {
    Load("Mixed", kMixed);
    auto& l1 = *Object("L1").GetComponent<Lark>();
    auto& l2 = *Object("L2").GetComponent<Lark>();
    auto& p2 = *Object("P2").GetComponent<Probe>();
    Frames(1);
    // During the Probes' turn nothing has changed yet; L1, first of the Larks, then creates a
    // Lark and a Probe (they wait for the next pass), disables L2 (not called after that) and
    // enables P2, whose turn is over.
    p2.SetEnabled(false);
    l1.once = [&] {
        runtime->CreateObject("L5").AddComponent<Lark>();
        runtime->CreateObject("P5").AddComponent<Probe>();
        l2.SetEnabled(false);
        p2.SetEnabled(true);
    };
    Take();
    Frames(1);
    EXPECT_THAT(Only(Take(), "Update"), ElementsAre("P1.Update", "L1.Update"));
    Frames(1);
    EXPECT_THAT(Only(Take(), "Update"),
                ElementsAre("P1.Update", "P2.Update", "P5.Update", "L1.Update", "L5.Update"));

    // Passed to destroy during the pass: it runs its frame out and goes at the frame's end.
    // Enabled during the pass before its turn: called in that pass.
    l1.once = [&] {
        runtime->Destroy(runtime->FindObject("L5"));
        l2.SetEnabled(true);
    };
    Frames(1);
    EXPECT_THAT(Only(Take(), "Update"), ElementsAre("P1.Update", "P2.Update", "P5.Update",
                                                    "L1.Update", "L2.Update", "L5.Update"));
    Frames(1);
    EXPECT_THAT(Only(Take(), "Update"),
                ElementsAre("P1.Update", "P2.Update", "P5.Update", "L1.Update", "L2.Update"));
}

TEST_F(PassOrderTest, FailureIsLoggedPerComponentAndThePassGoesOn) {
    runtime->CreateObject("T1").AddComponent<Thrower>();
    runtime->CreateObject("Q1").AddComponent<Quiet>();
    runtime->CreateObject("T2").AddComponent<Thrower>();
    runtime->CreateObject("L1").AddComponent<Lark>();
    Frames(1);
    EXPECT_THAT(Only(Take(), "Update"), ElementsAre("T1.Update", "T2.Update", "L1.Update"));
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 2u);
    EXPECT_TRUE(LogHas(LogLevel::Error, "Test.Thrower.Update on 'T1': broken on purpose"));
    EXPECT_TRUE(LogHas(LogLevel::Error, "Test.Thrower.Update on 'T2': broken on purpose"));
}
