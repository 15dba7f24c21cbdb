#include "app/Types.h"

#include "engine/Registration.h"
#include "engine/core/Reflection.h"
#include "zone/CurrentSafeZoneVisualizer.h"
#include "zone/LookAtCamera.h"
#include "zone/NextSafeZoneVisualizer.h"
#include "zone/ShowZoneTime.h"
#include "zone/SimpleHealth.h"
#include "zone/Zone.h"
#include "zone/ZoneCircle.h"

// Game types, by subsystem.

namespace tarvex {

void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    [[maybe_unused]] engine::TypeRegistry& registry = engine::TypeRegistry::Global();

    // Safe zone.
    registry.Register<Cirvane::Zone>();
    registry.Register<Cirvane::ZoneCircle>();
    registry.Register<Cirvane::CurrentSafeZoneVisualizer>();
    registry.Register<Cirvane::NextSafeZoneVisualizer>();
    registry.Register<Cirvane::ShowZoneTime>();
    registry.Register<Cirvane::LookAtCamera>();
    registry.Register<Cirvane::SimpleHealth>();
}

}  // namespace tarvex
