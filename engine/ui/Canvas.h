#pragma once
/// The root of a piece of screen interface. Every element beneath it (an object with a Text,
/// Image, Button, Slider, Toggle or InputField) is drawn on the screen, in hierarchy order: later
/// objects over earlier ones, canvases of a higher `sortingOrder` over lower ones.
///
/// A canvas with a `referenceResolution` is laid out for a screen of that size and scaled to the
/// window: an element's `ScreenRect` centre (x, y) lands at (x * W / w0, y * H / h0) of a W x H
/// window, and its size and font scale by min(W / w0, H / h0), so elements keep their place
/// relative to the corners and their proportions. Without one (the default) positions are window
/// pixels, as the camera's screen points are: prompts placed from `WorldToScreenPoint` belong on
/// such a canvas.

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Canvas : public Component {
  public:
    /// The screen size its layout is made for; (0, 0) for window pixels.
    Vector2 referenceResolution{0.0f, 0.0f};
    /// Canvases of a higher order draw over those of a lower one.
    int sortingOrder = 0;

    static void Describe(TypeBuilder<Canvas>& t);
};

}  // namespace engine
