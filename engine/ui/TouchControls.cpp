/*
 * Registers the marker's type name; it exposes no fields.
 */
#include "engine/ui/TouchControls.h"

namespace engine {

void TouchControls::Describe(TypeBuilder<TouchControls>& t) {
    t.Name("TouchControls");
}

}  // namespace engine
