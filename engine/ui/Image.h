#pragma once
/// An image on the screen: a sprite tinted by a colour, drawn whole (Simple) or cut by its fill
/// amount (Filled): from one side (Horizontal, Vertical) or swept round a corner, an edge's middle
/// or the centre (Radial90, Radial180, Radial360), as cooldown and loading indicators are.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Image : public Component {
  public:
    /// The tint; white shows the sprite as it is.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// The sprite's asset name ("" for none: a plain rectangle of `color`).
    std::string sprite;

    /// How the image is drawn; only a Filled image heeds its fill amount. Scenes set it as
    /// "imageType".
    enum class Type { Simple = 0, Filled = 3 };
    Type type = Type::Simple;

    /// How a Filled image grows with its fill amount.
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    FillMethod fillMethod = FillMethod::Radial360;

    /// How much of the image is drawn, 0..1.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

    /// Where the fill starts, by method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
    /// Radial90 the corner it turns round, 0 bottom-left, 1 top-left, 2 top-right,
    /// 3 bottom-right; Radial180 the edge, 0 bottom, 1 left, 2 top, 3 right; Radial360 the
    /// direction from the centre it starts at, 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin() const { return fillOrigin_; }
    /// Refuses (std::invalid_argument) an origin outside 0..3.
    void SetFillOrigin(int origin);
    /// Whether a radial fill sweeps clockwise.
    bool fillClockwise = true;

    /// The part of the image drawn, in the image's own coordinates (0..1 across and up from its
    /// bottom-left corner, which are also the sprite's): a fan of triangles (first point, point
    /// i, point i + 1), empty when nothing shows.
    std::vector<Vector2> DrawnArea() const;

    static void Describe(TypeBuilder<Image>& t);

  private:
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
};

}  // namespace engine
