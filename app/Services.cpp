/*
 * Checks and configures a run on behalf of both the windowed and the headless runner. The checks
 * come first and need only the scene library: they gather load problems, print them and stop at
 * the first stage that has some. The log and the services are then set on the runtime before its
 * scene is loaded.
 */
#include "app/Services.h"

#include <cstdio>
#include <exception>

#include "app/EmbeddedBackend.h"
#include "characters/CharacterChoice.h"
#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneLoader.h"
#include "engine/storage/StoredSettings.h"
#include "packages/playfab/Connection.h"

namespace tarvex {

void PrintProblems(const std::vector<engine::LoadProblem>& problems) {
    for (const auto& problem : problems)
        std::fprintf(stderr, "%s\n", problem.ToString().c_str());
}

std::optional<std::vector<engine::LoadProblem>> SettingsProblems(
    const engine::SceneLibrary& library) {
    try {
        // Callers tell three results apart: nullopt means there is no settings file, an empty list
        // a sound one, and a filled list its problems. The scene check counts the file only when
        // there is a list.
        if (!library.ProjectSettingsFile()) return std::nullopt;
        // Called for the LoadError it may throw; the result is not used here.
        engine::ProjectSettings::ForLibrary(library);
        return std::vector<engine::LoadProblem>{};
    } catch (const engine::LoadError& error) {
        return error.problems();
    }
}

bool CheckBeforeFirstFrame(const engine::SceneLibrary& library, const std::string& scene,
                           const std::string& inputFile,
                           std::optional<engine::ScriptedInput>& script) {
    if (auto settings = SettingsProblems(library); settings && !settings->empty()) {
        PrintProblems(*settings);
        return false;
    }
    if (auto problems = engine::SceneLoader::Check(library, scene, false); !problems.empty()) {
        PrintProblems(problems);
        return false;
    }
    // Without an input file the script stays unset, which the runners take to mean that there is
    // no scripted input.
    if (inputFile.empty()) return true;
    try {
        script = engine::ScriptedInput::FromFile(inputFile);
    } catch (const engine::LoadError& error) {
        PrintProblems(error.problems());
        return false;
    }
    return true;
}

bool ConfigureLog(engine::Runtime& runtime, const RunOptions& options,
                  engine::LogLevel terminalLevel, const char* command) {
    runtime.log().SetKeepEntries(false);
    // The terminal sink is added before the log file is tried, so it is in place even when opening
    // the file fails.
    runtime.log().AddSink(engine::StderrSink(terminalLevel));
    if (options.logFile.empty()) return true;
    try {
        runtime.log().AddSink(engine::FileSink(options.logFile));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", command, error.what());
        return false;
    }
    return true;
}

void ConfigureServices(engine::Runtime& runtime, const RunOptions& options) {
    std::filesystem::path dataDir =
        options.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(options.dataDir);
    engine::SetDataDir(runtime, dataDir);
    playfab::ConfigureConnection(runtime,
                                 Connection(options.backend, options.titleId, options.caFile));
    // A name that matches no character, such as the empty default, leaves the choice untouched.
    if (auto character = Tarvex::GameManager::CharacterFromName(options.character)) {
        runtime.ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine = *character;
    }
}

engine::Json QualityState(engine::Runtime& runtime) {
    return engine::QualityDump(runtime);
}

}  // namespace tarvex
