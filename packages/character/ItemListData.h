#pragma once
/// The catalogue of items (the inventory model's item list data), on an object of its own that
/// world items, inventories and the HUD reference.

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace character {

/// Rounds of one ammunition type: a holder's reserve, or what an ammunition box gives.
struct AmmoStock {
    std::string ammoType;
    int rounds = 0;

    static void Describe(engine::RecordBuilder<AmmoStock>& r);
};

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
        /// What an ammunition box holds: picking one up adds these rounds to the holder's
        /// reserve, and the box itself is not kept. Empty for everything else.
        std::vector<AmmoStock> ammo;

        static void Describe(engine::RecordBuilder<Item>& r);
    };

    std::vector<std::shared_ptr<Item>> items;

    /// The item with this id, or nullptr.
    const Item* Find(int id) const;

    static void Describe(engine::TypeBuilder<ItemListData>& t);
};

}  // namespace character
