// Input scripts from arbitrary bytes: read as a file is, then applied to a small scene. Any
// problem must be a LoadError or a logged error.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/storage/StoredSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RegisterTypesOnce();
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
    // Stored settings and the embedded back end's database stay out of the user's data directory.
    engine::SetDataDir(runtime, fuzz::DataDir());
    auto clock = std::make_unique<engine::FixedFrameClock>(0.25);
    engine::FixedFrameClock* fixed = clock.get();
    runtime.SetFrameClock(std::move(clock));
    runtime.SetBeforeInput([&] { script->Apply(runtime, fixed); });
    runtime.LoadScene("Small");
    for (int frame = 0; frame < 8 && !runtime.HasQuit(); ++frame)
        runtime.Frame();
    return 0;
}
