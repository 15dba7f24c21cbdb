// Recordings from arbitrary bytes, replayed as `tarvex run --input` replays them: against the
// opening, whose login screen signs in with the back end's recorded answers (no request leaves
// the process). Any problem must be a LoadError or a logged error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/Recording.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/storage/StoredSettings.h"
#include "fuzz/FuzzSupport.h"
#include "packages/playfab/Connection.h"

namespace {
/// Frames one input may run: past the opening's loading screen to the login screen and its
/// answers at the recording's own frame times (a third of a second at most each).
constexpr int64_t kMaxFrames = 60;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RegisterTypesOnce();
    std::optional<engine::ScriptedInput> script = fuzz::ReadScript(data, size);
    if (!script) return 0;
    const engine::RecordingInfo* recording = script->recording();
    if (!recording) return 0;
    engine::Runtime runtime(engine::SceneLibrary(TARVEX_SOURCE_DIR "/scenes"));
    engine::SetDataDir(runtime, fuzz::DataDir());
    playfab::ConfigureConnection(runtime, playfab::ConnectionSettings{"embedded", "TARVEX"});
    runtime.SetFrameClock(std::make_unique<engine::ReplayFrameClock>(recording->frameTimes, 0.25));
    engine::RecordedAnswers::Of(runtime).Replay(script->answers());
    runtime.SetBeforeInput([&] { script->Apply(runtime, nullptr); });
    runtime.LoadScene("opening");
    const int64_t frames = std::min(script->LastFrame() + 1, kMaxFrames);
    for (int64_t frame = 0; frame < frames && !runtime.HasQuit(); ++frame)
        runtime.Frame();
    return 0;
}
