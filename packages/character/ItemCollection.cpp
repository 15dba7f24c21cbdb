/*
 * Registers the fields of a collection and its entries; an entry carries just an id and an amount,
 * and the rest is looked up through `itemListData`.
 */
#include "packages/character/ItemCollection.h"

#include "packages/character/ItemListData.h"

namespace character {

void ItemCollection::ItemReference::Describe(engine::RecordBuilder<ItemReference>& r) {
    r.Field("id", &ItemReference::id);
    r.Field("amount", &ItemReference::amount);
}

void ItemCollection::Describe(engine::TypeBuilder<ItemCollection>& t) {
    t.Name("ItemCollection");
    t.Field("itemListData", &ItemCollection::itemListData);
    t.Field("items", &ItemCollection::items);
}

}  // namespace character
