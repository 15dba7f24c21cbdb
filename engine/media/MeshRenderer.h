#pragma once
/// Draws the mesh of its object with its material, and casts its shadow as `shadowCastingMode`
/// says: "On", "Off" (for surfaces nothing lies below, such as the ground: the shadow map need
/// not hold them), or "ShadowsOnly" (casts a shadow but is not drawn).

#include "engine/media/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    enum class ShadowCastingMode { Off = 0, On = 1, ShadowsOnly = 3 };
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;

    static void Describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
