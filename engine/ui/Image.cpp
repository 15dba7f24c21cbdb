#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/core/Codecs.h"

namespace engine {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
constexpr float kTiny = 1e-6f;

/// Where a ray from `from` (inside or on the unit square) at `angle` radians leaves the square.
Vector2 Exit(Vector2 from, float angle) {
    const Vector2 direction(std::cos(angle), std::sin(angle));
    float t = 2.0f;  // longer than the square's diagonal
    if (direction.x > kTiny) t = std::min(t, (1.0f - from.x) / direction.x);
    if (direction.x < -kTiny) t = std::min(t, -from.x / direction.x);
    if (direction.y > kTiny) t = std::min(t, (1.0f - from.y) / direction.y);
    if (direction.y < -kTiny) t = std::min(t, -from.y / direction.y);
    return from + direction * t;
}

/// The square swept round `pivot` from `start` through `sweep` radians, anticlockwise for a
/// positive turn: the pivot, where the first edge leaves the square, every corner passed, and
/// where the last edge leaves it.
std::vector<Vector2> Sweep(Vector2 pivot, float start, float sweep, float turn) {
    constexpr float kFull = 2.0f * std::numbers::pi_v<float>;
    std::vector<Vector2> fan{pivot, Exit(pivot, start)};
    struct Passed {
        float along;
        Vector2 corner;
    };
    std::vector<Passed> passed;
    for (Vector2 corner : {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}) {
        const Vector2 to = corner - pivot;
        if (std::abs(to.x) < kTiny && std::abs(to.y) < kTiny) continue;  // the pivot itself
        float along = std::fmod(turn * (std::atan2(to.y, to.x) - start), kFull);
        if (along < 0.0f) along += kFull;
        if (along > kTiny && along < sweep - kTiny) passed.push_back({along, corner});
    }
    std::sort(passed.begin(), passed.end(),
              [](const Passed& a, const Passed& b) { return a.along < b.along; });
    for (const Passed& p : passed)
        fan.push_back(p.corner);
    fan.push_back(Exit(pivot, start + turn * sweep));
    return fan;
}

}  // namespace

void Image::SetFillOrigin(int origin) {
    if (origin < 0 || origin > 3) {
        throw std::invalid_argument("a fill origin is 0, 1, 2 or 3, not " + std::to_string(origin));
    }
    fillOrigin_ = origin;
}

std::vector<Vector2> Image::DrawnArea() const {
    auto box = [](float left, float bottom, float right, float top) {
        return std::vector<Vector2>{{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    };
    if (type != Type::Filled) return box(0, 0, 1, 1);
    const float amount = fillAmount_;
    if (amount <= 0.0f) return {};

    const float turn = fillClockwise ? -1.0f : 1.0f;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            return fillOrigin_ == 1 ? box(1.0f - amount, 0, 1, 1) : box(0, 0, amount, 1);
        case FillMethod::Vertical:
            return fillOrigin_ == 1 ? box(0, 1.0f - amount, 1, 1) : box(0, 0, 1, amount);
        // A radial fill turns round its pivot through its range (90, 180 or 360 degrees). The
        // smaller ranges are centred on a middle direction; a clockwise sweep starts half the
        // range anticlockwise of it.
        case FillMethod::Radial90: {
            static const Vector2 corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            static const float middles[] = {45, 315, 225, 135};
            const float start = (middles[fillOrigin_] - turn * 45.0f) * kDegrees;
            return Sweep(corners[fillOrigin_], start, amount * 90.0f * kDegrees, turn);
        }
        case FillMethod::Radial180: {
            static const Vector2 edges[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float middles[] = {90, 0, 270, 180};
            const float start = (middles[fillOrigin_] - turn * 90.0f) * kDegrees;
            return Sweep(edges[fillOrigin_], start, amount * 180.0f * kDegrees, turn);
        }
        case FillMethod::Radial360: {
            static const float starts[] = {270, 0, 90, 180};
            return Sweep(Vector2(0.5f, 0.5f), starts[fillOrigin_] * kDegrees,
                         amount * 360.0f * kDegrees, turn);
        }
    }
    return box(0, 0, 1, 1);
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Name("Image");
    t.Field("color", &Image::color);
    t.Field("sprite", &Image::sprite);
    // Scene data names the component by "type": the image's own type goes by another name.
    t.Field("imageType", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Property<float>(
        "fillAmount", [](const Image& x) { return x.fillAmount(); },
        [](Image& x, float v) { x.SetFillAmount(v); }, Range{-1e09f, 1e09f});
    t.Property<int>(
        "fillOrigin", [](const Image& x) { return x.fillOrigin(); },
        [](Image& x, int v) { x.SetFillOrigin(v); });
    t.Field("fillClockwise", &Image::fillClockwise);
    // Scene events switch an image on and off as they would any behaviour.
    t.Operation("SetEnabled", &Image::SetEnabled);
}

}  // namespace engine
