/*
 * Keeps the piece counts that decide ownership. Gained pieces raise a count, and once it reaches
 * the item's ShardsCount the subclass's ChangeItem equips the item; Save and LoadCounts carry the
 * counts to and from storage under the item ids.
 */
#include "game/inventory/ItemInventory.h"

#include "engine/scene/World.h"
#include "game/inventory/SaveManager.h"

#include <limits>

namespace gr {

void ItemInventory::Save() {
    SaveManager* save = SaveManager::Instance();
    if (!save) return;
    for (auto& [item, count] : _ownItems)
        if (const InventoryItem* i = item.Get()) save->SaveInventoryItem(i->ItemID, count);
}

int ItemInventory::GetOwnedShardsCount(const InventoryItem* item) const {
    auto it = _ownItems.find(Ref<InventoryItem>(const_cast<InventoryItem*>(item)));
    return it == _ownItems.end() ? 0 : it->second;
}

bool ItemInventory::IsItemOwned(const InventoryItem* item) const {
    if (!item) return false;
    auto it = _ownItems.find(Ref<InventoryItem>(const_cast<InventoryItem*>(item)));
    return it != _ownItems.end() && it->second >= item->ShardsCount;
}

bool ItemInventory::GainItem(InventoryItem* item, int amount) {
    if (!item) return false;
    // Starts a new item at 0 and leaves an existing count as it is.
    auto [it, inserted] = _ownItems.try_emplace(Ref<InventoryItem>(item), 0);
    // Counts only grow; a count at the top of the range stays there.
    long long sum = static_cast<long long>(it->second) + amount;
    // The sum is made in long long, since int could overflow before the cap applies.
    it->second = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
    // With ShardsCount 3, gaining 2 pieces returns false; 1 more equips the item and returns true.
    if (!IsItemOwned(item)) return false;
    ChangeItem(item);
    return true;
}

void ItemInventory::AddNewItem(InventoryItem* item) {
    if (!item) return;
    // Overwrites a partial count: 1 of 3 becomes 3, not 4.
    if (!IsItemOwned(item)) _ownItems[Ref<InventoryItem>(item)] = item->ShardsCount;
    ChangeItem(item);
}

void ItemInventory::LoadCounts(const std::vector<InventoryItem*>& items) {
    SaveManager* save = SaveManager::Instance();
    if (!save) return;
    for (InventoryItem* item : items) {
        if (!item) continue;
        int count = save->LoadInventoryItem(item->ItemID);
        if (count > 0) _ownItems[Ref<InventoryItem>(item)] = count;
    }
}

void ItemInventory::DestroyInstance() {
    if (Node* n = _itemInstance.Get()) GetWorld().Destroy(n);
    _itemInstance.Reset();
}

}  // namespace gr
