#pragma once
/// Draws the mesh of its object with its material.

#include "engine/media/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    static void Describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
