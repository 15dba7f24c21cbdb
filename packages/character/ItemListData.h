#pragma once
/// The catalogue of items (the inventory model's item list data), on an object of its own that
/// world items, inventories and the HUD reference.

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace character {

class ItemListData : public engine::Component {
  public:
    /// One item of the catalogue.
    struct Item {
        int id = 0;
        /// Its asset name, as prompts show it.
        std::string name;
        /// Its icon's sprite name.
        std::string icon;
        std::string description;

        static void Describe(engine::RecordBuilder<Item>& r);
    };

    std::vector<std::shared_ptr<Item>> items;

    /// The item with this id, or nullptr.
    const Item* Find(int id) const;

    static void Describe(engine::TypeBuilder<ItemListData>& t);
};

}  // namespace character
