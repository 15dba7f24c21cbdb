// The part of an image that its fill draws, without a window: each method from each origin in
// both directions, told by the area covered and by points inside and outside it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/Image.h"

using namespace engine;

namespace {

float Cross(Vector2 a, Vector2 b, Vector2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

float Area(const std::vector<Vector2>& fan) {
    float area = 0.0f;
    for (size_t i = 1; i + 1 < fan.size(); ++i)
        area += std::abs(Cross(fan[0], fan[i], fan[i + 1])) * 0.5f;
    return area;
}

bool Covers(const std::vector<Vector2>& fan, Vector2 p) {
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        float d1 = Cross(fan[0], fan[i], p), d2 = Cross(fan[i], fan[i + 1], p),
              d3 = Cross(fan[i + 1], fan[0], p);
        bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive)) return true;
    }
    return false;
}

}  // namespace

TEST(ImageFillTest, EachMethodCoversWhatItsOriginAndDirectionSay) {
    using M = Image::FillMethod;
    struct Case {
        const char* label;
        M method;
        int origin;
        bool clockwise;
        float amount;
        float area;
        Vector2 inside, outside;
    };
    const Case cases[] = {
        {"left", M::Horizontal, 0, true, 0.3f, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
        {"right", M::Horizontal, 1, true, 0.3f, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
        {"bottom", M::Vertical, 0, true, 0.25f, 0.25f, {0.5f, 0.1f}, {0.5f, 0.5f}},
        {"top", M::Vertical, 1, true, 0.25f, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        // Round the centre: from twelve o'clock a quarter clockwise is the upper right.
        {"360 top cw", M::Radial360, 2, true, 0.25f, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {"360 top ccw", M::Radial360, 2, false, 0.25f, 0.25f, {0.25f, 0.75f}, {0.75f, 0.75f}},
        {"360 bottom cw", M::Radial360, 0, true, 0.25f, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {"360 right cw", M::Radial360, 1, true, 0.5f, 0.5f, {0.5f, 0.1f}, {0.5f, 0.9f}},
        {"360 left cw", M::Radial360, 3, true, 0.125f, 0.125f, {0.1f, 0.6f}, {0.4f, 0.9f}},
        // By angle, not by area: 216 degrees end 36 degrees past six o'clock.
        {"360 most", M::Radial360, 2, true, 0.6f, 0.5908f, {0.75f, 0.25f}, {0.1f, 0.9f}},
        {"360 full", M::Radial360, 2, true, 1.0f, 1.0f, {0.1f, 0.9f}, {2.0f, 2.0f}},
        // Round a corner: clockwise from the bottom-left starts up its left edge.
        {"90 bottom-left cw", M::Radial90, 0, true, 0.5f, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {"90 bottom-left ccw", M::Radial90, 0, false, 0.5f, 0.5f, {0.8f, 0.2f}, {0.2f, 0.8f}},
        {"90 top-right cw", M::Radial90, 2, true, 0.5f, 0.5f, {0.8f, 0.2f}, {0.2f, 0.8f}},
        {"90 full", M::Radial90, 3, true, 1.0f, 1.0f, {0.1f, 0.9f}, {2.0f, 2.0f}},
        // Round an edge's middle.
        {"180 bottom cw", M::Radial180, 0, true, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"180 left ccw", M::Radial180, 1, false, 0.5f, 0.5f, {0.5f, 0.25f}, {0.5f, 0.75f}},
        {"180 top cw", M::Radial180, 2, true, 0.5f, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"180 right cw", M::Radial180, 3, true, 0.25f, 0.125f, {0.9f, 0.1f}, {0.5f, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image image;
        image.type = Image::Type::Filled;
        image.fillMethod = c.method;
        image.SetFillOrigin(c.origin);
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.amount);
        const std::vector<Vector2> fan = image.DrawnArea();
        EXPECT_NEAR(Area(fan), c.area, 1e-4f);
        EXPECT_TRUE(Covers(fan, c.inside));
        EXPECT_FALSE(Covers(fan, c.outside));
    }
}

TEST(ImageFillTest, OnlyAFilledImageHeedsItsAmountAndNothingShowsAtZero) {
    Image image;
    image.SetFillAmount(0.2f);
    EXPECT_NEAR(Area(image.DrawnArea()), 1.0f, 1e-6f);  // Simple: the whole sprite
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Vertical;
    EXPECT_NEAR(Area(image.DrawnArea()), 0.2f, 1e-4f);
    image.SetFillAmount(0.0f);
    EXPECT_TRUE(image.DrawnArea().empty());
    EXPECT_THROW(image.SetFillOrigin(-1), std::invalid_argument);
}
