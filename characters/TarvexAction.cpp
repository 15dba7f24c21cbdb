/*
 * Runs the ability as a cycle of recharging, ready and spent. Update adds game time to
 * `actionCoolTime`; LateUpdate shows the share on the fill and, once it is full, schedules
 * SetActionIfRecharged, which goes on to SetAction and so stops the timer. SetZeroAction empties
 * the timer and starts it again. In tutorial mode both frame steps return at once, and
 * SetZeroAction calls SetAction directly.
 */
#include "characters/TarvexAction.h"

#include "characters/TarvexActionMode.h"

#include "engine/media/Animator.h"
#include "engine/media/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "packages/character/GenericAnimationAction.h"

namespace {
constexpr float kDefaultRestoreTime = 120.0f;
const std::string kEmission = "_EMISSION";

/// The component of type T on `object`; its absence is a missing reference.
template <class T>
T& Require(const engine::SceneObject& object, const char* what) {
    T* found = object.GetComponent<T>();
    if (!found) {
        throw engine::MissingReferenceError(std::string("there is no ") + what + " on '" +
                                            object.Path() + "'");
    }
    return *found;
}
}  // namespace

// These initialisers win over the in-class values 0 and false, so a new component starts with 120
// seconds to recharge and with tutorial mode on.
TarvexAction::TarvexAction() : actionRestoreTime(kDefaultRestoreTime), isTuto(true) {}

// The destructor is pure virtual, yet it needs this body because every derived destructor calls
// it.
TarvexAction::~TarvexAction() = default;

void TarvexAction::TurnOffAbility(int i) {
    if (i == 1) isUsingAbility = false;
    if (i == 2) isUsingAbility = true;
}

void TarvexAction::Awake() {
    genericAnimation = GetComponent<character::GenericAnimationAction>();
    startCountDown = true;
    Require<engine::Image>(uiCanvas->gameObject(), "image").SetEnabled(false);
}

void TarvexAction::Update() {
    if (isTuto || !startCountDown) return;
    abilityIcon->gameObject().SetActive(false);
    uiFill->gameObject().SetActive(true);
    actionCoolTime += engine::Time::deltaTime();
}

void TarvexAction::LateUpdate() {
    if (isTuto) return;
    // The share is not clamped here: 30 of 120 seconds gives 0.25, and the last step can pass 1
    // slightly.
    uiFill->SetFillAmount(actionCoolTime / actionRestoreTime);
    if (actionCoolTime >= actionRestoreTime) {
        uiCanvas->SetEnabled(true);
        // The timer stays full until the ability is spent, so this branch schedules the call again
        // in each late step outside the tutorial. The string is the name that DescribeAction
        // registers.
        Invoke("SetActionIfRecharged", 0.0f);
    }
}

void TarvexAction::SetActionIfRecharged() {
    // The call was scheduled by a late step that found the ability recharged. When the ability
    // has been spent since (an animation event in this frame's per-frame pass), making it ready
    // now would undo the spend, so it waits for the next recharge.
    if (actionCoolTime >= actionRestoreTime) SetAction();
}

void TarvexAction::SetAction() {
    blueVaruzur->EnableKeyword(kEmission);
    genericAnimation->SetEnabled(true);
    // Holds Update back: no more time is added, and the icon and fill objects are no longer
    // switched each frame.
    startCountDown = false;
    Require<engine::Image>(uiCanvas->gameObject(), "image").SetEnabled(true);
    uiForActions->SetActive(true);
}

void TarvexAction::SetZeroAction(int i) {
    if (i != 1) return;
    genericAnimation->SetEnabled(false);
    uiCanvas->SetEnabled(false);
    Require<engine::Image>(*uiForActions, "image").SetEnabled(false);
    Require<engine::CanvasGroup>(*uiForActions, "canvas group").alpha = 1.0f;
    blueVaruzur->DisableKeyword(kEmission);
    actionCoolTime = 0.0f;
    startCountDown = true;
    uiLock->SetActive(false);
    // Must stay last: SetAction switches the glow and the animation action back on and stops the
    // timer, all of which the lines above have just set the other way.
    if (isTuto) SetAction();
}

template <class T>
void TarvexAction::DescribeAction(engine::TypeBuilder<T>& t) {
    t.Field("character", &TarvexAction::character);
    t.Field("isUsingAbility", &TarvexAction::isUsingAbility);
    t.Field("genericAnimation", &TarvexAction::genericAnimation);
    t.Field("startCountDown", &TarvexAction::startCountDown);
    t.Field("actionCoolTime", &TarvexAction::actionCoolTime);
    t.Field("actionRestoreTime", &TarvexAction::actionRestoreTime);
    t.Field("uiForActions", &TarvexAction::uiForActions);
    t.Field("blueVaruzur", &TarvexAction::blueVaruzur);
    t.Field("uiFill", &TarvexAction::uiFill);
    t.Field("abilityIcon", &TarvexAction::abilityIcon);
    t.Field("uiCanvas", &TarvexAction::uiCanvas);
    t.Field("uiLock", &TarvexAction::uiLock);
    t.Field("isTuto", &TarvexAction::isTuto);
    t.Operation("TurnOffAbility", &TarvexAction::TurnOffAbility);
    t.Operation("SetAction", &TarvexAction::SetAction);
    t.Operation("SetZeroAction", &TarvexAction::SetZeroAction);
    t.Operation("SetActionIfRecharged", &TarvexAction::SetActionIfRecharged);
}

// The template's body is in this source file, while TarvexActionMode.cpp calls it; without this
// instantiation that call would not link.
template void TarvexAction::DescribeAction(engine::TypeBuilder<TarvexActionMode>& t);

void TarvexAction::Describe(engine::TypeBuilder<TarvexAction>& t) {
    t.Name("TarvexAction");
    DescribeAction(t);
}
