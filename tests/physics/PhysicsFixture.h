/*
 * Lets tests check physics callbacks as an ordered list of strings. Listeners placed on objects by
 * a scene or by code append their trigger and collision callbacks to the shared Events() log. The
 * fixture registers that type and ties each frame to one fixed step, so a test can run frames and
 * compare exact sequences.
 */
#pragma once
// Physics test helpers: a component that records the physics callbacks it gets, and a fixture
// whose every frame is exactly one physics step.

#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/Recorder.h"

namespace testing_support {

/// Records "<object>[.<label>].<callback>(<other object>)".
class Listener : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider& other) override {
        // Noted before the switches act, so the event is logged even when this handler then
        // throws.
        Note("TriggerEnter", other);
        if (deactivateOther) other.gameObject().SetActive(false);
        if (fail) throw std::runtime_error("the listener failed on purpose");
    }
    void OnTriggerExit(engine::Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const engine::Collision& collision) override {
        Note("CollisionEnter", *collision.collider);
        // Overwritten by each new collision, so it holds only the latest.
        last = collision;
    }
    void FixedUpdate() override {
        if (recordSteps) Events().push_back(name() + ".FixedUpdate");
    }

    void Note(const char* what, engine::Collider& other) {
        // Label "off" on Zone gives "Zone.off.TriggerEnter(Ball)"; an empty label gives
        // "Zone.TriggerEnter(Ball)".
        std::string who = label.empty() ? name() : name() + "." + label;
        Events().push_back(fmt::format("{}.{}({})", who, what, other.name()));
    }

    std::string label;
    bool fail = false;
    bool deactivateOther = false;
    bool recordSteps = false;
    engine::Collision last;

    static void Describe(engine::TypeBuilder<Listener>& t) {
        t.Name("Test.Listener");
        t.Field("label", &Listener::label);
        t.Field("fail", &Listener::fail);
        t.Field("deactivateOther", &Listener::deactivateOther);
        t.Field("recordSteps", &Listener::recordSteps);
    }
};

class PhysicsTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        engine::TypeRegistry::Global().Register<Listener>();
        SetFrameTime(engine::Runtime::kFixedDeltaTime);  // one physics step per frame
    }
    // Looked up on every call, so it follows a test that replaces runtime.
    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Of(*runtime); }
};

}  // namespace testing_support
