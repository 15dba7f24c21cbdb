#pragma once
// Character test helpers: a runtime with every game type registered, scenes written as JSON in
// the test, and lookups by path.

#include <string>

#include "app/Types.h"
#include "tests/engine/Recorder.h"

namespace characters_testing {

class CharactersTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        tarvex::RegisterAllTypes();
        RuntimeTest::SetUp();
        SetFrameTime(0.25);
    }

    /// Loads a scene of these objects (its first frame runs).
    void LoadObjects(const engine::Json& objects, const std::string& name = "Test") {
        Load(name, engine::Json{{"name", name}, {"objects", objects}}.dump());
    }

    engine::SceneObject& Object(const std::string& path) {
        engine::SceneObject* o = runtime->FindObject(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Object(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    /// Runs frames until the clock has reached `seconds` (that frame included).
    void RunUntil(double seconds) {
        while (runtime->time() < seconds - 1e-9)
            runtime->Frame();
    }

    size_t Errors() const { return runtime->log().Count(engine::LogLevel::Error); }
    std::string AllLog() const {
        std::string text;
        for (const auto& e : runtime->log().Entries())
            text += std::string(engine::LevelName(e.level)) + ": " + e.message + "\n";
        return text;
    }
};

}  // namespace characters_testing
