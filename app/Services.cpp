#include "app/Services.h"

#include "characters/CharacterChoice.h"
#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"
#include "engine/storage/StoredSettings.h"
#include "packages/playfab/Connection.h"

namespace tarvex {

void ConfigureServices(engine::Runtime& runtime, const RunOptions& options) {
    std::filesystem::path dataDir =
        options.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(options.dataDir);
    engine::SetDataDir(runtime, dataDir);
    playfab::ConfigureConnection(
        runtime, playfab::ConnectionSettings{options.backend, options.titleId, options.caFile});
    if (auto character = Tarvex::GameManager::CharacterFromName(options.character)) {
        runtime.ClassState<Tarvex::GameManager::RunCharacterChoice>().fromCommandLine = *character;
    }
}

engine::Json QualityState(engine::Runtime& runtime) {
    return engine::QualityDump(runtime);
}

}  // namespace tarvex
