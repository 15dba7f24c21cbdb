#pragma once
/// What a run of the game gets from the command line beyond the scene: the data directory, the
/// back end, the quality levels' dump.

#include <vector>

#include "app/RunOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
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

/// Gives the runtime the run's settings (data directory, back end).
void ConfigureServices(engine::Runtime& runtime, const RunOptions& options);

/// The dump's "quality" entry.
engine::Json QualityState(engine::Runtime& runtime);

}  // namespace tarvex
