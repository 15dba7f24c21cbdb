#pragma once
/// What a run of the game gets from the command line beyond the scene: the data directory, the
/// back end, the quality levels' dump.

#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLibrary.h"

namespace engine {
class Runtime;
}

namespace tarvex {

/// Sends the run's log to the terminal (entries at `terminalLevel` and above) and, when
/// `options.logFile` is set, every entry to that file. False, with the reason on stderr after
/// `command`'s name, when the file cannot be opened.
bool ConfigureLog(engine::Runtime& runtime, const RunOptions& options,
                  engine::LogLevel terminalLevel, const char* command);

/// Writes load problems to stderr, one a line, each naming its file and place.
void PrintProblems(const std::vector<engine::LoadProblem>& problems);

/// The project settings file's problems: nullopt without a file, empty when it is sound.
std::optional<std::vector<engine::LoadProblem>> SettingsProblems(
    const engine::SceneLibrary& library);

/// What a run refuses before its first frame, in this order: the project settings (whose faults
/// would otherwise show as faults of every scene), the scene and what it loads by name, the
/// scripted input file (none when `inputFile` is empty). Prints the problems and returns false
/// when there are any; otherwise `script` holds the input's steps.
bool CheckBeforeFirstFrame(const engine::SceneLibrary& library, const std::string& scene,
                           const std::string& inputFile,
                           std::optional<engine::ScriptedInput>& script);

/// Gives the runtime the run's settings (data directory, back end).
void ConfigureServices(engine::Runtime& runtime, const RunOptions& options);

/// The dump's "quality" entry.
engine::Json QualityState(engine::Runtime& runtime);

}  // namespace tarvex
