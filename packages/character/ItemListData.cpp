/*
 * Finds catalogue items by id and registers the fields of the catalogue, its items and their
 * ammunition.
 */
#include "packages/character/ItemListData.h"

namespace character {

const ItemListData::Item* ItemListData::Find(int id) const {
    // Skips empty entries, and the first match wins if an id is repeated. The catalogue keeps
    // ownership, so the pointer must not outlive the entry.
    for (const auto& item : items) {
        if (item && item->id == id) return item.get();
    }
    return nullptr;
}

void AmmoStock::Describe(engine::RecordBuilder<AmmoStock>& r) {
    r.Field("ammoType", &AmmoStock::ammoType);
    r.Field("rounds", &AmmoStock::rounds);
}

void ItemListData::Item::Describe(engine::RecordBuilder<Item>& r) {
    r.Field("id", &Item::id);
    r.Field("name", &Item::name);
    r.Field("icon", &Item::icon);
    r.Field("description", &Item::description);
    r.Field("ammo", &Item::ammo);
}

void ItemListData::Describe(engine::TypeBuilder<ItemListData>& t) {
    t.Name("ItemListData");
    t.Field("items", &ItemListData::items);
}

}  // namespace character
