#pragma once
/// `movement`, a sandbox controller: moves a character controller along its object's right and
/// forward directions from the keyboard axes. It applies neither gravity nor jumping; its
/// `jumpSpeed` and `gravity` are there for the scene only.

#include "engine/Engine.h"

namespace engine {
class CharacterController;
}

class movement : public engine::Component {
  public:
    engine::Ref<engine::CharacterController> characterController;
    float speed = 12.0f;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;

    void Update() override;

    static void Describe(engine::TypeBuilder<movement>& t);
};
