#include "engine/ui/RawImage.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Codecs.h"

namespace engine {

namespace {

/// The shown rectangle's centre and its two axes across and up, each as long as the rectangle.
struct Frame {
    Vector2 centre, across, up;
};

Frame FrameOf(const RawImage& image) {
    const float angle = glm::radians(image.uvRotation);
    const Vector2 right(std::cos(angle), -std::sin(angle));
    const Vector2 up(std::sin(angle), std::cos(angle));
    return {image.uvRect.center(), right * image.uvRect.width, up * image.uvRect.height};
}

/// The part of a convex polygon on the side of a line where `inside` holds (one step of
/// Sutherland and Hodgman's clipping).
template <class Inside, class Cross>
std::vector<Vector2> ClipBy(const std::vector<Vector2>& polygon, Inside inside, Cross cross) {
    std::vector<Vector2> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    return out;
}

}  // namespace

Vector2 RawImage::UvAt(const Vector2& local) const {
    const Frame f = FrameOf(*this);
    return f.centre + f.across * (local.x - 0.5f) + f.up * (local.y - 0.5f);
}

std::vector<Vector2> RawImage::DrawnArea() const {
    if (uvRect.width <= 0.0f || uvRect.height <= 0.0f) return {};
    // The shown rectangle in the texture, cut to the texture's square, then back into the
    // element's own coordinates.
    std::vector<Vector2> polygon{UvAt({0, 0}), UvAt({1, 0}), UvAt({1, 1}), UvAt({0, 1})};
    for (int axis = 0; axis < 2; ++axis) {
        for (float edge : {0.0f, 1.0f}) {
            const bool below = edge > 0.5f;
            polygon = ClipBy(
                polygon,
                [&](const Vector2& p) { return below ? p[axis] <= edge : p[axis] >= edge; },
                [&](const Vector2& a, const Vector2& b) {
                    return a + (b - a) * ((edge - a[axis]) / (b[axis] - a[axis]));
                });
        }
    }
    if (polygon.size() < 3) return {};
    const Frame f = FrameOf(*this);
    for (Vector2& p : polygon) {
        const Vector2 d = p - f.centre;
        p = Vector2(0.5f + glm::dot(d, f.across) / glm::dot(f.across, f.across),
                    0.5f + glm::dot(d, f.up) / glm::dot(f.up, f.up));
    }
    return polygon;
}

void Rect::Describe(RecordBuilder<Rect>& r) {
    r.Field("x", &Rect::x);
    r.Field("y", &Rect::y);
    r.Field("width", &Rect::width);
    r.Field("height", &Rect::height);
}

void RawImage::Describe(TypeBuilder<RawImage>& t) {
    t.Name("RawImage");
    t.Field("color", &RawImage::color);
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
    t.Field("uvRotation", &RawImage::uvRotation);
    t.Operation("SetEnabled", &RawImage::SetEnabled);
}

}  // namespace engine
