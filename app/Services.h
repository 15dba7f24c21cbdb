#pragma once
/// What a run of the game gets from the command line beyond the scene: the data directory, the
/// back end, the quality levels' dump.

#include "app/RunOptions.h"
#include "engine/core/Reflection.h"

namespace engine {
class Runtime;
}

namespace tarvex {

/// Gives the runtime the run's settings (data directory, back end).
void ConfigureServices(engine::Runtime& runtime, const RunOptions& options);

/// The dump's "quality" entry.
engine::Json QualityState(engine::Runtime& runtime);

}  // namespace tarvex
