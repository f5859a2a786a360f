/*
 * Translates between game objects and flat key-value settings. Piece counts are stored under the
 * bare item id, equipped items are read as an id and looked up in the catalogue, and upgrade
 * levels use a key made from the item's name. The level calls first find the equipped saw or pet
 * through its holder, so with none equipped a save writes nothing.
 */
#include "game/inventory/SaveManager.h"

#include "engine/storage/StoredSettings.h"
#include "game/inventory/InventoryCollection.h"
#include "game/player/CharacterControll.h"
#include "game/player/Saw.h"
#include "game/player/SawInventory.h"
#include "game/core/LevelManager.h"
#include "game/inventory/ItemUpgradeInfo.h"
#include "game/pets/PetInventory.h"

namespace gr {
namespace {

// Blank entries are skipped and the first match in list order wins. An empty id, the default when
// nothing is stored, finds nothing.
template <class T>
T* FirstWithId(const std::vector<Ref<T>>& list, const std::string& id) {
    if (id.empty()) return nullptr;
    for (auto& r : list)
        if (T* item = r.Get(); item && item->ItemID == id) return item;
    return nullptr;
}

InventoryCollection* Catalogue() { return InventoryCollection::Instance(); }

const InventoryItem* EquippedSaw() {
    CharacterControll* character = CharacterControll::Player();
    SawInventory* holder = character ? character->SawInventory() : nullptr;
    return holder ? holder->CurrentItem() : nullptr;
}

const InventoryItem* EquippedPet() {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    const PetInventory* holder = m ? m->PetInventory.Get() : nullptr;
    return holder ? holder->CurrentItem() : nullptr;
}

}  // namespace

// Only the level is stored; the percentages in the info are not.
void SaveManager::SavePet(const PetUpgradeInfo& info) { SaveItemLevel(EquippedPet(), info.CurrentLevel); }
int SaveManager::LoadPet() { return LoadItemLevel(EquippedPet()); }

// The id has no prefix here, which is why the catalogue rejects ids equal to run keys.
void SaveManager::SaveInventoryItem(const std::string& itemId, int count) { StoredSettings::SetInt(itemId, count); }
int SaveManager::LoadInventoryItem(const std::string& itemId) { return StoredSettings::GetInt(itemId, 0); }
void SaveManager::SaveInt(const std::string& key, int value, const std::string& prefix) { StoredSettings::SetInt(prefix + key, value); }
int SaveManager::LoadInt(const std::string& key, int defaultValue, const std::string& prefix) {
    return StoredSettings::GetInt(prefix + key, defaultValue);
}
void SaveManager::SaveFloat(const std::string& key, float value) { StoredSettings::SetFloat(key, value); }
float SaveManager::LoadFloat(const std::string& key, float defaultValue) { return StoredSettings::GetFloat(key, defaultValue); }

InventoryOutfit* SaveManager::LoadCurrentOutfit() {
    InventoryCollection* c = Catalogue();
    return c ? FirstWithId(c->AllOutfitsList, StoredSettings::GetString("CurrentOutfit", "")) : nullptr;
}

// The equipped saw's id sits under "CurrentItem", despite the general name.
InventoryUpgradedItem* SaveManager::LoadCurrentSawItemInfo() {
    InventoryCollection* c = Catalogue();
    return c ? FirstWithId(c->AllSawsList, StoredSettings::GetString("CurrentItem", "")) : nullptr;
}

InventoryUpgradedItem* SaveManager::LoadCurrentPet() {
    InventoryCollection* c = Catalogue();
    return c ? FirstWithId(c->AllPetsList, StoredSettings::GetString("CurrentPet", "")) : nullptr;
}

// An item named Fox gets "Fox:level:", so two items of that name share one level.
std::string SaveManager::LevelKey(const InventoryItem& item) { return item.Name + kLevelSuffix; }

void SaveManager::SaveItemLevel(const InventoryItem* equipped, int level) {
    if (equipped) StoredSettings::SetInt(LevelKey(*equipped), level);
}

// No equipped item and no stored level both give 0.
int SaveManager::LoadItemLevel(const InventoryItem* equipped) { return equipped ? StoredSettings::GetInt(LevelKey(*equipped), 0) : 0; }

void SaveManager::SaveSawLevel(const Saw& saw) { SaveItemLevel(EquippedSaw(), saw.UpgradeInfo().CurrentLevel); }
// The saw passed in isn't consulted; the key comes from the equipped item, so the holder must have
// its item before this call.
int SaveManager::LoadSawLevel(const Saw&) { return LoadItemLevel(EquippedSaw()); }

}  // namespace gr
