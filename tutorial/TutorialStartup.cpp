#include "tutorial/TutorialStartup.h"

#include "characters/MatchStartup.h"
#include "characters/TarvexActionMode.h"
#include "packages/character/GenericAnimationAction.h"
#include "packages/character/Inventory.h"
#include "tutorial/AbilityBlast.h"
#include "tutorial/TutorialManager.h"
#include "zone/SimpleHealth.h"

namespace {
/// The component of type T on the character; its absence is a missing reference.
template <class T>
T& Require(const engine::SceneObject& character, const char* what) {
    T* found = character.GetComponent<T>();
    if (!found) {
        throw engine::MissingReferenceError(std::string("there is no ") + what + " on '" +
                                            character.Path() + "'");
    }
    return *found;
}
}  // namespace

void TutorialStartup::Start() {
    engine::SceneObject& character = *matchStartup->localCharacter;
    TutorialManager& tutorial = *tutorialManager;

    // The tutorial makes the ability ready when it teaches it.
    TarvexActionMode& ability = Require<TarvexActionMode>(character, "TarvexActionMode");
    ability.isTuto = true;
    tutorial.tarvexAction = &ability;

    // Off before its first frame: its first reading of the zone would create one.
    if (auto* health = character.GetComponent<Cirvane::SimpleHealth>()) {
        health->SetEnabled(false);
        engine::Destroy(health);
    }

    // Taking up the tutorial's weapon (the pick-up deactivates it) is the next step.
    engine::Ref<TutorialManager> manager = &tutorial;
    engine::Ref<engine::SceneObject> weapon = tutorial.weapon;
    Require<character::Inventory>(character, "Inventory")
        .onPickUp.AddListener([manager, weapon](int) {
            if (weapon && !weapon->activeSelf()) manager->LookForEnemies();
        });

    // The ability's animation sets off the blast as it ends.
    AbilityBlast& blast = *abilityBlast;
    blast.shooter = &character.transform();
    engine::Ref<AbilityBlast> blastRef = &blast;
    Require<character::GenericAnimationAction>(character, "GenericAnimationAction")
        .OnEndAnimation.AddListener([blastRef] { blastRef->Fire(); });
}

void TutorialStartup::Describe(engine::TypeBuilder<TutorialStartup>& t) {
    t.Name("TutorialStartup");
    t.Field("matchStartup", &TutorialStartup::matchStartup);
    t.Field("tutorialManager", &TutorialStartup::tutorialManager);
    t.Field("abilityBlast", &TutorialStartup::abilityBlast);
}
