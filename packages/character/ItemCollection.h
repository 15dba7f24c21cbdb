#pragma once
/// What a world item holds (the inventory model's item collection): item references by id into
/// its item list data. Picking the item up moves them into the character's inventory.

#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace character {

class ItemListData;

class ItemCollection : public engine::Component {
  public:
    /// One entry: which item, how many.
    struct ItemReference {
        int id = 0;
        int amount = 1;

        static void Describe(engine::RecordBuilder<ItemReference>& r);
    };

    engine::Ref<ItemListData> itemListData;
    std::vector<std::shared_ptr<ItemReference>> items;

    static void Describe(engine::TypeBuilder<ItemCollection>& t);
};

}  // namespace character
