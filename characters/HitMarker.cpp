/*
 * Listens to landed shots while enabled and answers the local player's with a coloured mark and a
 * sound. `OnShot` picks the mark and sets `hideAt_`, the time at which `LateUpdate` takes it down
 * again. `shown` links the two and also ranks the marks: a kill replaces a hit, but a hit does not
 * replace a kill.
 */
#include "characters/HitMarker.h"

#include "characters/MatchStartup.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Image.h"
#include "packages/character/Damageable.h"

void HitMarker::OnEnable() {
    // The callback captures `this`, so the id is kept for `OnDisable` to remove it; a listener
    // left behind could be called on a destroyed component.
    listener_ = character::ShotsLanded().AddListener(
        [this](const character::LandedShot& shot) { OnShot(shot); });
    Show(false);
}

void HitMarker::OnDisable() {
    character::ShotsLanded().RemoveListener(listener_);
}

void HitMarker::OnShot(const character::LandedShot& shot) {
    engine::SceneObject* player = matchStartup ? matchStartup->localCharacter.Get() : nullptr;
    // Drops shots before the spawn or after the player is gone, shots by others, and the player's
    // own blast hitting the player.
    if (!player || shot.shooter != player || shot.victim == player) return;
    // A kill's mark is not cut short by a later plain hit.
    const float now = engine::Time::time();
    // A kill takes over whatever is showing and restarts the time, even when another kill's mark
    // is already up.
    if (shot.killed) {
        shown = Mark::Kill;
        ++killMarks;
        hideAt_ = now + killTime;
    } else if (shown != Mark::Kill) {
        shown = Mark::Hit;
        ++hitMarks;
        hideAt_ = now + hitTime;
    } else {
        // A plain hit during a kill mark is counted, but the mark and its end time stay as they
        // are.
        ++hitMarks;
    }
    if (engine::Image* image = marker.Get())
        image->color = shown == Mark::Kill ? killColor : hitColor;
    Show(true);
    // The clip follows the shot and not the mark, so a plain hit during a kill mark still plays
    // `hitClip`.
    if (engine::AudioSource* s = sound.Get()) s->PlayOneShot(shot.killed ? killClip : hitClip);
}

void HitMarker::LateUpdate() {
    // `hideAt_` counts only while a mark is up; clearing `shown` lets the next plain hit show its
    // own mark.
    if (shown != Mark::None && engine::Time::time() >= hideAt_) {
        shown = Mark::None;
        Show(false);
    }
}

void HitMarker::Show(bool enabled) {
    if (engine::Image* image = marker.Get()) image->SetEnabled(enabled);
}

void HitMarker::Describe(engine::TypeBuilder<HitMarker>& t) {
    t.Name("HitMarker");
    t.Field("matchStartup", &HitMarker::matchStartup);
    t.Field("marker", &HitMarker::marker);
    t.Field("hitColor", &HitMarker::hitColor);
    t.Field("killColor", &HitMarker::killColor);
    t.Field("hitTime", &HitMarker::hitTime);
    t.Field("killTime", &HitMarker::killTime);
    t.Field("sound", &HitMarker::sound);
    t.Field("hitClip", &HitMarker::hitClip);
    t.Field("killClip", &HitMarker::killClip);
    t.Field("shown", &HitMarker::shown);
    t.Field("hitMarks", &HitMarker::hitMarks);
    t.Field("killMarks", &HitMarker::killMarks);
}
