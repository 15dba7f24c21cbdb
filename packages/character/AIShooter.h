#pragma once
/// An AI shooter: idle until the player's character comes into sight (within `sightRange`, inside
/// the field of view, seen by a ray cast, and no smoke cloud between), then it chases the character
/// and, within `attackRange`, steps sideways and shoots it every `fireInterval`. A shot lands with
/// `hitChance`, drawn from the run's random source, so a seeded run repeats. A hit alerts an idle
/// shooter, which then looks for the player all round. AI shooters fight only the player and take
/// no zone damage. At 0 health it plays its death state and, `deathTime` later, its object is
/// deactivated.
///
/// Rarely it throws a frag grenade: when it saw the player within the last `throwMemory` seconds,
/// a wall (not smoke) now hides the player, the player's last seen position lies `throwRangeMin`
/// to `throwRangeMax` away, and its wait between throws has run out. The wait, drawn from the
/// random source between `throwCooldownMin` and `throwCooldownMax`, starts when it first sees the
/// player and again at each throw. The grenade (a clone of `grenade`, the player's own kind) is
/// lobbed so that it comes down on the last seen position `throwLeadTime` before its fuse runs
/// out; a throw whose arc would meet something on the way is put off for a second.

#include <string>

#include "engine/Engine.h"
#include "packages/character/Damageable.h"
#include "packages/character/Layers.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class LineRenderer;
}  // namespace engine

namespace character {

class AIShooter : public engine::Component, public Damageable {
  public:
    enum class State { Idle = 0, Chase = 1, Shoot = 2, Dead = 3 };

    float currentHealth = 100.0f;
    float maxHealth = 100.0f;
    /// Health a landed shot takes from the player.
    float damage = 5.0f;
    float fireInterval = 1.0f;
    /// Share of shots that land, 0..1.
    float hitChance = 0.5f;
    float sightRange = 40.0f;
    /// Whole angle of view, degrees.
    float fieldOfView = 120.0f;
    /// Closer than this it stops and shoots; farther (but in sight) it chases.
    float attackRange = 20.0f;
    float moveSpeed = 3.0f;
    /// While shooting it steps sideways at this speed, changing side (drawn from the random
    /// source) every `strafeTime` seconds.
    float strafeSpeed = 1.5f;
    float strafeTime = 1.5f;
    /// What its sight and shots test: the player's layer and whatever hides the player.
    MaskField layerMask = MaskOf({kDefaultLayer, kPlayerLayer, kVehicleLayer});
    /// Height of its eyes over its object's origin (and of its shots' start without a `muzzle`).
    float eyeHeight = 1.5f;
    /// Height of the point it aims at over the target's origin.
    float aimHeight = 1.0f;
    /// The player's character; found by its controller when left out.
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Animator> animator;
    /// Where its shots leave from: the muzzle of the gun in its hand (optional; without one,
    /// `eyeHeight` over its object).
    engine::Ref<engine::Transform> muzzle;
    /// Shows each shot (optional).
    engine::Ref<engine::LineRenderer> tracer;
    float tracerTime = 0.05f;
    /// Plays its clip as a one-shot at every shot (optional).
    engine::Ref<engine::AudioSource> shotSound;
    std::string deathState = "Death";
    float deathTime = 2.0f;
    /// The thrown body (a Grenade with a rigid body); none: it never throws.
    engine::Template grenade;
    /// Grenades it carries, one fewer at each throw.
    int grenades = 2;
    float throwCooldownMin = 15.0f;
    float throwCooldownMax = 25.0f;
    /// Metres, on the ground plane, to the player's last seen position.
    float throwRangeMin = 8.0f;
    float throwRangeMax = 25.0f;
    /// Seconds since it last saw the player within which it still throws.
    float throwMemory = 10.0f;
    /// Seconds between the landing and the blast.
    float throwLeadTime = 0.4f;
    /// What an arc must not meet before it comes down.
    MaskField throwMask = MaskOf({kDefaultLayer, kVehicleLayer});

    State state = State::Idle;
    int shotsFired = 0;
    int hits = 0;
    /// When and where it last saw the target (-1: never).
    float lastSeenTime = -1.0f;
    engine::Vector3 lastSeenPosition{0.0f};
    /// When its wait between throws runs out (-1: no wait drawn yet).
    float nextThrowAt = -1.0f;

    /// Whether it has a clear line of sight to the target now.
    bool CanSeeTarget() const;
    /// Whether something solid (not smoke) stands between its eyes and the target.
    bool WallHidesTarget() const;
    /// The launch velocity from `from` that brings a body down on `to` after `flightTime`
    /// seconds under the world's gravity.
    static engine::Vector3 LaunchVelocity(const engine::Vector3& from, const engine::Vector3& to,
                                          float flightTime);
    /// Throws a grenade at the last seen position now (if it has one left and the arc is clear);
    /// returns the thrown body or nullptr.
    engine::SceneObject* ThrowGrenade();

    // Damageable
    void TakeHit(float amount) override;
    bool IsAlive() const override { return state != State::Dead; }

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<AIShooter>& t);

  private:
    void FindTarget();
    void Shoot(const engine::Vector3& from, const engine::Vector3& at);
    engine::Vector3 MuzzlePosition() const;
    void ConsiderThrow(float now);
    engine::Vector3 ThrowStart(const engine::Vector3& towards) const;
    bool ArcIsClear(const engine::Vector3& from, const engine::Vector3& velocity, float flightTime,
                    const engine::Vector3& landing) const;
    void Die();
    engine::Routine DeathRoutine();
    void SetAnimatorBool(const char* name, bool value);

    engine::Ref<engine::CharacterController> controller_;
    float nextShotAt_ = 0.0f;
    float nextSearchAt_ = 0.0f;
    float tracerOffAt_ = -1.0f;
    float fallSpeed_ = 0.0f;
    float strafeSign_ = 1.0f;
    float strafeUntil_ = 0.0f;
};

}  // namespace character
