// Scene and template files from arbitrary bytes: loaded as a scene (or, with the first byte odd, as
// a template that a scene instances), and, when they load, run for a few frames. Any problem must
// be a LoadError or a logged error; never a crash, a hang or undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "engine/storage/StoredSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RegisterTypesOnce();
    if (size == 0) return 0;
    const bool asTemplate = (data[0] & 1) != 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The project's own templates stay reachable, so a fuzzed scene can instance them.
    engine::SceneLibrary library(TARVEX_SOURCE_DIR "/scenes");
    if (asTemplate) {
        library.AddTemplate("Fuzzed", text);
        library.AddScene("Fuzz", R"({"name": "Fuzz", "objects": [{"template": "Fuzzed"}]})");
    } else {
        library.AddScene("Fuzz", text);
    }
    try {
        if (!engine::SceneLoader::Check(library, "Fuzz", false).empty()) return 0;
    } catch (const engine::LoadError&) {
        return 0;
    }
    engine::Runtime runtime(library);
    runtime.SetFrameClock(std::make_unique<engine::FixedFrameClock>(0.5));
    // Stored settings and the embedded back end's database stay out of the user's data directory.
    engine::SetDataDir(runtime, fuzz::DataDir());
    runtime.LoadScene("Fuzz");
    for (int frame = 0; frame < 3; ++frame)
        runtime.Frame();
    return 0;
}
