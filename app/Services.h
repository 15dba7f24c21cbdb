#pragma once
/// What a run of the game gets from the command line beyond the scene: the data directory, the
/// back end, the quality levels' dump.

#include "app/RunOptions.h"
#include "engine/core/Reflection.h"

namespace engine {
class Runtime;
}

namespace tarvex {

/// Settings of one run that services read (the login service's store and back end).
struct RunSettings {
    std::string dataDir;
    std::string backend = "embedded";
};

/// Gives the runtime the run's settings (data directory, back end).
void ConfigureServices(engine::Runtime& runtime, const RunOptions& options);

/// The dump's "quality" entry.
engine::Json QualityState(engine::Runtime& runtime);

}  // namespace tarvex
