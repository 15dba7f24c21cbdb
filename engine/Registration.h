#pragma once
/// Registration of the runtime's own component types (and the enumerations they use).

namespace engine {

/// Registers every runtime type with the global registry; calling it again is harmless.
void RegisterEngineTypes();

}  // namespace engine
