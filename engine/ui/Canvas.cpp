/*
 * Registers the canvas's two settings by name; Interface::Layout reads them for scaling and
 * drawing order.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Codecs.h"

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Name("Canvas");
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
