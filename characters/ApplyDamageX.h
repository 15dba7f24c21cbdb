#pragma once
/// The tutorial's goal: a trigger volume that completes the ability goal when an object of the
/// goal layer (9, "TutorialGoal") enters it, and deactivates that object. No health or damage
/// value is involved.

#include "engine/Engine.h"

class TutorialManager;

class ApplyDamageX : public engine::Component {
  public:
    /// The tutorial's manager: the first one on an active object, found before the first frame.
    engine::Ref<TutorialManager> tutorialManager;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<ApplyDamageX>& t);
};
