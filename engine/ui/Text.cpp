#include "engine/ui/Text.h"

#include "engine/core/Codecs.h"

namespace engine {

void Text::Describe(TypeBuilder<Text>& t) {
    t.Name("Text");
    t.Property<std::string>(
        "text", [](const Text& x) { return x.text(); },
        [](Text& x, std::string v) { x.SetText(std::move(v)); });
    t.Field("color", &Text::color);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
}

}  // namespace engine
