#pragma once
/// Turns its object, once before its first frame, to face a camera.

#include "engine/Engine.h"

namespace Cirvane {

/// Faces a camera once: forward along the reverse of the camera's forward, world up as up.
class LookAtCamera : public engine::Component {
  public:
    /// The camera's object (its position and axes); optional.
    engine::Ref<engine::Transform> Camera;

    void Start() override;

    static void Describe(engine::TypeBuilder<LookAtCamera>& t);
};

}  // namespace Cirvane
