/*
 * Keeps the piece counts that decide ownership and passes them to and from the save manager under
 * each item's id. Gaining pieces or adding an item ends in the subclass's ChangeItem as soon as
 * the item is owned, so becoming owned and being equipped go together. Preview holders are turned
 * away before anything is counted or saved.
 */
#include "game/inventory/ItemInventory.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/grass/GrassMower.h"
#include "game/grass/GrassMowingParticles.h"
#include "game/grass/ShadowBlit.h"
#include "game/inventory/SaveManager.h"
#include "game/pets/Pet.h"
#include "game/pets/PetMowingParticles.h"

#include <limits>

namespace gr {

namespace {
// The part's own node is switched off; on the instance's root (the model itself) only the
// component and the node's colliders are.
template <class T>
void SwitchOff(Node& instance) {
    for (T* part : instance.GetComponentsInChildren<T>(true)) {
        Node& n = part->node();
        // Deactivating the root would hide the whole model, so on the root only the parts
        // themselves are disabled.
        if (&n != &instance) {
            n.SetActive(false);
            continue;
        }
        part->SetEnabled(false);
        for (Collider* c : n.GetComponents<Collider>()) c->SetEnabled(false);
        for (ParticleSystem* p : n.GetComponents<ParticleSystem>()) p->SetEnabled(false);
    }
}
}  // namespace

void ItemInventory::DisarmPreview(Node& instance) {
    SwitchOff<GrassPusher>(instance);
    SwitchOff<GrassMower>(instance);
    SwitchOff<GrassMowingParticles>(instance);
    SwitchOff<PetMower>(instance);
    SwitchOff<PetMowingParticles>(instance);
}

void ItemInventory::Save() {
    SaveManager* save = SaveManager::Instance();
    if (!save || IsPreview()) return;
    for (auto& [item, count] : _ownItems)
        if (const InventoryItem* i = item.Get()) save->SaveInventoryItem(i->ItemID, count);
}

int ItemInventory::GetOwnedShardsCount(const InventoryItem* item) const {
    // The map's key type holds a non-const item, hence the cast; the lookup compares links and
    // does not change the item.
    auto it = _ownItems.find(Ref<InventoryItem>(const_cast<InventoryItem*>(item)));
    return it == _ownItems.end() ? 0 : it->second;
}

bool ItemInventory::IsItemOwned(const InventoryItem* item) const {
    if (!item) return false;
    auto it = _ownItems.find(Ref<InventoryItem>(const_cast<InventoryItem*>(item)));
    // With a ShardsCount of 3, a count of 2 is not owned and 3 or more is. An item without an
    // entry is not owned, whatever its ShardsCount.
    return it != _ownItems.end() && it->second >= item->ShardsCount;
}

bool ItemInventory::GainItem(InventoryItem* item, int amount) {
    if (!item || IsPreview()) return false;
    auto [it, inserted] = _ownItems.try_emplace(Ref<InventoryItem>(item), 0);
    // Counts only grow; a count at the top of the range stays there.
    long long sum = static_cast<long long>(it->second) + amount;
    it->second = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
    if (!IsItemOwned(item)) return false;
    ChangeItem(item);
    return true;
}

void ItemInventory::AddNewItem(InventoryItem* item) {
    if (!item || IsPreview()) return;
    // The count is set, not added to: 2 pieces of a 5-piece item become 5, not 7. An owned item
    // keeps its count, which may be higher.
    if (!IsItemOwned(item)) _ownItems[Ref<InventoryItem>(item)] = item->ShardsCount;
    ChangeItem(item);
}

void ItemInventory::LoadCounts(const std::vector<InventoryItem*>& items) {
    SaveManager* save = SaveManager::Instance();
    if (!save) return;
    for (InventoryItem* item : items) {
        if (!item) continue;
        int count = save->LoadInventoryItem(item->ItemID);
        // An item without a stored count keeps the entry it already has; loading does not clear
        // the map.
        if (count > 0) _ownItems[Ref<InventoryItem>(item)] = count;
    }
}

void ItemInventory::DestroyInstance() {
    if (Node* n = _itemInstance.Get()) GetWorld().Destroy(n);
    _itemInstance.Reset();
}

}  // namespace gr
