// Input scripts from arbitrary bytes: read as a file is, then applied to a small scene. Any
// problem must be a LoadError or a logged error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/Types.h"
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        tarvex::RegisterAllTypes();
        return true;
    }();
    (void)registered;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::ScriptedInput> script;
    try {
        script = engine::ScriptedInput::FromJson(engine::SceneLibrary::Parse(text, "fuzz.json"),
                                                 "fuzz.json");
    } catch (const engine::LoadError&) {
        return 0;
    }
    engine::SceneLibrary library;
    library.AddScene("Small", R"({"name": "Small", "objects": [
        {"name": "Canvas", "children": [
            {"name": "Label", "components": [{"type": "Text", "text": "hello"}]},
            {"name": "Button", "components": [{"type": "Button"}]}]}]})");
    engine::Runtime runtime(library);
    auto clock = std::make_unique<engine::FixedFrameClock>(0.25);
    engine::FixedFrameClock* fixed = clock.get();
    runtime.SetFrameClock(std::move(clock));
    runtime.SetBeforeInput([&] { script->Apply(runtime, fixed); });
    runtime.LoadScene("Small");
    for (int frame = 0; frame < 8 && !runtime.HasQuit(); ++frame)
        runtime.Frame();
    return 0;
}
