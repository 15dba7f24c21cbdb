#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <fmt/format.h>

#include "app/Dumps.h"
#include "app/RunOptions.h"
#include "app/Services.h"
#include "app/Types.h"
#include "characters/StaticVariableClass.h"
#include "engine/Engine.h"
#include "engine/input/Recording.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/storage/SettingsStore.h"

namespace tarvex {

namespace {

constexpr double kDefaultSeconds = 60.0;
/// Longer than any request may take (the HTTPS transport gives up after 15 s).
constexpr std::chrono::milliseconds kAwaitBackgroundWork{20000};

/// Writes a recording's stored settings into `dir` as the replay's starting settings (none when
/// the recording has none). Stored settings already there are moved aside first, never lost;
/// returns where they went (empty when there were none).
std::filesystem::path StartReplaySettings(const std::filesystem::path& dir,
                                          const engine::Json& header) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const fs::path file = dir / engine::SettingsStore::kFileName;
    fs::path aside;
    if (fs::exists(fs::symlink_status(file))) {
        const std::string stamp = std::to_string(
            std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1));
        for (int attempt = 0; aside.empty() || fs::exists(fs::symlink_status(aside)); ++attempt) {
            aside = file;
            aside += ".before-replay-" + stamp + (attempt ? "-" + std::to_string(attempt) : "");
        }
        fs::rename(file, aside);
    }
    if (header.contains("storedSettings")) {
        std::ofstream out(file);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        out << header["storedSettings"].dump() << '\n';
        if (!out) throw std::runtime_error("cannot write the replay's stored settings");
    }
    return aside;
}

/// A replay's own data directory, removed when the run ends.
class ReplayDataDir {
  public:
    ReplayDataDir() = default;
    ReplayDataDir(const ReplayDataDir&) = delete;
    ReplayDataDir& operator=(const ReplayDataDir&) = delete;
    ~ReplayDataDir() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path Make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-replay-XXXXXX");
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a data directory for the replay");
        }
        dir_ = pattern;
        return dir_;
    }

  private:
    std::filesystem::path dir_;
};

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
        PrintProblems(*settings);
        problems += settings->size();
    }
    for (const auto& [name, isTemplate] : targets) {
        auto found = engine::SceneLoader::Check(library, name, isTemplate);
        PrintProblems(found);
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

    std::optional<engine::ScriptedInput> script;
    if (!CheckBeforeFirstFrame(library, options.scene, options.inputFile, script)) return 3;
    // A recording says how its session ran: the seed, the character, the window's size.
    const engine::RecordingInfo* recording = script ? script->recording() : nullptr;
    RunOptions run = options;
    if (recording) {
        const engine::Json& header = recording->header;
        if (!run.seed && header.contains("seed")) run.seed = header["seed"].get<uint64_t>();
        if (header.contains("character") &&
            !Tarvex::GameManager::CharacterFromName(header["character"].get<std::string>())) {
            // As --character would be refused: the session cannot be played as it was recorded.
            PrintProblems(
                {engine::LoadProblem{options.inputFile, "recording.character", 0, 0,
                                     "'" + header["character"].get<std::string>() +
                                         "' is not a character (maria, zain, varuzur or damien)"}});
            return 3;
        }
        if (run.character.empty() && header.contains("character")) {
            run.character = header["character"].get<std::string>();
        }
        if (header.contains("scene") && header["scene"] != run.scene) {
            std::fprintf(stderr, "tarvex run: %s was recorded from the scene %s, not %s\n",
                         options.inputFile.c_str(), header["scene"].dump().c_str(),
                         run.scene.c_str());
        }
        // By default a replay runs as many frames as were recorded.
        if (!run.frames && !run.seconds) run.frames = script->LastFrame() + 1;
    }
    // A replay starts from the recorded stored settings, so that neither this machine's settings
    // nor its back end's database shape it. Without --data-dir it runs in a data directory of its
    // own and nothing of the user's is written; with one, that is only where it writes.
    ReplayDataDir replayDir;
    if (recording) {
        try {
            if (run.dataDir.empty()) run.dataDir = replayDir.Make().string();
            const auto aside = StartReplaySettings(run.dataDir, recording->header);
            if (!aside.empty()) {
                std::fprintf(stderr,
                             "tarvex run: the replay starts from the recording's stored settings; "
                             "those in %s were moved to %s\n",
                             run.dataDir.c_str(), aside.c_str());
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tarvex run: %s\n", error.what());
            return 1;
        }
    }

    engine::Runtime runtime(library);
    if (run.seed) runtime.random().Seed(*run.seed);
    engine::FixedFrameClock* fixedClock = nullptr;
    if (recording) {
        runtime.SetFrameClock(
            std::make_unique<engine::ReplayFrameClock>(recording->frameTimes, run.frameTime));
        if (recording->header.contains("window")) {
            const engine::Json& window = recording->header["window"];
            engine::Screen::SetResolution(window[0].get<int>(), window[1].get<int>());
        }
    } else {
        auto clock = std::make_unique<engine::FixedFrameClock>(run.frameTime);
        fixedClock = clock.get();
        runtime.SetFrameClock(std::move(clock));
    }
    if (!ConfigureLog(runtime, run, engine::LogLevel::Error, "tarvex run")) return 1;
    ConfigureServices(runtime, run);
    if (recording) {
        // The back end's answers come from the recording, in the frames they came in when it
        // was made; nothing is sent, and no frame waits for background work, as in a window.
        engine::RecordedAnswers::Of(runtime).Replay(script->answers());
    } else {
        // Each answer of the back end arrives in the frame after its request, however fast
        // frames run: a headless run does not depend on the machine's speed.
        runtime.SetAwaitPostedWork(kAwaitBackgroundWork);
    }
    if (script) runtime.SetBeforeInput([&] { script->Apply(runtime, fixedClock); });

    std::optional<DumpWriter> dumps;
    try {
        dumps.emplace(runtime, run.dumpFile, run.dumpAt);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvex run: %s\n", error.what());
        return 1;
    }

    runtime.LoadScene(run.scene);
    long long frame = 0;
    while (!runtime.HasQuit()) {
        if (run.frames && frame >= *run.frames) break;
        runtime.Frame();
        ++frame;
        dumps->AfterFrame();
        if (runtime.HasQuit()) break;
        if (!run.frames && runtime.time() + 1e-9 >= run.seconds.value_or(kDefaultSeconds)) {
            break;
        }
    }
    dumps->AtEnd();
    return 0;
}

}  // namespace tarvex
