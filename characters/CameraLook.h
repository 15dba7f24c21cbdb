#pragma once
/// `cameraLook`, a sandbox controller: mouse look with the cursor locked; the pitch is clamped to
/// -90..90 degrees and the mouse's sideways movement turns the player's body. The mouse axes act
/// at their raw size (`speed` and `rotation` are not used).

#include "engine/Engine.h"

class cameraLook : public engine::Component {
  public:
    engine::Vector2 rotation{0.0f, 0.0f};
    float speed = 3.0f;
    /// The player's body, turned about its own up axis.
    engine::Ref<engine::Transform> player;
    /// The current pitch, degrees.
    float xrotation = 0.0f;

    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<cameraLook>& t);
};
