#pragma once
// The catalogue of every item. List order is the designers' order: wherever the game takes
// "the first" item of a list, it is this order.
#include "game/core/Singleton.h"
#include "game/inventory/InventoryItem.h"

#include "engine/core/Result.h"

#include <string>
#include <vector>

namespace gr {

class InventoryCollection : public DataAssetSingleton<InventoryCollection> {
public:
    Ref<Sprite> DefaultIcon;
    std::vector<Ref<InventoryOutfit>> AllOutfitsList;
    std::vector<Ref<InventoryOutfit>> AllMoneyOutfits;
    std::vector<Ref<InventoryOutfit>> AllStarOutfits;
    std::vector<Ref<InventoryOutfit>> AllShardOutfits;
    std::vector<Ref<InventoryUpgradedItem>> AllPetsList;
    std::vector<Ref<InventoryUpgradedItem>> AllSawsList;

    // The stored keys of the run itself. An item id equal to one of them would overwrite it.
    static const std::vector<std::string>& RunKeys();

    // Every item id must be usable as its own stored key: not empty, not shared by two
    // different items, and no run key. The same item may sit in several lists. The error names
    // `file`, the list and the entry.
    Result<void> Check(const std::string& file) const;
};

}  // namespace gr
