/*
 * Turns key and fire input into a grenade taken in hand, shown as a path and thrown. `held` says
 * what is in hand, while the stock is the matching ids in the inventory's `items`: Hold refuses a
 * kind with none left, and Throw erases one id. A throw empties the hand and sets
 * `gunBackOnRelease_`; Update calls PutAway once the fire input is up, so the press that threw the
 * grenade does not also fire the gun. Shooter's `weaponsHidden` is read here but never written,
 * and while it is set neither the gun nor the held model is brought back.
 */
#include "packages/character/GrenadeThrower.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/media/LineRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "packages/character/Grenade.h"
#include "packages/character/Inventory.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterMeleeInput.h"

namespace character {

void GrenadeThrower::Awake() {
    if (!input) input = gameObject().GetComponent<ShooterMeleeInput>();
    if (!shooter) shooter = gameObject().GetComponent<Shooter>();
    if (!inventory) inventory = gameObject().GetComponent<Inventory>();
}

int GrenadeThrower::Count(Held kind) const {
    const Inventory* items = inventory.Get();
    // None has to be caught here because ItemOf gives the smoke id for everything but Frag. With
    // the default ids, items {11, 3, 11} count as 2 for Frag and 0 for Smoke.
    if (kind == Held::None || !items) return 0;
    return static_cast<int>(std::count(items->items.begin(), items->items.end(), ItemOf(kind)));
}

bool GrenadeThrower::Hold(Held kind) {
    if (kind == Held::None || Count(kind) <= 0) return false;
    held = kind;
    // Cancels the gun's return after an earlier throw; otherwise letting go of fire would put this
    // new grenade away.
    gunBackOnRelease_ = false;
    if (Shooter* s = shooter.Get()) s->ShowWeapons(false);
    ShowHeld();
    return true;
}

void GrenadeThrower::PutAway() {
    // Read before the fields are cleared. With nothing in hand and no throw waiting for its
    // release, the gun is left as it is.
    const bool hadOne = held != Held::None || gunBackOnRelease_;
    held = Held::None;
    gunBackOnRelease_ = false;
    ShowArc(false);
    ShowHeld();
    // While the weapons are hidden for another reason, the gun must not reappear just because a
    // grenade was put away.
    if (Shooter* s = shooter.Get(); s && hadOne && !s->weaponsHidden) s->ShowWeapons(true);
}

engine::Vector3 GrenadeThrower::ThrowStart() const {
    if (const engine::Transform* from = hand.Get()) return from->position();
    // In front of the character's chest, the way the camera looks, clear of its own body.
    engine::Vector3 ahead = transform().forward();
    if (const engine::Camera* camera = aimCamera.Get()) {
        engine::Vector3 view = camera->transform().forward();
        view.y = 0.0f;
        // Looking straight up or down leaves almost no horizontal part to normalize, so the
        // character's own forward is kept.
        if (glm::length(view) > 1e-4f) ahead = glm::normalize(view);
    }
    return transform().position() + engine::Vec3::up * 1.5f + ahead * 0.8f;
}

engine::Vector3 GrenadeThrower::ThrowVelocity() const {
    const engine::Camera* camera = aimCamera.Get();
    const engine::Vector3 aim = camera ? camera->transform().forward() : transform().forward();
    // The lift changes the direction only, since the sum is normalized before scaling. A level aim
    // with 0.25 of lift leaves about 14 degrees above the horizon, still at `throwSpeed`.
    return glm::normalize(aim + engine::Vec3::up * throwLift) * throwSpeed;
}

std::vector<engine::Vector3> GrenadeThrower::Arc() const {
    std::vector<engine::Vector3> points;
    engine::Vector3 at = ThrowStart();
    engine::Vector3 velocity = ThrowVelocity();
    const engine::Vector3 gravity = engine::Physics::gravity();
    points.push_back(at);
    // The start is already in the list, so 40 points make 39 steps: at 0.05 seconds each, 1.95
    // seconds of flight.
    for (int i = 1; i < arcPoints; ++i) {
        // Position under constant gravity from the velocity at the start of the step, which is why
        // `velocity` is advanced only after the point is stored.
        const engine::Vector3 next = at + velocity * arcStep + gravity * (0.5f * arcStep * arcStep);
        const engine::Vector3 step = next - at;
        const float length = glm::length(step);
        engine::RaycastHit hit;
        // The ray covers just this step, so a hit always lies between the two points. The length
        // test keeps the division away from zero.
        if (length > 1e-5f && engine::Physics::Raycast(at, step / length, hit, length,
                                                       static_cast<uint32_t>(arcMask))) {
            points.push_back(hit.point);
            break;
        }
        points.push_back(next);
        at = next;
        velocity += gravity * arcStep;
    }
    return points;
}

engine::SceneObject* GrenadeThrower::Throw() {
    if (held == Held::None) return nullptr;
    const engine::Template& body = held == Held::Frag ? fragGrenade : smokeGrenade;
    // Returns before the inventory is touched, so the grenade stays in hand and is not used up.
    if (!body) {
        engine::Log::Error(fmt::format("GrenadeThrower on {}: no thrown body for the {}",
                                       gameObject().name(),
                                       held == Held::Frag ? "grenade" : "smoke grenade"));
        return nullptr;
    }
    engine::SceneObject& thrown =
        engine::Instantiate(body, ThrowStart(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* rigidBody = thrown.GetComponent<engine::RigidBody>())
        rigidBody->SetVelocity(ThrowVelocity());
    if (auto* grenade = thrown.GetComponent<Grenade>()) grenade->thrower = &gameObject();
    if (Inventory* items = inventory.Get()) {
        // Erases a single entry, so {11, 11} becomes {11}. This comes before `held` is cleared
        // because ItemOf needs the kind.
        auto used = std::find(items->items.begin(), items->items.end(), ItemOf(held));
        if (used != items->items.end()) items->items.erase(used);
    }
    held = Held::None;
    gunBackOnRelease_ = true;
    ShowArc(false);
    ShowHeld();
    return &thrown;
}

void GrenadeThrower::ShowArc(bool show) {
    engine::LineRenderer* line = arc.Get();
    if (!line) return;
    // Computed anew at each call that shows it, so the path follows the aim; hiding it costs no
    // raycasts.
    if (show) line->SetPositions(Arc());
    if (line->enabled() != show) line->SetEnabled(show);
}

void GrenadeThrower::ShowHeld() {
    engine::SceneObject* model = heldModel.Get();
    if (!model) return;
    const Shooter* s = shooter.Get();
    // Without a shooter the weapons count as out, and the model depends on `held` alone.
    const bool show = held != Held::None && !(s && s->weaponsHidden);
    if (model->activeSelf() != show) model->SetActive(show);
}

void GrenadeThrower::Update() {
    const ShooterMeleeInput* in = input.Get();
    if (!in || in->lockAllInput) {
        // Fire that is down in the first unlocked frame therefore counts as a new press.
        // `gunBackOnRelease_` is kept, so a gun still due back returns after the lock.
        fireWasHeld_ = false;
        // Put away with the weapons (entering a vehicle), back with them.
        ShowHeld();
        return;
    }
    using engine::Input;
    using engine::KeyCode;
    // Both in one frame: the grenade, as the rig shows it.
    if (Input::GetKeyDown(KeyCode::G)) Hold(Held::Smoke);
    // Tested after G so that it overrides it. With no frag grenade left Hold changes nothing, and
    // a smoke grenade just taken stays in hand.
    if (Input::GetKeyDown(KeyCode::H)) Hold(Held::Frag);
    if (Input::GetKeyDown(KeyCode::Alpha1) || Input::GetKeyDown(KeyCode::Alpha2)) PutAway();
    // A grenade used up by a throw elsewhere (or dropped) leaves the hand empty.
    if (held != Held::None && Count(held) <= 0) PutAway();

    // A weapon picked up meanwhile stays away while a grenade is in hand.
    if (held != Held::None) {
        if (Shooter* s = shooter.Get()) s->ShowWeapons(false);
    }

    const bool fire = in->FireHeld();
    // Only the frame in which fire goes down throws, so fire already held when the grenade was
    // taken does nothing until it is pressed again.
    if (held != Held::None && fire && !fireWasHeld_) Throw();
    // Right after a throw `fire` is still true, so the gun waits for a later frame.
    if (gunBackOnRelease_ && !fire) PutAway();
    fireWasHeld_ = fire;
    ShowArc(held != Held::None && in->AimHeld());
    ShowHeld();
}

void GrenadeThrower::Describe(engine::TypeBuilder<GrenadeThrower>& t) {
    t.Name("GrenadeThrower");
    t.Field("input", &GrenadeThrower::input);
    t.Field("shooter", &GrenadeThrower::shooter);
    t.Field("inventory", &GrenadeThrower::inventory);
    t.Field("aimCamera", &GrenadeThrower::aimCamera);
    t.Field("hand", &GrenadeThrower::hand);
    t.Field("heldModel", &GrenadeThrower::heldModel);
    t.Field("fragGrenade", &GrenadeThrower::fragGrenade);
    t.Field("smokeGrenade", &GrenadeThrower::smokeGrenade);
    t.Field("fragItemId", &GrenadeThrower::fragItemId);
    t.Field("smokeItemId", &GrenadeThrower::smokeItemId);
    t.Field("throwSpeed", &GrenadeThrower::throwSpeed);
    t.Field("throwLift", &GrenadeThrower::throwLift);
    t.Field("arc", &GrenadeThrower::arc);
    t.Field("arcPoints", &GrenadeThrower::arcPoints);
    t.Field("arcStep", &GrenadeThrower::arcStep);
    t.Field("arcMask", &GrenadeThrower::arcMask);
    t.Field("held", &GrenadeThrower::held);
    t.Operation("PutAway", &GrenadeThrower::PutAway);
}

}  // namespace character
