/*
 * Keeps the equipped pet's item, live instance and Pet component in step. Load restores the stored
 * item and the counts, Start then builds the instance, and GainPet adds pieces and equips the pet
 * once it is owned. Both go through ChangeItem, which replaces the old instance and raises the
 * changed channel. GainPet passes its choice of place to ChangeItem in _forceDestroy.
 */
#include "game/pets/PetInventory.h"

#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/SaveManager.h"
#include "game/pets/Pet.h"

#include <limits>

namespace gr {

namespace {
// Null during shutdown, so callers fall back: spawn points use the fixed position and the energy
// pool is left alone.
LevelManager* Manager() { return LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance(); }
}  // namespace

Vector3 PetInventory::SpawnPoint(Node* sector) {
    if (!sector || sector->ChildCount() == 0) return Vector3(0, Pet::kHeight, 6);
    const Node* child = sector->Child(0);
    const Vector3 w = child->Position();
    // A child at world (10, 0, 20) with local x 4 gives (8, 0, 26).
    return Vector3(w.x - 0.5f * child->LocalPosition().x, w.y, w.z + 6);
}

Vector3 PetInventory::CurrentSpawnPoint() {
    LevelManager* m = Manager();
    return SpawnPoint(m ? m->CurrentSector() : nullptr);
}

Vector3 PetInventory::NextSpawnPoint() {
    LevelManager* m = Manager();
    return SpawnPoint(m ? m->NextSector() : nullptr);
}

std::vector<InventoryItem*> PetInventory::AllItem() const {
    std::vector<InventoryItem*> out;
    if (InventoryCollection* c = InventoryCollection::Instance())
        for (auto& p : c->AllPetsList)
            if (p) out.push_back(p.Get());
    return out;
}

void PetInventory::Load() {
    _currentType = typeid(InventoryUpgradedItem);
    SaveManager* save = SaveManager::Instance();
    _currentItem = Ref<InventoryItem>(save ? save->LoadCurrentPet() : nullptr);
    LoadCounts(AllItem());
}

void PetInventory::Start() {
    InventoryItem* current = CurrentItem();
    if (!current) return;
    ChangeItem(current);
    if (!ItemInstance() || !ItemComponent() || _isPreviewInventory) return;
    LevelManager* m = Manager();
    if (m && m->CurrentPetEnergy() >= m->MaxEnergy()) {
        if (VoidEvent* e = _onPetLoaded.Get()) e->Raise();
    } else if (VoidEvent* e = _onPetLoadedWithoutEnergy.Get()) {
        e->Raise();
    }
}

void PetInventory::ChangeItem(DataAsset* value) {
    auto* item = dynamic_cast<InventoryUpgradedItem*>(value);
    if (!item) {
        _itemComponent.Reset();
        DestroyInstance();
        _currentItem.Reset();
    } else {
        // Load has already set the current item, so the instance check is what lets Start build
        // it; a pet that is equipped and live is left alone and raises nothing.
        if (item == CurrentItem() && ItemInstance()) return;
        _currentItem = Ref<InventoryItem>(item);
        if (_isPreviewInventory) {
            DestroyInstance();
            Node* instance = item->PreviewPrefab ? GetWorld().Instantiate(*item->PreviewPrefab, &node()) : nullptr;
            if (instance) DisarmPreview(*instance);
            _itemInstance = Ref<Node>(instance);
            _itemComponent = Ref<Pet>(instance ? instance->GetComponentInChildren<Pet>(true) : nullptr);
        } else {
            Vector3 p = CurrentSpawnPoint();
            if (Node* old = ItemInstance()) {
                // The old position must be read before DestroyInstance; with _forceDestroy set the
                // spawn point stands.
                if (!_forceDestroy) p = old->Position();
                _itemComponent.Reset();
                DestroyInstance();
            }
            _forceDestroy = false;
            Node* instance = item->Prefab ? GetWorld().Instantiate(*item->Prefab, &node()) : nullptr;
            if (instance) instance->SetPosition(p);
            _itemInstance = Ref<Node>(instance);
            _itemComponent = Ref<Pet>(instance ? instance->GetComponent<Pet>() : nullptr);
        }
    }
    // Also raised when a null or unsuitable item has cleared the holder.
    if (VoidEvent* e = _onPetChangedEvent.Get(); e && !_isPreviewInventory) e->Raise();
}

bool PetInventory::GainPet(InventoryUpgradedItem* item, int amount, bool destroyInstance) {
    if (!item || IsPreview()) return false;
    auto [it, inserted] = _ownItems.try_emplace(Ref<InventoryItem>(item), 0);
    const long long sum = static_cast<long long>(it->second) + amount;
    // The sum is wide so that 2147483647 + 5 is held at 2147483647 instead of overflowing.
    it->second = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
    // The pieces stay counted even when they do not yet make the pet owned.
    if (!IsItemOwned(item)) return false;
    _forceDestroy = destroyInstance;
    if (LevelManager* m = Manager()) m->SetCurrentPetEnergy(m->MaxEnergy());
    ChangeItem(item);
    return true;
}

}  // namespace gr
