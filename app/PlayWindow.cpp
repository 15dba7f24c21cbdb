#include <cstdio>

#include "app/RunOptions.h"
#include "app/Services.h"
#include "app/Types.h"
#include "client/Window.h"
#include "engine/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLoader.h"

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
    if (auto problems = engine::SceneLoader::Check(library, scene, false); !problems.empty()) {
        for (const auto& problem : problems)
            std::fprintf(stderr, "%s\n", problem.ToString().c_str());
        return 3;
    }
    std::optional<engine::ScriptedInput> script;
    if (!options.inputFile.empty()) {
        try {
            script = engine::ScriptedInput::FromFile(options.inputFile);
        } catch (const engine::LoadError& error) {
            for (const auto& problem : error.problems())
                std::fprintf(stderr, "%s\n", problem.ToString().c_str());
            return 3;
        }
    }

    engine::Runtime runtime(library);
    if (options.seed) runtime.random().Seed(*options.seed);
    runtime.log().SetKeepEntries(false);
    runtime.log().AddSink(engine::StderrSink(engine::LogLevel::Warning));
    if (!options.logFile.empty()) {
        try {
            runtime.log().AddSink(engine::FileSink(options.logFile));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tarvex play: %s\n", error.what());
            return 1;
        }
    }
    ConfigureServices(runtime, options);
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
    return client::PlayInWindow(runtime, window, script ? &*script : nullptr);
}

}  // namespace tarvex
