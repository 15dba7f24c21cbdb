/*
 * Polls the match outcome once a frame and, on the first value other than 0, turns the match
 * feed's figures into the end panel. `Update` hands that value to `Show`, which copies the figures
 * into this component's own fields, writes the two texts from the copies and then activates the
 * panel. `shown` is a one-way latch, so the figures stay as they were at that moment. `PlayAgain`
 * and `Menu` then leave by loading a scene.
 */
#include "characters/EndScreen.h"

#include <cmath>

#include "characters/MatchFeed.h"
#include "characters/MatchOutcome.h"
#include "common/NumberText.h"
#include "engine/ui/Text.h"

namespace {

/// "4:07" for 247 seconds.
std::string MinutesAndSeconds(float seconds) {
    // Fractions are dropped, so 59.9 reads "0:59", and a negative time is held at "0:00".
    const int whole = std::max(0, static_cast<int>(std::floor(seconds)));
    const int s = whole % 60;
    // Seconds below ten get a leading zero: 65 gives 1 and 5, so "1:05".
    return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}
}  // namespace

void EndScreen::Update() {
    if (shown) return;
    const int outcome = matchOutcome->outcome;
    if (outcome != 0) Show(outcome);
}

void EndScreen::Show(int outcome) {
    const MatchFeed& feed = *matchFeed;
    // On a win the player is still alive and the feed's clock keeps running; latching here keeps
    // the panel at the time of the win.
    shown = true;
    playerCount = feed.playerCount;
    // Counts the live shooters now instead of reading `feed.aliveCount`, which dates from the
    // feed's last update and may still include the player. Out with two shooters standing gives 2
    // + 1, placement 3.
    placement = outcome == MatchOutcome::kLastStanding ? 1 : feed.AliveShooters() + 1;
    kills = feed.kills;
    damageDealt = feed.damageDealt;
    timeSurvived = feed.timeSurvived;
    if (engine::Text* text = placementText.Get())
        text->SetText("#" + std::to_string(placement) + " of " + std::to_string(playerCount));
    if (engine::Text* text = statsText.Get()) {
        text->SetText("Kills: " + std::to_string(kills) +
                      "\nDamage dealt: " + common::FormatWhole(damageDealt) +
                      "\nTime survived: " + MinutesAndSeconds(timeSurvived));
    }
    // Activated last, so the panel never appears with unfilled texts.
    if (engine::SceneObject* p = panel.Get()) p->SetActive(true);
}

void EndScreen::PlayAgain() {
    engine::SceneManager::LoadScene(engine::SceneManager::activeSceneName());
}

void EndScreen::Menu() {
    engine::SceneManager::LoadScene(menuScene);
}

void EndScreen::Describe(engine::TypeBuilder<EndScreen>& t) {
    t.Name("EndScreen");
    t.Field("matchOutcome", &EndScreen::matchOutcome);
    t.Field("matchFeed", &EndScreen::matchFeed);
    t.Field("panel", &EndScreen::panel);
    t.Field("placementText", &EndScreen::placementText);
    t.Field("statsText", &EndScreen::statsText);
    t.Field("menuScene", &EndScreen::menuScene);
    t.Field("shown", &EndScreen::shown);
    t.Field("placement", &EndScreen::placement);
    t.Field("playerCount", &EndScreen::playerCount);
    t.Field("kills", &EndScreen::kills);
    t.Field("damageDealt", &EndScreen::damageDealt);
    t.Field("timeSurvived", &EndScreen::timeSurvived);
    t.Operation("PlayAgain", &EndScreen::PlayAgain);
    t.Operation("Menu", &EndScreen::Menu);
}
