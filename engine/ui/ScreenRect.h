#pragma once
/// Where an interface element sits on the screen: the pixel position of its centre, measured from
/// the bottom-left corner as a camera's screen points are, and its size in pixels. Game code puts
/// a prompt over a world point with `SetScreenPosition(camera.WorldToScreenPoint(point))`.

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class ScreenRect : public Component {
  public:
    /// The centre, in pixels from the bottom-left corner of the screen.
    Vector2 screenPosition{0.0f, 0.0f};
    /// Width and height in pixels.
    Vector2 size{100.0f, 100.0f};
    /// Degrees its image is turned anticlockwise about its centre as drawn (a pointer round the
    /// crosshair); presses still land on the level rectangle.
    float rotation = 0.0f;

    void SetScreenPosition(const Vector2& position) { screenPosition = position; }
    /// Takes a camera's screen point as it is; its depth (z) is dropped.
    void SetScreenPosition(const Vector3& screenPoint) {
        screenPosition = Vector2(screenPoint.x, screenPoint.y);
    }

    static void Describe(TypeBuilder<ScreenRect>& t);
};

}  // namespace engine
