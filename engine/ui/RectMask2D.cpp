/*
 * Registers the mask type, which adds no fields of its own.
 */
#include "engine/ui/RectMask2D.h"

namespace engine {

void RectMask2D::Describe(TypeBuilder<RectMask2D>& t) {
    t.Name("RectMask2D");
    t.Operation("SetEnabled", &RectMask2D::SetEnabled);
}

}  // namespace engine
