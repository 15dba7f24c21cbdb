/*
 * Start looks up the tutorial manager once, and OnTriggerEnter later sets a flag on it, so the
 * scene needs a manager by then.
 */
#include "characters/ApplyDamageX.h"

#include "engine/physics/Collider.h"
#include "tutorial/TutorialManager.h"

namespace {
/// "TutorialGoal" in the project settings.
constexpr int kGoalLayer = 9;
}  // namespace

void ApplyDamageX::Start() {
    tutorialManager = engine::FindObjectOfType<TutorialManager>();
}

void ApplyDamageX::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& entering = other.gameObject();
    // Objects on other layers pass through with no effect and stay active.
    if (entering.layer() != kGoalLayer) return;
    tutorialManager->congratulations = true;
    engine::Log::Info("APPLY DAMAGE");
    entering.SetActive(false);
}

void ApplyDamageX::Describe(engine::TypeBuilder<ApplyDamageX>& t) {
    t.Name("ApplyDamageX");
    t.Field("tutorialManager", &ApplyDamageX::tutorialManager);
}
