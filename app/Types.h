#pragma once
/// The one place that registers every component type of the runtime and the game.

namespace tarvex {

/// Registers every type with the global registry; calling it again is harmless.
void RegisterAllTypes();

}  // namespace tarvex
