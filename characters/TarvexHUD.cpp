/*
 * Registers the HUD record's name and fields with the engine's type description; the vehicle
 * prompt is a nested record that describes itself, and no behaviour is defined here.
 */
#include "characters/TarvexHUD.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void TarvexHUD::CarHud::Describe(engine::RecordBuilder<CarHud>& r) {
    r.Field("carText", &CarHud::carText);
}

void TarvexHUD::Describe(engine::TypeBuilder<TarvexHUD>& t) {
    t.Name("TarvexHUD");
    t.Field("weaponIcon", &TarvexHUD::weaponIcon);
    t.Field("nameWeapon", &TarvexHUD::nameWeapon);
    t.Field("description", &TarvexHUD::description);
    t.Field("actionText", &TarvexHUD::actionText);
    t.Field("iAmOnCamera", &TarvexHUD::iAmOnCamera);
    t.Field("carHud", &TarvexHUD::carHud);
}
