/*
 * Plays a scene in a window, from the first checks to the saved recording. The order matters: the
 * display and the files are checked before a runtime exists, and the seed, recorder, log, services
 * and dumps are set up before the scene loads. The window then drives the frames and calls back
 * into the dump writer. The result is 1 for a missing display or an output that cannot be written,
 * 3 for files that fail their checks, and otherwise the window's own status.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

#include "app/Dumps.h"
#include "app/RunOptions.h"
#include "app/Services.h"
#include "app/Types.h"
#include "client/Window.h"
#include "engine/Engine.h"
#include "engine/input/Recording.h"
#include "engine/storage/SettingsStore.h"

namespace tarvex {

int PlayWindow(const RunOptions& options, const PlayOptions& play) {
    const std::string scene = options.scene.empty() ? kFirstScene : options.scene;
    std::string why;
    if (!client::DisplayAvailable(why)) {
        std::fprintf(stderr,
                     "tarvex play: no display to open a window on (%s); headless, run: tarvex run "
                     "%s\n",
                     why.c_str(), scene.c_str());
        return 1;
    }
    RegisterAllTypes();
    engine::SceneLibrary library(options.scenesDir);
    std::optional<engine::ScriptedInput> script;
    if (!CheckBeforeFirstFrame(library, scene, options.inputFile, script)) return 3;

    engine::Runtime runtime(library);
    // A recorded session needs its seed written down: one is drawn when none is given.
    std::optional<uint64_t> seed = options.seed;
    // The drawn value is an unsigned int widened to 64 bits. From here on a seed is present
    // whenever a record file is named, which the header below relies on when it dereferences it.
    if (!seed && !play.recordFile.empty()) seed = std::random_device{}();
    if (seed) runtime.random().Seed(*seed);
    std::unique_ptr<engine::SessionRecorder> recorder;
    if (!play.recordFile.empty()) {
        engine::Json header = {{"scene", scene},
                               {"seed", *seed},
                               {"window", {play.width, play.height}},
                               {"frameTime", options.frameTime}};
        if (!options.character.empty()) header["character"] = options.character;
        // The stored settings as the session begins with them (sign-in choices, quality), so
        // that its replay starts from the same.
        const std::filesystem::path settingsFile =
            (options.dataDir.empty() ? engine::DefaultDataDir()
                                     : std::filesystem::path(options.dataDir)) /
            engine::SettingsStore::kFileName;
        // Read before the services are configured and the scene is loaded, so nothing this run
        // stores can slip into the recorded starting state. A missing file simply leaves the entry
        // out.
        if (std::ifstream in(settingsFile); in) {
            try {
                header["storedSettings"] = engine::Json::parse(in);
            } catch (const std::exception&) {
                // An unreadable file is the store's to report; the replay starts without it.
            }
        }
        // The window's clock is set when it opens; until then frames are fixed.
        recorder = std::make_unique<engine::SessionRecorder>(
            runtime, std::move(header), std::make_unique<engine::FixedFrameClock>());
    }
    if (!ConfigureLog(runtime, options, engine::LogLevel::Warning, "tarvex play")) return 1;
    ConfigureServices(runtime, options);
    std::optional<DumpWriter> dumps;
    try {
        dumps.emplace(runtime, options.dumpFile, options.dumpAt);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvex play: %s\n", error.what());
        return 1;
    }
    runtime.LoadScene(scene);

    client::WindowOptions window;
    window.width = play.width;
    window.height = play.height;
    window.fullscreen = play.fullscreen;
    window.frames = options.frames;
    window.frameTime = options.frameTime;
    window.screenshot = play.screenshot;
    window.statsFile = play.statsFile;
    window.scenesDir = options.scenesDir;
    // Both callbacks refer to the local dump writer, which has to stay in place until PlayInWindow
    // returns.
    window.afterFrame = [&] { dumps->AfterFrame(); };
    window.dumpNow = [&] { return dumps->WriteNow(); };
    int status = client::PlayInWindow(runtime, window, script ? &*script : nullptr);
    // The final dump comes before the recording is saved, because a failed save returns early;
    // that failure also replaces the window's status with 1.
    dumps->AtEnd();
    if (recorder) {
        try {
            recorder->Save(play.recordFile);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tarvex play: %s\n", error.what());
            return 1;
        }
    }
    return status;
}

}  // namespace tarvex
