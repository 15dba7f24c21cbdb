/*
 * Keeps the match's counts from two sources: landed shots, which arrive as events, and the state
 * of the player and the shooters, which is polled each frame. `OnShot` adds to the player's
 * figures and writes feed entries; `Update` runs the survival clock, expires entries and recounts
 * the living. `playerGone_` ties the two together: whichever learns of the player's end first sets
 * it, so the end is reported once. `killFeed` and `entryEnds_` are parallel lists and must be
 * changed together.
 */
#include "characters/MatchFeed.h"

#include <algorithm>

#include "characters/MatchStartup.h"
#include "engine/ui/Text.h"
#include "packages/character/AIShooter.h"
#include "packages/character/Damageable.h"

namespace {
constexpr const char* kZone = "the zone";
}  // namespace

void MatchFeed::OnEnable() {
    listener_ = character::ShotsLanded().AddListener(
        [this](const character::LandedShot& shot) { OnShot(shot); });
}

void MatchFeed::OnDisable() {
    character::ShotsLanded().RemoveListener(listener_);
}

void MatchFeed::Start() {
    // The list is taken once, so a shooter created later counts neither here nor in
    // `AliveShooters`.
    for (auto* shooter : engine::FindObjectsOfType<character::AIShooter>())
        shooters_.emplace_back(shooter);
    // The one added is the local player, counted even if the character has not spawned yet.
    playerCount = static_cast<int>(shooters_.size()) + 1;
    aliveCount = playerCount;
    ShowAlive();
}

int MatchFeed::AliveShooters() const {
    int alive = 0;
    for (const auto& shooter : shooters_) {
        // A reference whose shooter no longer exists tests false and so counts as dead.
        if (shooter && shooter->IsAlive()) ++alive;
    }
    return alive;
}

void MatchFeed::Update() {
    const float now = engine::Time::time();
    MatchStartup& startup = *matchStartup;
    const bool spawned = startup.localCharacter.WasSet();
    // `playerGone_` ends the player's life here even while the character object still exists after
    // a fatal shot.
    const bool playerAlive = spawned && startup.localCharacter && !playerGone_;
    if (playerAlive) {
        // A negative `spawnedAt_` means no live frame has been seen yet. Once the player is gone
        // this branch no longer runs, and `timeSurvived` keeps its last value.
        if (spawnedAt_ < 0.0f) spawnedAt_ = now;
        timeSurvived = now - spawnedAt_;
    } else if (spawned && !playerGone_) {
        // Gone without a shot that ended them: the zone wore them down.
        playerGone_ = true;
        // A name already stored is kept, so the zone is blamed only when nothing else was.
        if (eliminatedBy.empty()) {
            eliminatedBy = kZone;
            AddEntry("The zone eliminated you");
        }
    }

    // Entries leave in the order they came.
    size_t expired = 0;
    // Entries are added in time order with the same `entryTime`, so the earliest end is at the
    // front and the scan can stop at the first entry still due to show.
    while (expired < entryEnds_.size() && entryEnds_[expired] <= now)
        ++expired;
    if (expired > 0) {
        killFeed.erase(killFeed.begin(), killFeed.begin() + static_cast<long>(expired));
        entryEnds_.erase(entryEnds_.begin(), entryEnds_.begin() + static_cast<long>(expired));
        ShowFeed();
    }

    aliveCount = AliveShooters() + (playerAlive ? 1 : 0);
    ShowAlive();
}

void MatchFeed::OnShot(const character::LandedShot& shot) {
    engine::SceneObject* player = matchStartup ? matchStartup->localCharacter.Get() : nullptr;
    if (!player) return;
    const bool byPlayer = shot.shooter == player;
    // Must come before the tallies below, or damage to oneself would count as damage dealt and
    // one's own death as a kill.
    if (shot.shooter == shot.victim) {  // caught in one's own blast: no hit, and no kill
        if (shot.killed && shot.victim == player) {
            playerGone_ = true;
            eliminatedBy = player->name();
            AddEntry("You eliminated yourself (" + shot.weapon + ")");
        }
        return;
    }
    // Tallied before the check for a kill, so the fatal shot's damage counts too.
    if (byPlayer) {
        ++hitsLanded;
        damageDealt += shot.damage;
    }
    if (!shot.killed) return;
    if (byPlayer) {
        ++kills;
        std::string entry = "You eliminated " + shot.victim->name();
        if (!shot.weapon.empty()) entry += " (" + shot.weapon + ")";
        AddEntry(std::move(entry));
    } else if (shot.victim == player) {
        // Setting the flag and the name here keeps `Update` from blaming the zone when the
        // character disappears. Kills between AI shooters match neither branch and make no entry.
        playerGone_ = true;
        eliminatedBy = shot.shooter->name();
        AddEntry(eliminatedBy + " eliminated you");
    }
}

void MatchFeed::AddEntry(std::string entry) {
    killFeed.push_back(std::move(entry));
    entryEnds_.push_back(engine::Time::time() + entryTime);
    // The newest entry stays even if `feedLength` is zero or negative. With a length of 4, a fifth
    // entry pushes out the first.
    while (static_cast<int>(killFeed.size()) > std::max(feedLength, 1)) {
        killFeed.erase(killFeed.begin());
        entryEnds_.erase(entryEnds_.begin());
    }
    ShowFeed();
}

void MatchFeed::ShowFeed() {
    engine::Text* text = feedText.Get();
    if (!text) return;
    std::string lines;
    for (const auto& entry : killFeed) {
        if (!lines.empty()) lines += '\n';
        lines += entry;
    }
    text->SetText(std::move(lines));
}

void MatchFeed::ShowAlive() {
    // The text is rebuilt only when the number changes; `shownAlive_` starts at -1, which no count
    // equals, so the first call always writes.
    if (aliveCount == shownAlive_) return;
    shownAlive_ = aliveCount;
    if (engine::Text* text = aliveText.Get()) text->SetText("Alive: " + std::to_string(aliveCount));
}

void MatchFeed::Describe(engine::TypeBuilder<MatchFeed>& t) {
    t.Name("MatchFeed");
    t.Field("matchStartup", &MatchFeed::matchStartup);
    t.Field("aliveText", &MatchFeed::aliveText);
    t.Field("feedText", &MatchFeed::feedText);
    t.Field("feedLength", &MatchFeed::feedLength);
    t.Field("entryTime", &MatchFeed::entryTime);
    t.Field("aliveCount", &MatchFeed::aliveCount);
    t.Field("playerCount", &MatchFeed::playerCount);
    t.Field("killFeed", &MatchFeed::killFeed);
    t.Field("kills", &MatchFeed::kills);
    t.Field("hitsLanded", &MatchFeed::hitsLanded);
    t.Field("damageDealt", &MatchFeed::damageDealt);
    t.Field("timeSurvived", &MatchFeed::timeSurvived);
    t.Field("eliminatedBy", &MatchFeed::eliminatedBy);
}
