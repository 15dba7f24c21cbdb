/*
 * Drains health through one path: zone hits and shots both end in LoseHealth, which updates the
 * label and destroys the object. Update starts a DoDamageRoutine outside the circle, and `_wait`
 * keeps it from starting another until the pause ends.
 */
#include "zone/SimpleHealth.h"

#include "common/NumberText.h"
#include "zone/Zone.h"

namespace Cirvane {

namespace {
/// At or below this the label turns red.
constexpr float kLowHealth = 25.0f;
constexpr float kSecondsBetweenHits = 1.0f;
}  // namespace

void SimpleHealth::Start() {
    // The starting value shows green whatever it is.
    if (HealthText)
        HealthText->SetText("Health: <color=green>" + common::FormatFloat(Health) + "</color>");
}

engine::Routine SimpleHealth::DoDamageRoutine() {
    _wait = true;
    DoDamage();
    co_await engine::WaitForSeconds(kSecondsBetweenHits);
    _wait = false;
}

void SimpleHealth::DoDamage() {
    Zone* zone = Singleton<Zone>::Instance();
    if (!zone) return;
    // Step 0 costs 1 health a hit, step 2 costs 3.
    LoseHealth(static_cast<float>(zone->CurStep() + 1));
}

void SimpleHealth::LoseHealth(float amount) {
    Health -= amount;
    if (HealthText) {
        // Exactly 25 is already red; 25.5 is still green.
        const char* colour = Health > kLowHealth ? "<color=green>" : "<color=red>";
        HealthText->SetText("Health: " + std::string(colour) + common::FormatFloat(Health) +
                            "</color>");
    }
    // Comes after the label, so the final value is written before the object goes.
    if (Health <= 0.0f) engine::Destroy(&gameObject());
}

void SimpleHealth::Describe(engine::TypeBuilder<SimpleHealth>& t) {
    t.Name("Cirvane.SimpleHealth");
    t.Field("Health", &SimpleHealth::Health);
    t.Field("HealthText", &SimpleHealth::HealthText);
    t.Working("_wait", &SimpleHealth::_wait);
}

}  // namespace Cirvane
