/*
 * Projects the safe zones, the player and the ground texture onto a map centred on the player, and
 * points the way back when the player is outside the current zone. `LateUpdate` does it in one
 * pass: it picks a heading, builds the map's axes and scale, then places everything through the
 * same `project` function, so rings and ground stay aligned. The pointer around the crosshair is
 * worked out separately from the camera's axes, so it is right whether or not the map turns.
 */
#include "characters/Minimap.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/MatchStartup.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerSettings.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"
#include "zone/Zone.h"

namespace {
// Drops the height: world x becomes the map's x and world z its y.
engine::Vector2 Flat(const engine::Vector3& v) {
    return {v.x, v.z};
}
}  // namespace

void Minimap::LateUpdate() {
    Cirvane::Zone* zone = Cirvane::Singleton<Cirvane::Zone>::Instance();
    engine::ScreenRect* rect = map.Get();
    // Without a zone there is no scale and without the map's rectangle no place to draw, so the
    // last values stay.
    if (!zone || !rect) return;
    engine::SceneObject* character = matchStartup->localCharacter.Get();
    const engine::Camera* camera = engine::Camera::main();
    const engine::Transform* view =
        camera ? &camera->transform() : (character ? &character->transform() : nullptr);

    // The turn: the camera's heading up when the player asks for it, else north up.
    heading = 0.0f;
    if (view && engine::PlayerSettingsOf(runtime()).minimapRotates()) {
        const engine::Vector2 ahead = Flat(view->forward());
        // With x as the first argument the angle runs from the z axis towards x: facing (0, 1)
        // gives 0 degrees, facing (1, 0) gives 90. The length check skips a view pointing straight
        // up or down, which has no heading.
        if (glm::length(ahead) > 1e-4f) heading = glm::degrees(std::atan2(ahead.x, ahead.y));
    }
    const float turn = glm::radians(heading);
    // The world directions that point right and up on the map. At heading 90 they are (0, -1) and
    // (1, 0), so a place 10 units along world x, straight ahead, lands above the centre.
    const engine::Vector2 right(std::cos(turn), -std::sin(turn));
    const engine::Vector2 up(std::sin(turn), std::cos(turn));

    // The projection: the player at the map's centre, the live circle's radius `fill` of the
    // map's half-size.
    const engine::Vector2 centre = rect->screenPosition;
    const float halfSize = 0.5f * std::min(rect->size.x, rect->size.y);
    const engine::Vector2 zoneCentre = Flat(zone->CurrentSafeZone.Position);
    // Without a character the map centres on the zone instead.
    const engine::Vector2 at = character ? Flat(character->transform().position()) : zoneCentre;
    // The lower bound keeps the scale finite when the zone has shrunk to nothing.
    const float worldRadius = std::max(zone->CurrentSafeZone.Radius, 1e-3f);
    // Map units per world unit: with a `fill` of 0.8, a half-size of 100 and a radius of 50, it is
    // 1.6. The map therefore zooms in as the zone shrinks.
    const float scale = fill * halfSize / worldRadius;
    auto project = [&](const engine::Vector2& world) {
        const engine::Vector2 offset = world - at;
        return centre + engine::Vector2(glm::dot(offset, right), glm::dot(offset, up)) * scale;
    };
    currentCentre = project(zoneCentre);
    currentRadius = zone->CurrentSafeZone.Radius * scale;
    nextCentre = project(Flat(zone->NextSafeZone.Position));
    nextRadius = zone->NextSafeZone.Radius * scale;
    if (engine::ScreenRect* ring = currentRing.Get()) {
        ring->screenPosition = currentCentre;
        // The rectangle's size is a diameter, hence twice the radius.
        ring->size = engine::Vector2(2.0f * currentRadius);
    }
    if (engine::ScreenRect* ring = nextRing.Get()) {
        ring->screenPosition = nextCentre;
        ring->size = engine::Vector2(2.0f * nextRadius);
    }
    // The offset of `at` from itself is zero, so this is always the map's centre.
    playerPoint = project(at);
    if (engine::ScreenRect* dot = playerDot.Get()) dot->screenPosition = playerPoint;

    // The ground: the square of the world the map covers, as a part of the texture.
    if (engine::RawImage* image = ground.Get();
        image && groundSize.x > 0.0f && groundSize.y > 0.0f) {
        // Turns the world position into a share of the ground: with `groundMin` at -100 and a size
        // of 200, position 0 gives 0.5.
        const engine::Vector2 uvCentre = (at - groundMin) / groundSize;
        // The map's size goes back to world units and then to a share of the ground: 200 / 1.6 =
        // 125 units, and 125 / 200 = 0.625. Centred on 0.5, the visible part starts at 0.1875.
        const engine::Vector2 uvSize = rect->size / scale / groundSize;
        image->uvRect = {uvCentre.x - 0.5f * uvSize.x, uvCentre.y - 0.5f * uvSize.y, uvSize.x,
                         uvSize.y};
        // The texture turns by the same heading as the projection, or the ground would drift from
        // the rings.
        image->uvRotation = heading;
    }

    outside = false;
    distance = 0.0f;
    if (character) {
        const float fromCentre = glm::length(at - zoneCentre);
        // Standing exactly on the edge still counts as inside.
        outside = fromCentre > zone->CurrentSafeZone.Radius;
        if (outside) {
            distance = fromCentre - zone->CurrentSafeZone.Radius;
            // The circle's direction as the camera sees it: ahead is up, its right is right.
            const engine::Vector2 towards = (zoneCentre - at) / fromCentre;
            // `view` cannot be null here: with a character present it is at least the character's
            // own transform.
            engine::Vector2 forward = Flat(view->forward());
            engine::Vector2 side = Flat(view->right());
            if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
            if (glm::length(side) > 1e-4f) side = glm::normalize(side);
            const engine::Vector2 onScreen(glm::dot(towards, side), glm::dot(towards, forward));
            // If the direction has no usable length, the pointer keeps its previous one.
            if (glm::length(onScreen) > 1e-4f) pointer = glm::normalize(onScreen);
        }
    }

    if (engine::ScreenRect* p = zonePointer.Get()) {
        // Switched only on a change, not every frame.
        if (p->gameObject().activeSelf() != outside) p->gameObject().SetActive(outside);
        if (outside) {
            p->screenPosition = crosshair + pointer * pointerRadius;
        }
    }
    const int metres = static_cast<int>(std::lround(distance));
    // The text is rebuilt only when the state or the rounded distance changes: moving from 12.1 to
    // 12.4 metres leaves it alone, 12.6 makes it 13.
    if (outside != shownOutside_ || metres != shownDistance_) {
        shownOutside_ = outside;
        shownDistance_ = metres;
        if (engine::Text* text = warningText.Get())
            text->SetText(outside ? "OUTSIDE THE ZONE: " + std::to_string(metres) +
                                        " m\n<color=red>Taking damage</color>"
                                  : "");
    }
}

