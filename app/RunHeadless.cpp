#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <fmt/format.h>

#include "app/RunOptions.h"
#include "app/Services.h"
#include "app/Types.h"
#include "engine/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

namespace tarvex {

namespace {

constexpr double kDefaultSeconds = 60.0;
/// Longer than any request may take (the HTTPS transport gives up after 15 s).
constexpr std::chrono::milliseconds kAwaitBackgroundWork{20000};

/// One state dump (the dump contract): a JSON object a line.
engine::Json Dump(engine::Runtime& runtime) {
    engine::Json dump = engine::Json::object();
    dump["frame"] = runtime.frameCount();
    dump["time"] = engine::detail::FloatJson(static_cast<float>(runtime.time()));
    dump["timeScale"] = engine::detail::FloatJson(runtime.timeScale());
    dump["scene"] = runtime.sceneName();
    dump["quality"] = QualityState(runtime);
    dump["objects"] = engine::DumpObjects(runtime);
    return dump;
}

/// The project settings file's problems: nullopt without a file, empty when it is sound.
std::optional<std::vector<engine::LoadProblem>> SettingsProblems(
    const engine::SceneLibrary& library) {
    try {
        if (!library.ProjectSettingsFile()) return std::nullopt;
        engine::ProjectSettings::ForLibrary(library);
        return std::vector<engine::LoadProblem>{};
    } catch (const engine::LoadError& error) {
        return error.problems();
    }
}

void PrintProblems(const engine::LoadError& error) {
    for (const auto& problem : error.problems()) {
        std::fprintf(stderr, "%s\n", problem.ToString().c_str());
    }
}

}  // namespace

std::string FindScenesDir(const std::string& option, const char* argv0) {
    namespace fs = std::filesystem;
    if (!option.empty()) return option;
    if (const char* env = std::getenv("TARVEX_SCENES"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::canonical(argv0 ? fs::path(argv0) : fs::path(), ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.parent_path();
             dir = dir.parent_path()) {
            if (fs::is_directory(dir / "scenes")) return (dir / "scenes").string();
        }
    }
    return "scenes";
}

int CheckScenes(const std::string& scenesDir, const std::vector<std::string>& names) {
    RegisterAllTypes();
    engine::SceneLibrary library(scenesDir);
    std::vector<std::pair<std::string, bool>> targets;  // name, is a template
    if (names.empty()) {
        for (const auto& name : library.SceneNames())
            targets.emplace_back(name, false);
        for (const auto& name : library.TemplateNames())
            targets.emplace_back(name, true);
    } else {
        for (const auto& name : names)
            targets.emplace_back(name, false);
    }
    size_t problems = 0;
    size_t files = targets.size();
    // The project settings first: every scene reads its layers and tags.
    if (auto settings = SettingsProblems(library); settings) {
        ++files;
        for (const auto& problem : *settings)
            std::fprintf(stderr, "%s\n", problem.ToString().c_str());
        problems += settings->size();
    }
    for (const auto& [name, isTemplate] : targets) {
        auto found = engine::SceneLoader::Check(library, name, isTemplate);
        for (const auto& problem : found)
            std::fprintf(stderr, "%s\n", problem.ToString().c_str());
        problems += found.size();
    }
    if (problems > 0) {
        std::fprintf(stderr, "tarvex check: %zu problem(s) in %zu file(s) checked\n", problems,
                     files);
        return 3;
    }
    std::printf("tarvex check: %zu file(s), no problems\n", files);
    return 0;
}

int RunHeadless(const RunOptions& options) {
    RegisterAllTypes();
    engine::SceneLibrary library(options.scenesDir);

    // Everything that can be refused is checked before the first frame.
    if (auto settings = SettingsProblems(library); settings && !settings->empty()) {
        PrintProblems(engine::LoadError(*settings));
        return 3;
    }
    auto problems = engine::SceneLoader::Check(library, options.scene, false);
    if (!problems.empty()) {
        PrintProblems(engine::LoadError(problems));
        return 3;
    }
    std::optional<engine::ScriptedInput> script;
    if (!options.inputFile.empty()) {
        try {
            script = engine::ScriptedInput::FromFile(options.inputFile);
        } catch (const engine::LoadError& error) {
            PrintProblems(error);
            return 3;
        }
    }
    std::ofstream dumpStream;
    if (!options.dumpFile.empty()) {
        dumpStream.open(options.dumpFile, std::ios::out | std::ios::trunc);
        if (!dumpStream) {
            std::fprintf(stderr, "tarvex run: cannot write the dump file '%s'\n",
                         options.dumpFile.c_str());
            return 1;
        }
    }

    engine::Runtime runtime(library);
    if (options.seed) runtime.random().Seed(*options.seed);
    auto clock = std::make_unique<engine::FixedFrameClock>(options.frameTime);
    engine::FixedFrameClock* fixedClock = clock.get();
    runtime.SetFrameClock(std::move(clock));
    runtime.log().SetKeepEntries(false);
    runtime.log().AddSink(engine::StderrSink(engine::LogLevel::Error));
    if (!options.logFile.empty()) {
        try {
            runtime.log().AddSink(engine::FileSink(options.logFile));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tarvex run: %s\n", error.what());
            return 1;
        }
    }
    ConfigureServices(runtime, options);
    // Each answer of the back end arrives in the frame after its request, however fast frames
    // run: a headless run does not depend on the machine's speed.
    runtime.SetAwaitPostedWork(kAwaitBackgroundWork);
    if (script) runtime.SetBeforeInput([&] { script->Apply(runtime, fixedClock); });

    std::vector<double> dumpAt = options.dumpAt;
    std::sort(dumpAt.begin(), dumpAt.end());
    size_t nextDump = 0;
    auto writeDump = [&] {
        if (dumpStream) dumpStream << Dump(runtime).dump() << '\n';
    };
    // A quit tears everything down: the final dump shows the state at the quit instead.
    bool finalDumpWritten = false;
    runtime.SetBeforeQuit([&] {
        writeDump();
        finalDumpWritten = true;
    });

    runtime.LoadScene(options.scene);
    long long frame = 0;
    while (!runtime.HasQuit()) {
        if (options.frames && frame >= *options.frames) break;
        runtime.Frame();
        ++frame;
        if (runtime.HasQuit()) break;  // the quit's dump stands for any due in this frame
        bool dumped = false;
        while (nextDump < dumpAt.size() && runtime.time() + 1e-9 >= dumpAt[nextDump]) {
            if (!dumped) writeDump();
            dumped = true;
            ++nextDump;
        }
        if (!options.frames && runtime.time() + 1e-9 >= options.seconds.value_or(kDefaultSeconds)) {
            break;
        }
    }
    if (!finalDumpWritten) writeDump();  // always at the end
    return 0;
}

}  // namespace tarvex
