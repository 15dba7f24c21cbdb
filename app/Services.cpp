#include "app/Services.h"

#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"

namespace tarvex {

void ConfigureServices(engine::Runtime& runtime, const RunOptions& options) {
    RunSettings& settings = runtime.ClassState<RunSettings>();
    settings.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    settings.backend = options.backend;
}

engine::Json QualityState(engine::Runtime& runtime) {
    return engine::QualityDump(runtime);
}

}  // namespace tarvex
