// Input scripts from arbitrary bytes: read as a file is, then applied to the game's own scenes,
// so that `call` and `set` steps reach its components: the opening (loading and login screens),
// then the match. Any problem must be a LoadError or a logged error.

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
#include "packages/playfab/Connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RegisterTypesOnce();
    std::optional<engine::ScriptedInput> script = fuzz::ReadScript(data, size);
    if (!script) return 0;
    engine::Runtime runtime(engine::SceneLibrary(TARVEX_SOURCE_DIR "/scenes"));
    // Stored settings and the embedded back end's database stay out of the user's data directory.
    engine::SetDataDir(runtime, fuzz::DataDir());
    auto clock = std::make_unique<engine::FixedFrameClock>(0.25);
    engine::FixedFrameClock* fixed = clock.get();
    runtime.SetFrameClock(std::move(clock));
    runtime.SetBeforeInput([&] { script->Apply(runtime, fixed); });
    playfab::ConfigureConnection(runtime, playfab::ConnectionSettings{"embedded", "TARVEX"});
    for (const char* scene : {"opening", "mobileXXX"}) {
        runtime.LoadScene(scene);
        for (int frame = 0; frame < 8 && !runtime.HasQuit(); ++frame)
            runtime.Frame();
    }
    return 0;
}
