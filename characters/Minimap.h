#pragma once
/// The minimap in a corner of the HUD: the live safe circle and the next one, the local player's
/// dot, and, while the player stands outside the live circle, a pointer round the crosshair
/// towards the circle's centre with the distance to its edge and a warning that the zone hurts.
///
/// The map is centred on the local player and scaled so that the live circle's radius is `fill`
/// of the map's half-size h: a world point p lands at c + T(p - q) * (fill * h / R) on the screen,
/// with c the map's centre, q the player's position (the circle's centre while there is no
/// player) and R the circle's radius. T is the turn: none with north up (x, east, to the right and
/// z, north, up), or, with the player's setting "MinimapRotation" on, the one that puts the
/// camera's heading up. Under the circles the ground from above (`ground`) shows the same square
/// of the world, turned the same way: `groundMin` and `groundSize` say which square of the world
/// its texture covers. The map's RectMask2D clips the circles and the ground to its frame.

#include <string>

#include "engine/Engine.h"

namespace engine {
class RawImage;
class ScreenRect;
class Text;
}  // namespace engine
class MatchStartup;

class Minimap : public engine::Component {
  public:
    /// Whose character's position shows.
    engine::Ref<MatchStartup> matchStartup;
    /// The map's own rectangle (its centre and size place everything else).
    engine::Ref<engine::ScreenRect> map;
    /// Ring images sized to the two circles.
    engine::Ref<engine::ScreenRect> currentRing;
    engine::Ref<engine::ScreenRect> nextRing;
    engine::Ref<engine::ScreenRect> playerDot;
    /// The ground from above (optional), and the square of the world, x and z from its
    /// south-west corner, that its texture covers.
    engine::Ref<engine::RawImage> ground;
    engine::Vector2 groundMin{-200.0f, -200.0f};
    engine::Vector2 groundSize{400.0f, 400.0f};
    /// Shown only outside the circle: a pointer placed round the crosshair towards the circle,
    /// and the warning with the distance.
    engine::Ref<engine::ScreenRect> zonePointer;
    engine::Ref<engine::Text> warningText;
    /// Share of the map's half-size that the live circle fills.
    float fill = 0.9f;
    /// Where the crosshair sits and how far from it the pointer goes, in the canvas's units.
    engine::Vector2 crosshair{960.0f, 540.0f};
    float pointerRadius = 90.0f;

    // State, in the canvas's units.
    engine::Vector2 currentCentre{0.0f, 0.0f};
    float currentRadius = 0.0f;
    engine::Vector2 nextCentre{0.0f, 0.0f};
    float nextRadius = 0.0f;
    engine::Vector2 playerPoint{0.0f, 0.0f};
    /// Degrees clockwise from north that the map is turned by (0 with north up).
    float heading = 0.0f;
    bool outside = false;
    /// Metres from the player to the live circle's edge (0 inside).
    float distance = 0.0f;
    /// Unit direction on the screen from the crosshair towards the circle (up: ahead).
    engine::Vector2 pointer{0.0f, 1.0f};

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<Minimap>& t);

  private:
    bool shownOutside_ = true;
    int shownDistance_ = -1;
};
