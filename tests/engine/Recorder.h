#pragma once
// Test helpers: a component that records every handler it gets, and a fixture that runs a runtime
// over in-memory scenes with a fixed frame time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registration.h"
#include "engine/storage/StoredSettings.h"

namespace testing_support {

/// The shared list of what happened, in order ("A.Update", "B.Start"...).
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

/// Records each handler as "<object>.<handler>".
class Probe : public engine::Component {
  public:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationQuit() override { Record("OnApplicationQuit"); }

    void Ping() { Record("Ping"); }
    void Say(std::string text) { Record("Say " + text); }

    void Record(const std::string& what) { Events().push_back(name() + "." + what); }

    engine::Ref<engine::SceneObject> other;
    int number = 0;
    engine::Event<> onPing;

    static void Describe(engine::TypeBuilder<Probe>& t) {
        t.Name("Test.Probe");
        t.Field("other", &Probe::other);
        t.Field("number", &Probe::number);
        t.Field("onPing", &Probe::onPing);
        t.Operation("Ping", &Probe::Ping);
        t.Operation("Say", &Probe::Say);
    }
};

/// A runtime over in-memory scenes, stepped with a fixed frame time.
class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterEngineTypes();
        engine::TypeRegistry::Global().Register<Probe>();
        Events().clear();
        runtime = std::make_unique<engine::Runtime>(library);
        // Never the user's own settings file.
        engine::UseSettingsInMemory(*runtime);
    }
    void TearDown() override { runtime.reset(); }

    /// Adds a scene and loads it in the first frame, which this runs.
    void Load(const std::string& name, const std::string& json) {
        runtime->scenes().AddScene(name, json);
        runtime->LoadScene(name);
        runtime->Frame();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            runtime->Frame();
    }
    void SetFrameTime(double seconds) {
        runtime->SetFrameClock(std::make_unique<engine::FixedFrameClock>(seconds));
    }
    /// The events recorded since the last call, then clears them.
    std::vector<std::string> Take() {
        auto events = Events();
        Events().clear();
        return events;
    }
    engine::SceneObject& Object(const std::string& path) {
        engine::SceneObject* o = runtime->FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool LogHas(engine::LogLevel level, const std::string& text) {
        return runtime->log().Contains(level, text);
    }

    engine::SceneLibrary library{"scenes"};
    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace testing_support
