#include "packages/character/Inventory.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "packages/character/ItemCollection.h"
#include "packages/character/Shooter.h"
#include "packages/character/ShooterMeleeInput.h"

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
        if (auto* collection = t->gameObject().GetComponent<ItemCollection>();
            collection && t->gameObject().activeInHierarchy())
            return collection;
    }
    return nullptr;
}

bool Inventory::PickUp(ItemCollection* collection) {
    if (!collection || !collection->gameObject().activeInHierarchy()) return false;
    int first = -1;
    for (const auto& entry : collection->items) {
        if (!entry) continue;
        if (first < 0) first = entry->id;
        for (int i = 0; i < std::max(1, entry->amount); ++i)
            items.push_back(entry->id);
    }
    collection->gameObject().SetActive(false);
    if (first >= 0) {
        if (Shooter* s = shooter.Get()) s->Equip(first);
    }
    onPickUp.Invoke(first);
    return true;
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
    t.Field("onPickUp", &Inventory::onPickUp);
}

}  // namespace character