// The entries up to `pointerRadius` are read by `LateUpdate`; those from `currentCentre` on are
// values it works out.
void Minimap::Describe(engine::TypeBuilder<Minimap>& t) {
    t.Name("Minimap");
    t.Field("matchStartup", &Minimap::matchStartup);
    t.Field("map", &Minimap::map);
    t.Field("currentRing", &Minimap::currentRing);
    t.Field("nextRing", &Minimap::nextRing);
    t.Field("playerDot", &Minimap::playerDot);
    t.Field("ground", &Minimap::ground);
    t.Field("groundMin", &Minimap::groundMin);
    t.Field("groundSize", &Minimap::groundSize);
    t.Field("zonePointer", &Minimap::zonePointer);
    t.Field("warningText", &Minimap::warningText);
    t.Field("fill", &Minimap::fill);
    t.Field("crosshair", &Minimap::crosshair);
    t.Field("pointerRadius", &Minimap::pointerRadius);
    t.Field("currentCentre", &Minimap::currentCentre);
    t.Field("currentRadius", &Minimap::currentRadius);
    t.Field("nextCentre", &Minimap::nextCentre);
    t.Field("nextRadius", &Minimap::nextRadius);
    t.Field("playerPoint", &Minimap::playerPoint);
    t.Field("heading", &Minimap::heading);
    t.Field("outside", &Minimap::outside);
    t.Field("distance", &Minimap::distance);
    t.Field("pointer", &Minimap::pointer);
}
