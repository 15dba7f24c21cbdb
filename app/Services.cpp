#include "app/Services.h"

#include <cstdio>
#include <exception>

#include "app/EmbeddedBackend.h"
#include "characters/CharacterChoice.h"
#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"
#include "engine/storage/StoredSettings.h"
#include "packages/playfab/Connection.h"

namespace tarvex {

void PrintProblems(const std::vector<engine::LoadProblem>& problems) {
    for (const auto& problem : problems)
        std::fprintf(stderr, "%s\n", problem.ToString().c_str());
}

bool ConfigureLog(engine::Runtime& runtime, const RunOptions& options,
                  engine::LogLevel terminalLevel, const char* command) {
    runtime.log().SetKeepEntries(false);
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
    if (auto character = Tarvex::GameManager::CharacterFromName(options.character)) {
        runtime.ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine = *character;
    }
}

engine::Json QualityState(engine::Runtime& runtime) {
    return engine::QualityDump(runtime);
}

}  // namespace tarvex
