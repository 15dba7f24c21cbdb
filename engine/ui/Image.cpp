#include "engine/ui/Image.h"

#include "engine/core/Codecs.h"

namespace engine {

void Image::Describe(TypeBuilder<Image>& t) {
    t.Name("Image");
    t.Field("color", &Image::color);
    t.Field("sprite", &Image::sprite);
    t.Property<float>(
        "fillAmount", [](const Image& x) { return x.fillAmount(); },
        [](Image& x, float v) { x.SetFillAmount(v); });
}

}  // namespace engine
