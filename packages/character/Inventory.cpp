/*
 * Moves world items into the character's inventory and keeps its reserve of ammunition. On the
 * pick-up input, Update hands whatever ItemAtScreenCentre finds to PickUp, which puts each entry
 * into `items` or, when the catalogue lists rounds for it, into `ammo`. PickUp deactivates the
 * world object, and both methods pass over inactive ones, so a collection is not taken twice.
 * AddRounds merges by type, which lets Rounds and TakeRounds stop at the first match.
 */
#include "packages/character/Inventory.h"

#include <algorithm>

#include "engine/media/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/ItemListData.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterMeleeInput.h"
#include "packages/character/ShooterWeapon.h"

namespace character {

void Inventory::Awake() {
    if (!input) input = GetComponent<ShooterMeleeInput>();
    if (!shooter) shooter = GetComponent<Shooter>();
}

bool Inventory::Has(int id) const {
    return std::find(items.begin(), items.end(), id) != items.end();
}

ItemCollection* Inventory::ItemAtScreenCentre() const {
    const engine::Ray ray = camera->ViewportPointToRay(engine::Vector3(0.5f, 0.5f, 0.0f));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, hit, pickUpRange, static_cast<uint32_t>(itemMask)))
        return nullptr;
    // The collection sits on the item's root object or on the collider's own.
    for (engine::Transform* t = &hit.transform(); t; t = t->parent()) {
        // An inactive collection does not end the walk; a parent further up may still hold an
        // active one.
        if (auto* collection = t->gameObject().GetComponent<ItemCollection>();
            collection && t->gameObject().activeInHierarchy())
            return collection;
    }
    return nullptr;
}

bool Inventory::PickUp(ItemCollection* collection) {
    // Update passes the search result straight in, so finding nothing ends here.
    if (!collection || !collection->gameObject().activeInHierarchy()) return false;
    const ItemListData* catalogue = collection->itemListData.Get();
    // `first` is the id reported to `onPickUp`, box or not, and `firstKept` the one whose weapon
    // is drawn. A box with id 20 before a weapon with id 3 gives 20 and 3; a collection without
    // entries reports -1.
    int first = -1;
    int firstKept = -1;
    for (const auto& entry : collection->items) {
        if (!entry) continue;
        if (first < 0) first = entry->id;
        // Without a catalogue, or with an id it does not list, the entry is kept as an ordinary
        // item.
        const ItemListData::Item* item = catalogue ? catalogue->Find(entry->id) : nullptr;
        // An amount below 1 still counts as one. Three boxes of 30 rounds add 90.
        for (int i = 0; i < std::max(1, entry->amount); ++i) {
            if (item && !item->ammo.empty()) {
                for (const auto& stock : item->ammo)
                    AddRounds(stock.ammoType, stock.rounds);
                continue;
            }
            if (firstKept < 0) firstKept = entry->id;
            items.push_back(entry->id);
            // A weapon comes with a magazine's worth of its rounds.
            if (Shooter* s = shooter.Get()) {
                for (const auto& weapon : s->weapons) {
                    if (weapon && weapon->itemId == entry->id && !weapon->ammoType.empty())
                        AddRounds(weapon->ammoType, weapon->magazineSize);
                }
            }
        }
    }
    collection->gameObject().SetActive(false);
    if (firstKept >= 0) {
        // Equip changes nothing when no weapon has this id, so other items leave the drawn weapon
        // alone.
        if (Shooter* s = shooter.Get()) s->Equip(firstKept);
    }
    if (engine::AudioSource* sound = pickUpSound.Get()) sound->PlayOneShot(sound->clip);
    onPickUp.Invoke(first);
    return true;
}

int Inventory::Rounds(const std::string& ammoType) const {
    for (const auto& stock : ammo) {
        if (stock.ammoType == ammoType) return stock.rounds;
    }
    return 0;
}

void Inventory::AddRounds(const std::string& ammoType, int rounds) {
    // Keeps a zero or negative amount from creating an entry or lowering the stock.
    if (rounds <= 0) return;
    for (auto& stock : ammo) {
        if (stock.ammoType == ammoType) {
            stock.rounds += rounds;
            return;
        }
    }
    ammo.push_back({ammoType, rounds});
}

int Inventory::TakeRounds(const std::string& ammoType, int rounds) {
    for (auto& stock : ammo) {
        if (stock.ammoType != ammoType) continue;
        // Asking for 30 with 12 left takes 12, and a negative request takes none. An emptied entry
        // stays in the list at 0.
        const int taken = std::clamp(rounds, 0, stock.rounds);
        stock.rounds -= taken;
        return taken;
    }
    return 0;
}

void Inventory::Update() {
    ShooterMeleeInput* in = input.Get();
    if (!in || !in->PickUp()) return;
    PickUp(ItemAtScreenCentre());
}

void Inventory::Describe(engine::TypeBuilder<Inventory>& t) {
    t.Name("Inventory");
    t.Field("items", &Inventory::items);
    t.Field("camera", &Inventory::camera);
    t.Field("pickUpRange", &Inventory::pickUpRange);
    t.Field("itemMask", &Inventory::itemMask);
    t.Field("input", &Inventory::input);
    t.Field("shooter", &Inventory::shooter);
    t.Field("pickUpSound", &Inventory::pickUpSound);
    t.Field("onPickUp", &Inventory::onPickUp);
    t.Field("ammo", &Inventory::ammo);
}

}  // namespace character
