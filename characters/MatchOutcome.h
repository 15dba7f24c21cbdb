#pragma once
/// Says on the HUD how the match ended for the local player: out when the character is gone
/// (health spent, by the zone or by shots), the last one standing when every AI shooter is dead.
/// The camera stays on the scene either way; escape leads back to the menu.

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace engine {
class Text;
}
class MatchStartup;
namespace character {
class AIShooter;
}

class MatchOutcome : public engine::Component {
  public:
    /// Whose character counts as the local player.
    engine::Ref<MatchStartup> matchStartup;
    /// Where the outcome shows.
    engine::Ref<engine::Text> outcomeText;
    std::string outText = "YOU ARE OUT";
    std::string winText = "LAST ONE STANDING";

    /// The values of `outcome`.
    static constexpr int kPlaying = 0;
    static constexpr int kOut = 1;
    static constexpr int kLastStanding = 2;

    /// 0 while the match goes on, 1 out, 2 the last one standing.
    int outcome = kPlaying;

    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<MatchOutcome>& t);

  private:
    /// The match's AI shooters, as the match began (a deactivated one is still counted).
    std::vector<engine::Ref<character::AIShooter>> shooters_;
};
