#pragma once
/// The end of the match on screen: once the match outcome is known, a panel with the local
/// player's placement ("#3 of 13"), kills, damage dealt and time survived, and two buttons:
/// play again (the match scene anew) and back to the menu.

#include <string>

#include "engine/Engine.h"

namespace engine {
class Text;
}
class MatchFeed;
class MatchOutcome;

class EndScreen : public engine::Component {
  public:
    /// Whose outcome ends the match.
    engine::Ref<MatchOutcome> matchOutcome;
    /// Where the figures come from.
    engine::Ref<MatchFeed> matchFeed;
    /// The panel (inactive in the scene), made active at the end.
    engine::Ref<engine::SceneObject> panel;
    /// Shows "#3 of 13".
    engine::Ref<engine::Text> placementText;
    /// Shows kills, damage dealt and time survived, one a line.
    engine::Ref<engine::Text> statsText;
    /// The scene the menu button loads.
    std::string menuScene = "SchoolSceneMenu";

    // State: the figures as the match ended.
    bool shown = false;
    /// 1 for the last one standing; otherwise one more than those still standing.
    int placement = 0;
    int playerCount = 0;
    int kills = 0;
    float damageDealt = 0.0f;
    float timeSurvived = 0.0f;

    void Update() override;

    /// Loads the match scene anew.
    void PlayAgain();
    /// Loads the menu scene.
    void Menu();

    static void Describe(engine::TypeBuilder<EndScreen>& t);

  private:
    void Show(int outcome);
};
