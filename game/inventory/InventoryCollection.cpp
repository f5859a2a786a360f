/*
 * Checks that the catalogue's item ids can serve as storage keys. Check walks the six lists in a
 * fixed order through one shared lambda and returns at the first error, so later entries stay
 * unexamined until that one is resolved.
 */
#include "game/inventory/InventoryCollection.h"

#include <algorithm>
#include <map>

namespace gr {

// The list is built on the first call and the same object is returned afterwards. A new key stored
// for the run belongs here too, or an item id could take it.
const std::vector<std::string>& InventoryCollection::RunKeys() {
    static const std::vector<std::string> keys{
        "Level", "Stars", "Moneys", "Vegetables", "Version", "AppVersion", "FinishCounter", "IsFirstBooster", "IsAlreadyRate",
        "IsUpgradedByRewarded", "IsTrackOwn", "IsPetOwned", "IsShopVisited", "IsGDPRConfirmed", "CurrentOutfit", "CurrentPet",
        "CurrentPetEnergy", "CurrentItem", "StartCounter", "FirstStartGame", "RateDateTime", "TruckSpawnIndex"};
    return keys;
}

Result<void> InventoryCollection::Check(const std::string& file) const {
    // Shared by all the lists, so an id clash between, say, a pet and a saw is found as well.
    std::map<std::string, const InventoryItem*> seen;
    auto check = [&](const char* list, std::size_t index, const InventoryItem* item) -> Result<void> {
        const std::string where = file + ": '" + list + "[" + std::to_string(index) + "]'";
        if (!item) return Fail(where + ": missing item");
        if (item->ItemID.empty()) return Fail(where + ": empty item id");
        const auto& run = RunKeys();
        if (std::find(run.begin(), run.end(), item->ItemID) != run.end())
            return Fail(where + ": item id '" + item->ItemID + "' is a stored key of the run");
        // The offer level of an item is stored under "#default" + its id and upgrade levels under
        // its name + ":level:": an id of either form would share a key with another item's.
        const std::string& id = item->ItemID;
        if (id.rfind("#default", 0) == 0) return Fail(where + ": item id '" + id + "' begins with \"#default\", the prefix of the offer-level keys");
        const std::string level = ":level:";
        // The size test keeps the subtraction from wrapping below zero on short ids.
        if (id.size() >= level.size() && id.compare(id.size() - level.size(), level.size(), level) == 0)
            return Fail(where + ": item id '" + id + "' ends with \":level:\", the suffix of the upgrade-level keys");
        auto [it, inserted] = seen.emplace(item->ItemID, item);
        // emplace keeps the first item seen under an id; meeting the same item again passes, a
        // different one fails.
        if (!inserted && it->second != item) return Fail(where + ": item id '" + item->ItemID + "' is used by another item");
        return {};
    };
    // Generic because outfit and upgraded-item lists have different element types.
    auto checkList = [&](const char* name, const auto& list) -> Result<void> {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (auto r = check(name, i, list[i].Get()); !r) return r;
        return {};
    };
    if (auto r = checkList("outfits", AllOutfitsList); !r) return r;
    if (auto r = checkList("moneyOutfits", AllMoneyOutfits); !r) return r;
    if (auto r = checkList("starOutfits", AllStarOutfits); !r) return r;
    if (auto r = checkList("shardOutfits", AllShardOutfits); !r) return r;
    if (auto r = checkList("pets", AllPetsList); !r) return r;
    if (auto r = checkList("saws", AllSawsList); !r) return r;
    return {};
}

}  // namespace gr
