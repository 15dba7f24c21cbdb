/*
 * Keeps one registered manager per run and creates the chosen character at the spawn point. Awake
 * claims the class-wide slot or destroys its own object when another manager holds it, and
 * Instance reads that slot, so code that asks before Awake must expect null. SetLocalPlayer maps
 * an identifier to a template and clones it.
 */
#include "characters/TarvexGameManager.h"

#include "engine/media/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "packages/character/DrawHideWeapons.h"
#include "packages/character/ItemListData.h"

namespace {
/// `tarvexGameManagerInstance`: class-wide, one per run.
struct RegisteredManager {
    engine::Ref<TarvexGameManager> tarvexGameManagerInstance;
};
// Looked up through the current Runtime on each call, so no C++ static carries the slot from one
// run into the next.
RegisteredManager& Registered() {
    return engine::Runtime::Require().ClassState<RegisteredManager>();
}
}  // namespace

TarvexGameManager* TarvexGameManager::Instance() {
    return Registered().tarvexGameManagerInstance.Get();
}

void TarvexGameManager::Awake() {
    RegisteredManager& registered = Registered();
    TarvexGameManager* current = registered.tarvexGameManagerInstance.Get();
    // The second test lets Awake run again on the registered manager without destroying it.
    if (current && current != this) {
        // Destroys the whole object, not just this component; the return then leaves the slot with
        // the first manager.
        engine::Destroy(&gameObject());
        return;
    }
    registered.tarvexGameManagerInstance = this;
}

void TarvexGameManager::SetLocalPlayer(CharacterIdentifier identifier) {
    // Points at the template inside `characterTemplates`, and is never null after the switch,
    // because the default case returns.
    const engine::Template* chosen = nullptr;
    switch (identifier) {
        case CharacterIdentifier::MARIA:
            chosen = &characterTemplates.maira;
            break;
        case CharacterIdentifier::ZAIN:
            chosen = &characterTemplates.zain;
            break;
        case CharacterIdentifier::VARUZUR:
            chosen = &characterTemplates.varuzur;
            break;
        case CharacterIdentifier::DAMIEN:
            chosen = &characterTemplates.damien;
            break;
        default:
            // `none` and values outside the four characters create nothing.
            return;
    }
    const engine::Vector3 position = playerSpawnPos->position();
    const engine::Quaternion rotation = playerSpawnPos->rotation();
    // Each call creates one more character: the method neither removes an earlier one nor records
    // the clone in `localPlayer`.
    engine::Instantiate(*chosen, position, rotation);
}

void TarvexGameManager::LocalPlayer::Describe(engine::RecordBuilder<LocalPlayer>& r) {
    r.Field("character", &LocalPlayer::character);
    r.Field("uiForActions", &LocalPlayer::uiForActions);
    r.Field("uiFill", &LocalPlayer::uiFill);
    r.Field("abilityIcon", &LocalPlayer::abilityIcon);
    r.Field("uiCanvas", &LocalPlayer::uiCanvas);
    r.Field("uiLock", &LocalPlayer::uiLock);
    r.Field("vDrawHide", &LocalPlayer::vDrawHide);
    r.Field("camerax", &LocalPlayer::camerax);
    r.Field("ui", &LocalPlayer::ui);
    r.Field("vItemList", &LocalPlayer::vItemList);
}

void TarvexGameManager::CharacterTemplateHolder::Describe(
    engine::RecordBuilder<CharacterTemplateHolder>& r) {
    r.Field("varuzur", &CharacterTemplateHolder::varuzur);
    r.Field("damien", &CharacterTemplateHolder::damien);
    r.Field("zain", &CharacterTemplateHolder::zain);
    r.Field("maira", &CharacterTemplateHolder::maira);
}

void TarvexGameManager::Describe(engine::TypeBuilder<TarvexGameManager>& t) {
    t.Name("TarvexGameManager");
    // The two records go in as single fields; their inner names come from their own Describe
    // methods.
    t.Field("localPlayer", &TarvexGameManager::localPlayer);
    t.Field("characterTemplates", &TarvexGameManager::characterTemplates);
    t.Field("playerSpawnPos", &TarvexGameManager::playerSpawnPos);
    t.Operation("SetLocalPlayer", &TarvexGameManager::SetLocalPlayer);
}
