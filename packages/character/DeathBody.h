#pragma once
/// Leaves a body where the character fell: when its object is destroyed in play (its health ran
/// out), a new object takes its place, drawing the character's skinned mesh posed by an animator
/// of its own that plays the model's `clip` once and holds its last pose. Nothing is left when
/// the object goes because its scene unloads or the game quits.

#include <string>

#include "engine/Engine.h"

namespace engine {
class SkinnedMeshRenderer;
}

namespace character {

class DeathBody : public engine::Component {
  public:
    /// The character's drawn body (its mesh, material and model).
    engine::Ref<engine::SkinnedMeshRenderer> body;
    /// The model's clip the body plays.
    std::string clip = "Die";

    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<DeathBody>& t);
};

}  // namespace character
