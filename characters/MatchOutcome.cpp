/*
 * Decides once how the match ended by watching the local character and the shooters listed at the
 * start. `outcome` leaves `kPlaying` a single time, and later updates return at once.
 */
#include "characters/MatchOutcome.h"

#include "characters/MatchStartup.h"
#include "engine/ui/Text.h"
#include "packages/character/AIShooter.h"

void MatchOutcome::Start() {
    for (auto* shooter : engine::FindObjectsOfType<character::AIShooter>())
        shooters_.emplace_back(shooter);
}

void MatchOutcome::Update() {
    if (outcome != kPlaying) return;
    MatchStartup& startup = *matchStartup;
    if (!startup.localCharacter.WasSet()) return;  // not spawned yet
    // Set once but no longer there means the player is out. This is tested before the shooters, so
    // if the player and the last shooter go in the same frame, the result is out and not a win.
    if (!startup.localCharacter) {
        outcome = kOut;
        outcomeText->SetText(outText);
        return;
    }
    // Every AI shooter of the match, active or already put away after its death.
    bool anyAlive = false;
    for (const auto& shooter : shooters_) {
        if (shooter && shooter->IsAlive()) {
            anyAlive = true;
            break;
        }
    }
    // Without the check for an empty list, a scene with no AI shooters would be won as soon as the
    // player spawned.
    if (!shooters_.empty() && !anyAlive) {
        outcome = kLastStanding;
        outcomeText->SetText(winText);
    }
}

void MatchOutcome::Describe(engine::TypeBuilder<MatchOutcome>& t) {
    t.Name("MatchOutcome");
    t.Field("matchStartup", &MatchOutcome::matchStartup);
    t.Field("outcomeText", &MatchOutcome::outcomeText);
    t.Field("outText", &MatchOutcome::outText);
    t.Field("winText", &MatchOutcome::winText);
    t.Field("outcome", &MatchOutcome::outcome);
}
