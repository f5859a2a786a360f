#pragma once
// SaveManager: the one place that turns items, upgrade levels and offer levels into stored keys.
// Every operation reads or writes the stored settings at once; none flushes them.
//
// Keys: an item's ItemID holds its piece count; "CurrentOutfit", "CurrentItem" and "CurrentPet"
// hold the ItemID of the equipped outfit, saw and pet; Name + ":level:" holds the 0-based upgrade
// level of an upgradable item; "#default" + ItemID the level from which a pet is offered.
#include "game/core/Singleton.h"

#include <string>

namespace gr {

class InventoryItem;
class InventoryOutfit;
class InventoryUpgradedItem;
class Saw;
struct PetUpgradeInfo;

class SaveManager : public Singleton<SaveManager> {
public:
    static constexpr const char* kTypeName = "gr::SaveManager";
    static constexpr const char* kLevelSuffix = ":level:";

    void SaveInventoryItem(const std::string& itemId, int count);
    int LoadInventoryItem(const std::string& itemId);
    void SaveInt(const std::string& key, int value, const std::string& prefix);
    int LoadInt(const std::string& key, int defaultValue, const std::string& prefix);
    void SaveFloat(const std::string& key, float value);
    float LoadFloat(const std::string& key, float defaultValue);

    InventoryOutfit* LoadCurrentOutfit();
    InventoryUpgradedItem* LoadCurrentSawItemInfo();
    InventoryUpgradedItem* LoadCurrentPet();

    // The level key is always the item equipped in the character's saw holder, never the saw
    // passed in. With no saw equipped nothing is stored and the level reads 0.
    void SaveSawLevel(const Saw& saw);
    int LoadSawLevel(const Saw& saw);

    // The level of an equipped upgradable item (the pet holder's item for pets). No item: nothing
    // is stored, and the level reads 0.
    static void SaveItemLevel(const InventoryItem* equipped, int level);
    static int LoadItemLevel(const InventoryItem* equipped);

    // The level of the game's current pet (the pet holder's item), whatever pet is built: a
    // preview shows the current pet's level. No pet equipped: nothing is stored, it reads 0.
    void SavePet(const PetUpgradeInfo& info);
    int LoadPet();

    static std::string LevelKey(const InventoryItem& item);
};

}  // namespace gr
