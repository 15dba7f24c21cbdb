#pragma once
/// The drawn weapon on the HUD: its name, the rounds in the magazine over the reserve of its
/// ammunition type ("24 / 60"), and while it reloads a bar that fills over the reload; beside
/// them the grenades the character carries ("Frag 2  Smoke 1").

#include <string>

#include "engine/Engine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class MatchStartup;

class WeaponHud : public engine::Component {
  public:
    /// Whose character's weapon shows.
    engine::Ref<MatchStartup> matchStartup;
    /// Shows the weapon's name (optional).
    engine::Ref<engine::Text> weaponText;
    /// Shows "magazine / reserve" (optional).
    engine::Ref<engine::Text> ammoText;
    /// Its fill follows the reload's progress (optional).
    engine::Ref<engine::Image> reloadBar;
    /// Shown only while reloading: the bar with its frame (optional).
    engine::Ref<engine::SceneObject> reloadPanel;
    /// Shows the grenade counts (optional).
    engine::Ref<engine::Text> grenadeText;

    // State: what shows, "" and zeros while no weapon is drawn.
    std::string weaponName;
    int magazine = 0;
    int reserve = 0;
    bool reloading = false;
    /// 0 when a reload starts, 1 when it is done.
    float reloadProgress = 0.0f;
    /// Grenades and smoke grenades carried (0 without a character).
    int frags = 0;
    int smokes = 0;

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<WeaponHud>& t);

  private:
    std::string shownName_ = "-";
    int shownMagazine_ = -1;
    int shownReserve_ = -1;
    std::string shownGrenades_ = "-";
};
