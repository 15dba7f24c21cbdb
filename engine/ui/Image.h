#pragma once
/// An image on the screen: a sprite tinted by a colour, drawn filled up to a fraction.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Image : public Component {
  public:
    /// The tint; white shows the sprite as it is.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// The sprite's asset name ("" for none: a plain rectangle of `color`).
    std::string sprite;

    /// How much of the image is drawn, 0..1.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

    static void Describe(TypeBuilder<Image>& t);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
