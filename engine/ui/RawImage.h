#pragma once
/// An image that shows a part of a texture: the rectangle `uvRect` of it (in the texture's own
/// coordinates, 0..1 across and up from its bottom-left corner), turned about that rectangle's
/// centre by `uvRotation`, stretched over the element's rectangle and tinted by `color`. A map
/// that follows the player moves the rectangle; one that turns with the view turns it.
///
/// The element's point (s, t) (0..1 across and up from its bottom-left corner) shows the
/// texture at
///   c + (s - 1/2) w r + (t - 1/2) h f,   r = (cos a, -sin a),  f = (sin a, cos a),
/// with c the rectangle's centre, w and h its size and a = `uvRotation` in degrees clockwise: the
/// texture's direction f shows as up, so the picture appears turned anticlockwise by a. Where
/// that point lies beyond the texture's edges nothing is drawn.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

/// A rectangle from its bottom-left corner: `"uvRect": {"x", "y", "width", "height"}`.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;

    Vector2 center() const { return {x + 0.5f * width, y + 0.5f * height}; }
    bool operator==(const Rect&) const = default;

    static void Describe(RecordBuilder<Rect>& r);
};

class RawImage : public Component {
  public:
    /// The tint; white shows the texture as it is.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// The texture's asset name under sprites/, as an Image's sprite ("" for none: a plain
    /// rectangle of `color`).
    std::string texture;
    /// The part of the texture shown.
    Rect uvRect;
    /// Degrees, clockwise, that the shown part is turned by about its centre.
    float uvRotation = 0.0f;

    /// The texture coordinates at the element's point `local` (0..1 across and up).
    Vector2 UvAt(const Vector2& local) const;
    /// The part of the element that shows the texture, in its own coordinates: a fan of
    /// triangles (first point, point i, point i + 1) as Image::DrawnArea, empty when the shown
    /// rectangle misses the texture.
    std::vector<Vector2> DrawnArea() const;

    static void Describe(TypeBuilder<RawImage>& t);
};

}  // namespace engine
