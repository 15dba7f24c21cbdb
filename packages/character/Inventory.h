#pragma once
/// The character's inventory: the pick-up input (E) takes the world item under the centre of the
/// screen within reach, puts its items into `items`, draws the matching weapon, deactivates the
/// world item, plays the pick-up sound and raises `onPickUp`. An ammunition box (an item whose
/// catalogue entry lists rounds) goes into the reserve, `ammo`, instead of `items`.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "packages/character/ItemListData.h"
#include "packages/character/Layers.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace character {

class ItemCollection;
class Shooter;
class ShooterMeleeInput;

class Inventory : public engine::Component {
  public:
    /// Rounds of one ammunition type held outside the magazines.
    using AmmoStock = character::AmmoStock;

    /// The ids of the items held, one entry per item.
    std::vector<int> items;
    /// The camera whose centre ray finds the item.
    engine::Ref<engine::Camera> camera;
    /// Reach of the pick-up ray from the camera, world units.
    float pickUpRange = 50.0f;
    /// Layers the pick-up ray tests (items, and whatever stands in front of them).
    MaskField itemMask = MaskOf({kDefaultLayer, kItemLayer});
    /// The character's input and shooter (found on the same object when left out).
    engine::Ref<ShooterMeleeInput> input;
    engine::Ref<Shooter> shooter;
    /// Plays its clip as a one-shot at every pick-up (optional).
    engine::Ref<engine::AudioSource> pickUpSound;
    /// Raised after a pick-up, with the first item's id.
    engine::Event<int> onPickUp;
    /// The reserve, one entry per ammunition type held; a picked-up weapon adds a magazine of
    /// its type.
    std::vector<AmmoStock> ammo;

    /// Takes a collection into the inventory as the pick-up input does: its items (an ammunition
    /// box's rounds into the reserve), the weapon of its first kept item drawn, the world item
    /// deactivated. False for none or an inactive one.
    bool PickUp(ItemCollection* collection);
    /// The active item collection under the centre of the screen within reach, or nullptr.
    ItemCollection* ItemAtScreenCentre() const;
    bool Has(int id) const;
    /// Rounds of `ammoType` in the reserve.
    int Rounds(const std::string& ammoType) const;
    void AddRounds(const std::string& ammoType, int rounds);
    /// Takes up to `rounds` of `ammoType` out of the reserve; returns how many it took.
    int TakeRounds(const std::string& ammoType, int rounds);

    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeBuilder<Inventory>& t);
};

}  // namespace character
