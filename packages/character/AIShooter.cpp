/*
 * Runs an enemy that finds the player's character, turns to it, closes in, strafes and shoots, and
 * throws grenades at the place where it last saw it. Update works in a fixed order: find a target,
 * test sight, choose state, motion and shot from the answer, then move the body and set the
 * animator. Sight is tested before the state is written, because CanSeeTarget reads the state left
 * by the previous frame. While sight holds, the last seen place and time are stored, and
 * ConsiderThrow works from them once a wall is in between. TakeHit leads to Die, and the Dead
 * state stops further updates and hits.
 */
#include "packages/character/AIShooter.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "packages/character/Grenade.h"
#include "packages/character/ThirdPersonController.h"

namespace character {

namespace {
/// How often an AI without a target looks for the player's character again, seconds.
constexpr float kSearchInterval = 0.5f;
// Downward acceleration for walking and falling only; grenade arcs use the physics engine's own
// gravity.
constexpr float kGravity = 20.0f;
// Share of the remaining turn made per second: a frame of 0.05 s covers 0.4 of it, and one of
// 0.125 s or longer covers it all.
constexpr float kTurnRate = 8.0f;
/// A throw whose arc is blocked is tried again this much later, seconds.
constexpr float kThrowRetry = 1.0f;
/// The points of an arc tested for walls, and how near its landing the arc may touch down.
constexpr int kArcSegments = 24;
constexpr float kArcLandingSlack = 2.0f;
/// A thrown grenade leaves from this far ahead of its eyes, clear of its own body.
constexpr float kThrowReach = 0.8f;
/// How far past the target a missed shot can still strike the world.
constexpr float kMissReach = 30.0f;

// True for the root itself or anything below it, so a hit on a limb's collider counts as a hit on
// the whole character.
bool IsPartOf(const engine::Transform& t, const engine::Transform& root) {
    return &t == &root || t.IsChildOf(root);
}
}  // namespace

void AIShooter::Awake() {
    controller_ = GetComponent<engine::CharacterController>();
    if (!animator) animator = GetComponentInChildren<engine::Animator>();
}

// The next search time is set before the search, so a failed search also waits its half second. A
// target that is already set is kept, and no nearer one is looked for.
void AIShooter::FindTarget() {
    if (target || engine::Time::time() < nextSearchAt_) return;
    nextSearchAt_ = engine::Time::time() + kSearchInterval;
    if (auto* player = engine::FindObjectOfType<ThirdPersonController>())
        target = &player->transform();
}

// Applies the cheap tests first (range, then view cone), then smoke, then one ray. The first thing
// the ray meets must belong to the target, or to the vehicle that carries it.
bool AIShooter::CanSeeTarget() const {
    const engine::Transform* t = target.Get();
    if (!t) return false;
    const engine::Vector3 eye = transform().position() + engine::Vec3::up * eyeHeight;
    const engine::Vector3 aim = t->position() + engine::Vec3::up * aimHeight;
    const engine::Vector3 toTarget = aim - eye;
    const float distance = glm::length(toTarget);
    // Settles both ends at once: beyond range is unseen, while a target at the eye itself is seen.
    // The latter has no direction, so it must leave before the division below.
    if (distance > sightRange || distance < 1e-4f) return distance < 1e-4f;
    const engine::Vector3 direction = toTarget / distance;

    // Inside the field of view (on the ground plane; once engaged it keeps turning to the target).
    if (state == State::Idle) {
        // Heights are flattened out, so a target on a roof straight ahead is inside the cone. If
        // either flat vector is near zero, there is no angle to measure and the cone test is
        // skipped.
        engine::Vector3 forward = transform().forward();
        forward.y = 0.0f;
        engine::Vector3 flat = direction;
        flat.y = 0.0f;
        if (glm::length(forward) > 1e-4f && glm::length(flat) > 1e-4f) {
            const float cosine = glm::dot(glm::normalize(forward), glm::normalize(flat));
            // The field of view is the full angle: 120 degrees allows 60 to each side, so the
            // cosine must be at least 0.5.
            if (cosine < std::cos(glm::radians(fieldOfView * 0.5f))) return false;
        }
    }
    if (SmokeCloud::Blocks(eye, aim)) return false;
    engine::RaycastHit hit;
    // The ray runs half a unit past the aim point, to reach a collider whose surface lies just
    // behind it. Meeting nothing counts as unseen, so the target needs a collider on a layer in
    // `layerMask`.
    if (!engine::Physics::Raycast(eye, direction, hit, distance + 0.5f,
                                  static_cast<uint32_t>(layerMask)))
        return false;
    // A target seated in a vehicle is seen through the vehicle it sits in.
    if (const engine::RigidBody* body = hit.rigidbody(); body && t->IsChildOf(body->transform()))
        return true;
    return IsPartOf(hit.transform(), *t);
}

// Not the opposite of CanSeeTarget: it ignores range, view cone and smoke, so a target lost for
// those reasons alone draws no grenade.
bool AIShooter::WallHidesTarget() const {
    const engine::Transform* t = target.Get();
    if (!t) return false;
    const engine::Vector3 eye = transform().position() + engine::Vec3::up * eyeHeight;
    const engine::Vector3 aim = t->position() + engine::Vec3::up * aimHeight;
    const float distance = glm::length(aim - eye);
    if (distance < 1e-4f) return false;
    engine::RaycastHit hit;
    // This ray stops at the aim point, so a wall behind the target does not count, and meeting
    // nothing means the target is not hidden.
    if (!engine::Physics::Raycast(eye, (aim - eye) / distance, hit, distance,
                                  static_cast<uint32_t>(layerMask)))
        return false;
    if (const engine::RigidBody* body = hit.rigidbody(); body && t->IsChildOf(body->transform()))
        return false;
    return !IsPartOf(hit.transform(), *t);
}

// For example, with gravity at 10 downwards, a landing 20 units ahead on the level and a flight of
// 2 s, the result is 10 forward and 10 up. The flight time must be above zero.
engine::Vector3 AIShooter::LaunchVelocity(const engine::Vector3& from, const engine::Vector3& to,
                                          float flightTime) {
    // to = from + v t + g t^2 / 2, solved for v.
    return (to - from) / flightTime - engine::Physics::gravity() * (0.5f * flightTime);
}

// The offset is flat, so the start stays at eye height whatever the target's height. With the
// target straight above or below, the throw leaves along the facing direction.
engine::Vector3 AIShooter::ThrowStart(const engine::Vector3& towards) const {
    engine::Vector3 ahead = towards - transform().position();
    ahead.y = 0.0f;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : transform().forward();
    return transform().position() + engine::Vec3::up * eyeHeight + ahead * kThrowReach;
}

// Follows the arc as 24 straight steps, each tested with a ray, so a wall thinner than a step is
// still found. The first hit decides: within the landing slack the arc is good, anywhere else it
// is blocked. An arc that hits nothing is clear.
bool AIShooter::ArcIsClear(const engine::Vector3& from, const engine::Vector3& velocity,
                           float flightTime, const engine::Vector3& landing) const {
    const engine::Vector3 gravity = engine::Physics::gravity();
    engine::Vector3 at = from;
    for (int i = 0; i <= kArcSegments; ++i) {
        const float time = flightTime * static_cast<float>(i) / kArcSegments;
        // The same equation that LaunchVelocity solves; the two must change together. At step 0
        // this equals `from`, and the length test skips the empty ray.
        const engine::Vector3 next = from + velocity * time + gravity * (0.5f * time * time);
        const engine::Vector3 step = next - at;
        const float length = glm::length(step);
        engine::RaycastHit hit;
        if (length > 1e-5f && engine::Physics::Raycast(at, step / length, hit, length,
                                                       static_cast<uint32_t>(throwMask)))
            return glm::distance(hit.point, landing) <= kArcLandingSlack;
        at = next;
    }
    return true;
}

// Returns the grenade in flight, or null when none was thrown. Only a successful throw uses up one
// of `grenades` and turns the body towards the landing place.
engine::SceneObject* AIShooter::ThrowGrenade() {
    if (!grenade || grenades <= 0 || lastSeenTime < 0.0f) return nullptr;
    const engine::Vector3 from = ThrowStart(lastSeenPosition);
    // A hand against a wall would throw from inside it.
    const engine::Vector3 eye = transform().position() + engine::Vec3::up * eyeHeight;
    if (engine::Physics::Raycast(eye, glm::normalize(from - eye), glm::length(from - eye),
                                 static_cast<uint32_t>(throwMask)))
        return nullptr;
    // Created before the arc is tested, because the flight time depends on the fuse of the grenade
    // itself. A blocked arc destroys it again.
    engine::SceneObject& thrown =
        engine::Instantiate(grenade, from, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // It comes down just before its own fuse runs out, so it neither rolls far nor bursts in
    // the air.
    Grenade* body = thrown.GetComponent<Grenade>();
    const float fuse = body ? body->fuseTime : 3.0f;
    // A fuse of 3 s with a lead of 0.5 s gives a flight of 2.5 s. The floor of half a second keeps
    // a short fuse from giving a zero or negative time.
    const float flightTime = std::max(0.5f, fuse - throwLeadTime);
    const engine::Vector3 velocity = LaunchVelocity(from, lastSeenPosition, flightTime);
    if (!ArcIsClear(from, velocity, flightTime, lastSeenPosition)) {
        engine::Destroy(&thrown);
        return nullptr;
    }
    if (auto* rigidBody = thrown.GetComponent<engine::RigidBody>())
        rigidBody->SetVelocity(velocity);
    // Records who threw it; a template without a Grenade component still flies, with the 3 s
    // default fuse.
    if (body) body->thrower = &gameObject();
    --grenades;
    engine::Vector3 facing = lastSeenPosition - transform().position();
    facing.y = 0.0f;
    if (glm::length(facing) > 1e-4f)
        transform().SetRotation(engine::LookRotation(glm::normalize(facing)));
    return &thrown;
}

// Called only while the target is out of sight. A negative `nextThrowAt` means it has not yet had
// a first sight that started the wait, so no throw is due.
void AIShooter::ConsiderThrow(float now) {
    if (!grenade || grenades <= 0 || nextThrowAt < 0.0f || now < nextThrowAt) return;
    // The memory must be fresh: with `throwMemory` at 5, a target last seen 6 s ago is left alone.
    if (lastSeenTime < 0.0f || now - lastSeenTime > throwMemory || !WallHidesTarget()) return;
    engine::Vector3 toLastSeen = lastSeenPosition - transform().position();
    toLastSeen.y = 0.0f;
    const float distance = glm::length(toLastSeen);
    if (distance < throwRangeMin || distance > throwRangeMax) return;
    // A throw that succeeds draws a new random wait; a blocked one keeps its grenade and tries
    // again after the short retry time.
    nextThrowAt = ThrowGrenade() ? now + engine::Random::Range(throwCooldownMin, throwCooldownMax)
                                 : now + kThrowRetry;
}

void AIShooter::Update() {
    if (state == State::Dead) return;
    const float now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    // The tracer is timed here rather than by a routine; -1 marks that none is showing.
    if (tracerOffAt_ >= 0.0f && now >= tracerOffAt_) {
        tracerOffAt_ = -1.0f;
        if (engine::LineRenderer* line = tracer.Get()) line->SetEnabled(false);
    }
    FindTarget();

    engine::Vector3 motion{0.0f};
    // True only with a target set, which is why the code below may use `target` without testing
    // it.
    const bool sees = CanSeeTarget();
    if (sees) {
        lastSeenTime = now;
        // The target's own position, not its aim point, so grenades are thrown at its base.
        lastSeenPosition = target->position();
        // The wait for its first throw starts at first sight (drawn only by those that throw).
        if (nextThrowAt < 0.0f && grenade && grenades > 0)
            nextThrowAt = now + engine::Random::Range(throwCooldownMin, throwCooldownMax);
    }
    if (!sees) {
        // Losing sight brings the view cone back into force at the next check.
        state = State::Idle;
        ConsiderThrow(now);
    } else {
        const engine::Transform& t = *target;
        engine::Vector3 toTarget = t.position() - transform().position();
        // Turning and range ignore height, so the body stays upright and a target overhead counts
        // as near.
        toTarget.y = 0.0f;
        const float distance = glm::length(toTarget);
        if (distance > 1e-4f) {
            const engine::Vector3 direction = toTarget / distance;
            transform().SetRotation(engine::Slerp(transform().rotation(),
                                                  engine::LookRotation(direction),
                                                  engine::Clamp01(kTurnRate * dt)));
            if (distance > attackRange) {
                state = State::Chase;
                motion = direction * moveSpeed * dt;
            } else {
                state = State::Shoot;
                // A new side is drawn only when the current strafe has run out, so the body does
                // not jitter from frame to frame.
                if (now >= strafeUntil_) {
                    strafeUntil_ = now + strafeTime;
                    strafeSign_ = engine::Random::value() < 0.5f ? -1.0f : 1.0f;
                }
                // The facing direction turned a quarter on the ground: (0, 0, 1) gives (1, 0, 0).
                // It keeps length 1, so the strafe speed holds.
                const engine::Vector3 side{direction.z, 0.0f, -direction.x};
                motion = side * (strafeSign_ * strafeSpeed * dt);
            }
        } else {
            state = State::Shoot;
        }
        // At most one shot a frame, and the next is timed from now, so a long frame is not made up
        // for with a burst. Chasing never fires.
        if (state == State::Shoot && now >= nextShotAt_) {
            nextShotAt_ = now + fireInterval;
            Shoot(MuzzlePosition(), t.position() + engine::Vec3::up * aimHeight);
        }
    }

    if (engine::CharacterController* body = controller_.Get()) {
        // On the ground a small constant fall speed of 1 presses the body down, so it keeps
        // contact on slopes and steps. In the air the speed grows by 20 each second.
        fallSpeed_ = body->isGrounded() ? 1.0f : fallSpeed_ + kGravity * dt;
        motion.y -= fallSpeed_ * dt;
        body->Move(motion);
    }
    // Strafing counts as shooting, not moving: both parameters follow the state, and both are
    // false when idle.
    SetAnimatorBool("isMoving", state == State::Chase);
    SetAnimatorBool("isShooting", state == State::Shoot);
}

// Without a muzzle the shot leaves from the eyes.
engine::Vector3 AIShooter::MuzzlePosition() const {
    const engine::Transform* gun = muzzle.Get();
    if (!gun) return transform().position() + engine::Vec3::up * eyeHeight;
    // Where this frame's pose holds the gun, also where nobody draws the body.
    engine::PoseAbove(*gun);
    return gun->position();
}

// Chance alone decides a hit, before any ray is cast: a shot that lands is not tested for
// obstacles on its way. It relies on `target` being set, as it is when Update calls it.
void AIShooter::Shoot(const engine::Vector3& from, const engine::Vector3& at) {
    ++shotsFired;
    const bool lands = engine::Random::value() < hitChance;
    FiredShot fired;
    fired.shooter = &gameObject();
    fired.muzzle = muzzle.Get();
    fired.from = from;
    fired.to = at;
    if (lands) {
        // A target with nothing damageable leaves `struck` false and is not counted in `hits`,
        // though the shot still appears in `shotsFired`.
        if (Damageable* victim = FindDamageable(target->gameObject())) {
            // The cast to a reference throws if the victim is not a component, so whatever
            // FindDamageable returns must be one.
            fired.victim = &dynamic_cast<engine::Component&>(*victim).gameObject();
            fired.struck = true;
            const engine::Vector3 along = at - from;
            // No surface was measured, so the normal simply points back at the shooter.
            if (glm::length(along) > 1e-4f) fired.normal = -glm::normalize(along);
            LandShot(*victim, gameObject(), "", damage);
            ++hits;
        }
    } else {
        // A miss goes past the target's shoulder, on to whatever stands behind it.
        const engine::Vector3 past = at + transform().right() * 0.8f;
        fired.to = past;
        const engine::Vector3 along = past - from;
        const float length = glm::length(along);
        engine::RaycastHit hit;
        // The player's layer is masked out, so a miss cannot strike the player. With nothing
        // behind, the shot ends at the point beside the target and `struck` stays false.
        if (length > 1e-4f &&
            engine::Physics::Raycast(
                from, along / length, hit, length + kMissReach,
                static_cast<uint32_t>(layerMask) & ~engine::LayerMask::Of(kPlayerLayer))) {
            fired.to = hit.point;
            fired.struck = true;
            fired.normal = hit.normal;
        }
    }
    if (engine::AudioSource* sound = shotSound.Get()) sound->PlayOneShot(sound->clip);
    if (engine::LineRenderer* line = tracer.Get()) {
        line->SetPositionCount(2);
        line->SetPosition(0, fired.from);
        line->SetPosition(1, fired.to);
        line->SetEnabled(true);
        tracerOffAt_ = engine::Time::time() + tracerTime;
    }
    // Sent last, so listeners get the final end point and find the damage already dealt.
    ShotsFired().Invoke(fired);
}

// Hits after death are ignored, so Die runs once even if several shots land in the same frame.
void AIShooter::TakeHit(float amount) {
    if (state == State::Dead) return;
    // A hit alerts it: from now on it looks for the player all round, not only ahead.
    if (state == State::Idle) state = State::Chase;
    currentHealth -= amount;
    if (currentHealth <= 0.0f) {
        currentHealth = 0.0f;
        Die();
    }
}

// The body stops blocking at once, but the object stays for the death animation until DeathRoutine
// hides it.
void AIShooter::Die() {
    state = State::Dead;
    if (engine::CharacterController* body = controller_.Get()) body->SetEnabled(false);
    // Update returns early from now on, so a tracer still showing would never be switched off
    // there.
    if (engine::LineRenderer* line = tracer.Get()) line->SetEnabled(false);
    if (engine::Animator* a = animator.Get()) {
        // Played only if the animator has a state of that name; otherwise the pose is left alone.
        for (const auto& s : a->states()) {
            if (s.name == deathState) a->Play(deathState);
        }
    }
    StartRoutine(DeathRoutine());
}

engine::Routine AIShooter::DeathRoutine() {
    co_await engine::WaitForSeconds(deathTime);
    // Deactivated, not destroyed, so references to it and its counters remain valid.
    gameObject().SetActive(false);
}

// Does nothing for an animator without a Bool parameter of that name, and writes only when the
// value differs, as Update calls it each frame.
void AIShooter::SetAnimatorBool(const char* name, bool value) {
    engine::Animator* a = animator.Get();
    if (!a) return;
    for (const auto& p : a->parameters()) {
        if (p.name == name && p.type == engine::Animator::ParameterType::Bool) {
            if (p.value != value) a->SetBool(name, value);
            return;
        }
    }
}

// Besides the tuning values, this registers running state such as `state`, `hits` and
// `nextThrowAt`. The timers whose names end in an underscore are left out.
void AIShooter::Describe(engine::TypeBuilder<AIShooter>& t) {
    t.Name("AIShooter");
    t.Field("currentHealth", &AIShooter::currentHealth);
    t.Field("maxHealth", &AIShooter::maxHealth);
    t.Field("damage", &AIShooter::damage);
    t.Field("fireInterval", &AIShooter::fireInterval);
    t.Field("hitChance", &AIShooter::hitChance);
    t.Field("sightRange", &AIShooter::sightRange);
    t.Field("fieldOfView", &AIShooter::fieldOfView);
    t.Field("attackRange", &AIShooter::attackRange);
    t.Field("moveSpeed", &AIShooter::moveSpeed);
    t.Field("strafeSpeed", &AIShooter::strafeSpeed);
    t.Field("strafeTime", &AIShooter::strafeTime);
    t.Field("layerMask", &AIShooter::layerMask);
    t.Field("eyeHeight", &AIShooter::eyeHeight);
    t.Field("aimHeight", &AIShooter::aimHeight);
    t.Field("target", &AIShooter::target);
    t.Field("animator", &AIShooter::animator);
    t.Field("muzzle", &AIShooter::muzzle);
    t.Field("tracer", &AIShooter::tracer);
    t.Field("tracerTime", &AIShooter::tracerTime);
    t.Field("shotSound", &AIShooter::shotSound);
    t.Field("deathState", &AIShooter::deathState);
    t.Field("deathTime", &AIShooter::deathTime);
    t.Field("grenade", &AIShooter::grenade);
    t.Field("grenades", &AIShooter::grenades);
    t.Field("throwCooldownMin", &AIShooter::throwCooldownMin);
    t.Field("throwCooldownMax", &AIShooter::throwCooldownMax);
    t.Field("throwRangeMin", &AIShooter::throwRangeMin);
    t.Field("throwRangeMax", &AIShooter::throwRangeMax);
    t.Field("throwMemory", &AIShooter::throwMemory);
    t.Field("throwLeadTime", &AIShooter::throwLeadTime);
    t.Field("throwMask", &AIShooter::throwMask);
    t.Field("state", &AIShooter::state);
    t.Field("shotsFired", &AIShooter::shotsFired);
    t.Field("hits", &AIShooter::hits);
    t.Field("lastSeenTime", &AIShooter::lastSeenTime);
    t.Field("lastSeenPosition", &AIShooter::lastSeenPosition);
    t.Field("nextThrowAt", &AIShooter::nextThrowAt);
    t.Operation("TakeHit", &AIShooter::TakeHit);
}

}  // namespace character
