/*
 * Describes the component to reflection: the shared renderer fields, then its shadow mode.
 */
#include "engine/media/MeshRenderer.h"

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Name("MeshRenderer");
    DescribeRenderer(t);
    t.Field("shadowCastingMode", &MeshRenderer::shadowCastingMode);
}

}  // namespace engine
