#pragma once
/// Thrown grenades and the smoke they leave.
///
/// A `Grenade` is the thrown body (a rigid body with a collider on its object): `fuseTime`
/// seconds after it appears it goes off where it is, and its object is destroyed. A frag grenade
/// hurts every live Damageable with a collider within `radius` of the blast, once however many
/// colliders it has (by the nearest one in the open): `maxDamage` at the blast, falling in a
/// straight line to nothing at `radius` (by the distance to the collider's centre), and nothing
/// through a collider when a wall stands between
/// (a ray from the blast to that centre, against `wallMask` and the body's own layer, that meets
/// something else first). A smoke grenade leaves a clone of `smokeCloud` (a SmokeCloud, with what
/// it looks like) where it went off.
///
/// A `SmokeCloud` is a sphere of smoke that blocks sight while it lasts: an AI shooter does not
/// see the player through one (see AIShooter::CanSeeTarget).

#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "packages/character/Layers.h"

namespace character {

class Grenade : public engine::Component {
  public:
    enum class Kind { Frag = 0, Smoke = 1 };

    Kind kind = Kind::Frag;
    /// Seconds from the throw to the blast.
    float fuseTime = 3.0f;
    /// A frag grenade's reach and its damage at the blast.
    float radius = 8.0f;
    float maxDamage = 100.0f;
    /// What shelters a body from the blast.
    MaskField wallMask = MaskOf({kDefaultLayer, kVehicleLayer});
    /// What a smoke grenade leaves.
    engine::Template smokeCloud;
    /// Shown where a grenade goes off, for `blastEffectTime` seconds (optional).
    engine::Template blastEffect;
    float blastEffectTime = 0.4f;
    /// Heard from where it goes off, to the clip's end (none: silent).
    engine::AudioClip blastSound;
    float blastVolume = 1.0f;

    /// Who threw it (set by the throw): the blast's hits count as that one's, in the kill feed as
    /// a "Grenade"; a thrower caught in its own blast is hurt all the same, uncounted.
    engine::Ref<engine::SceneObject> thrower;

    /// Whether it has gone off.
    bool exploded = false;

    /// The damage the blast at `at` would do to a body whose collider centre is `target`, before
    /// walls: maxDamage x (1 - distance / radius), 0 from `radius` on.
    float DamageAt(const engine::Vector3& at, const engine::Vector3& target) const;
    /// Goes off now where it is (once).
    void Explode();

    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<Grenade>& t);

  private:
    void Blast(const engine::Vector3& at);
    float thrownAt_ = 0.0f;
};

class SmokeCloud : public engine::Component {
  public:
    float radius = 5.0f;
    /// Seconds it lasts from its start; its object is destroyed then.
    float lifeTime = 15.0f;

    /// Whether a live cloud of the running runtime lies across the segment from `from` to `to`.
    static bool Blocks(const engine::Vector3& from, const engine::Vector3& to);
    /// Whether this cloud does.
    bool Crosses(const engine::Vector3& from, const engine::Vector3& to) const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<SmokeCloud>& t);

  private:
    float endsAt_ = 0.0f;
};

}  // namespace character
