#pragma once
/// Draws and hides the character's weapons: hiding puts the weapon in hand away (at once, or
/// after the put-away time), drawing takes it out again.

#include "engine/Engine.h"

namespace character {

class Shooter;

class DrawHideWeapons : public engine::Component {
  public:
    /// The shooter whose weapons these are (found on the same object when left out).
    engine::Ref<Shooter> shooter;
    /// Seconds that putting the weapons away takes when not immediate.
    float hideTime = 0.3f;
    /// Whether the weapons are away (or going away).
    bool weaponsHidden = false;

    /// Puts the weapons away: nothing fires from now on, and the weapon's object goes at once
    /// with `immediate`, else after `hideTime`.
    void HideWeapons(bool immediate);
    /// Takes the weapon in hand out again.
    void DrawWeapons();

    void Awake() override;

    static void Describe(engine::TypeBuilder<DrawHideWeapons>& t);

  private:
    /// The end of a put-away that was not immediate.
    void FinishHiding();
};

}  // namespace character
