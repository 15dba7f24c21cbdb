#include "app/Types.h"

#include "engine/Registration.h"
#include "engine/core/Reflection.h"

// Game types, by subsystem.

namespace tarvex {

void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    [[maybe_unused]] engine::TypeRegistry& registry = engine::TypeRegistry::Global();

    // Safe zone.
}

}  // namespace tarvex
