#pragma once
/// The match's running tally for the HUD: how many are still standing (the local player and the
/// AI shooters), a short feed of eliminations ("You eliminated Enemy 4 (AK-47)", "Enemy 7
/// eliminated you"), and the local player's own figures (kills, damage dealt, time survived)
/// that the end screen shows. It hears every landed shot of the run.

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace engine {
class Text;
}
class MatchStartup;
namespace character {
class AIShooter;
struct LandedShot;
}  // namespace character

class MatchFeed : public engine::Component {
  public:
    /// Whose character counts as the local player.
    engine::Ref<MatchStartup> matchStartup;
    /// Shows "Alive: N" (optional).
    engine::Ref<engine::Text> aliveText;
    /// Shows the feed's entries, the newest last (optional).
    engine::Ref<engine::Text> feedText;
    /// Entries shown at most at once; the oldest goes first.
    int feedLength = 4;
    /// Seconds an entry stays in the feed.
    float entryTime = 6.0f;

    // State.
    /// Those still standing: the local player (while alive) and the live AI shooters.
    int aliveCount = 0;
    /// Everyone the match began with: the local player and every AI shooter.
    int playerCount = 0;
    /// The entries on show, the oldest first.
    std::vector<std::string> killFeed;
    /// The local player's eliminations, landed shots and the damage they took away.
    int kills = 0;
    int hitsLanded = 0;
    float damageDealt = 0.0f;
    /// Seconds from the local player's spawn to now, or to their end.
    float timeSurvived = 0.0f;
    /// Who ended the local player ("" while alive): an AI shooter's name, or "the zone".
    std::string eliminatedBy;

    /// The AI shooters still alive.
    int AliveShooters() const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<MatchFeed>& t);

  private:
    void OnShot(const character::LandedShot& shot);
    void AddEntry(std::string entry);
    void ShowFeed();
    void ShowAlive();

    /// The match's AI shooters, as the match began (a deactivated one is still counted).
    std::vector<engine::Ref<character::AIShooter>> shooters_;
    /// When each entry of killFeed leaves.
    std::vector<float> entryEnds_;
    int listener_ = 0;
    float spawnedAt_ = -1.0f;
    bool playerGone_ = false;
    int shownAlive_ = -1;
};
