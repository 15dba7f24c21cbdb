/*
 * Registers the element's placement under names, each bound straight to its member with no check
 * or conversion.
 */
#include "engine/ui/ScreenRect.h"

#include "engine/core/Codecs.h"

namespace engine {

void ScreenRect::Describe(TypeBuilder<ScreenRect>& t) {
    t.Name("ScreenRect");
    t.Field("screenPosition", &ScreenRect::screenPosition);
    t.Field("size", &ScreenRect::size);
    t.Field("rotation", &ScreenRect::rotation);
}

}  // namespace engine
