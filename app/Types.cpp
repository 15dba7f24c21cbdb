#include "app/Types.h"

#include "engine/Registration.h"
#include "engine/core/Reflection.h"
#include "frontend/Fader.h"
#include "frontend/LoggedInWindowView.h"
#include "frontend/LoginWindowView.h"
#include "frontend/Lowest_Quality_At_Start.h"
#include "frontend/MenuButton.h"
#include "frontend/SceneExit.h"
#include "frontend/SettingManagerTemporary.h"
#include "frontend/ShadowDistance.h"
#include "frontend/SliderRunTo1.h"
#include "packages/playfab/ProgressBar.h"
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

    // Front end.
    registry.Register<SliderRunTo1>();
    registry.Register<Fader>();
    registry.Register<ProgressBar>();
    registry.Register<LoginWindowView>();
    registry.Register<LoggedInWindowView>();
    registry.RegisterEnum<SettingManagerTemporary::Setting>("SettingManagerTemporary.Setting",
                                                            {{"LOW", 0}, {"MID", 1}, {"HIGH", 2}});
    registry.Register<SettingManagerTemporary>();
    registry.Register<Lowest_Quality_At_Start>();
    registry.Register<ShadowDistance>();
    registry.Register<MenuButton>();
    registry.Register<SceneExit>();
}

}  // namespace tarvex
