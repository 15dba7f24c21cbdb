#pragma once
/// Starts the tutorial once the match start-up (on the same object, before this) has spawned the
/// menu's character from the shared templates: the character's ability goes into tutorial mode
/// (the templates are made for matches), it loses its zone health (the training ground has no
/// safe zone, and a health reading the zone would make one that outlives the scene), and what
/// the tutorial needs of it is wired: its ability to the tutorial, its pick-up of the tutorial's
/// weapon to `LookForEnemies`, and the end of its ability animation to the blast.

#include "engine/Engine.h"

class AbilityBlast;
class MatchStartup;
class TutorialManager;

class TutorialStartup : public engine::Component {
  public:
    /// The start-up that spawns the character; it must come before this one.
    engine::Ref<MatchStartup> matchStartup;
    engine::Ref<TutorialManager> tutorialManager;
    engine::Ref<AbilityBlast> abilityBlast;

    void Start() override;

    static void Describe(engine::TypeBuilder<TutorialStartup>& t);
};
