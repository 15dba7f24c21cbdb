#pragma once
/// The character's grenades: G takes a smoke grenade in hand, H a grenade (each only while the
/// inventory holds one of that kind), the gun put away; while aiming, the path a throw would take
/// is drawn; the fire input throws the one in hand along the centre of the screen, and the gun
/// comes back once the fire input is let go. The number keys 1 and 2 put the grenade away and
/// bring the gun back without a throw. The grenades held are items of the inventory: `fragItemId`
/// and `smokeItemId`, picked up like weapons, one item used up by each throw. The grenade in hand
/// is drawn there (`heldModel`) while one is held and the weapons are not put away.

#include <vector>

#include "engine/Engine.h"
#include "packages/character/Layers.h"

namespace engine {
class Camera;
class LineRenderer;
}  // namespace engine

namespace character {

class Inventory;
class Shooter;
class ShooterMeleeInput;

class GrenadeThrower : public engine::Component {
  public:
    enum class Held { None = 0, Frag = 1, Smoke = 2 };

    /// The character's input, shooter and inventory (found on the same object when left out).
    engine::Ref<ShooterMeleeInput> input;
    engine::Ref<Shooter> shooter;
    engine::Ref<Inventory> inventory;
    /// A throw goes along the centre of this camera (the player's).
    engine::Ref<engine::Camera> aimCamera;
    /// Where a throw leaves from; none: 1.5 over the character and 0.8 ahead of it, the way the
    /// camera looks.
    engine::Ref<engine::Transform> hand;
    /// Shown while a grenade is in hand and the weapons are out (the rig's grenades, in the right
    /// hand; which of the two kinds shows is the rig's G and H choice). Optional.
    engine::Ref<engine::SceneObject> heldModel;
    /// The thrown bodies (each a Grenade with a rigid body).
    engine::Template fragGrenade;
    engine::Template smokeGrenade;
    /// The items that are grenades of each kind.
    int fragItemId = 11;
    int smokeItemId = 12;
    /// Speed of a throw, and how far above the aim it goes (a share of the aim direction added
    /// upwards).
    float throwSpeed = 15.0f;
    float throwLift = 0.25f;
    /// Draws the path of a throw while aiming (optional), `arcPoints` points `arcStep` seconds
    /// apart, ending where it first meets `arcMask`.
    engine::Ref<engine::LineRenderer> arc;
    int arcPoints = 40;
    float arcStep = 0.05f;
    MaskField arcMask = MaskOf({kDefaultLayer, kVehicleLayer});

    /// The grenade in hand.
    Held held = Held::None;

    /// How many grenades of a kind the inventory holds.
    int Count(Held kind) const;
    /// Takes a grenade of `kind` in hand, the gun put away; false (nothing changes) with none.
    bool Hold(Held kind);
    /// Puts the grenade in hand away and brings the gun back.
    void PutAway();
    /// Throws the grenade in hand; returns the thrown body, or nullptr with none in hand.
    engine::SceneObject* Throw();
    /// Where a throw leaves from and its velocity now.
    engine::Vector3 ThrowStart() const;
    engine::Vector3 ThrowVelocity() const;
    /// The path a throw would take now (see `arc`).
    std::vector<engine::Vector3> Arc() const;

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<GrenadeThrower>& t);

  private:
    int ItemOf(Held kind) const { return kind == Held::Frag ? fragItemId : smokeItemId; }
    void ShowArc(bool show);
    /// Shows `heldModel` exactly while a grenade is in hand and the weapons are out.
    void ShowHeld();

    /// The gun comes back once the fire input that threw is let go.
    bool gunBackOnRelease_ = false;
    bool fireWasHeld_ = false;
};

}  // namespace character
