/*
 * Equips outfits on the character: the outfit's template is instantiated under this node and its
 * skinned mesh shares the body mesh's bones. Load only records the item and the counts; Start then
 * passes the recorded item back through ChangeItem, which builds the model.
 */
#include "game/inventory/CharacterInventory.h"

#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/SaveManager.h"

namespace gr {

std::vector<InventoryItem*> CharacterInventory::AllItem() const {
    std::vector<InventoryItem*> out;
    if (InventoryCollection* c = InventoryCollection::Instance())
        for (auto& o : c->AllOutfitsList)
            if (o) out.push_back(o.Get());
    return out;
}

void CharacterInventory::Awake() { _baseMesh = Ref<SkinnedMeshRenderer>(GetComponentInChildren<SkinnedMeshRenderer>()); }

void CharacterInventory::Start() {
    _currentType = typeid(InventoryOutfit);
    if (InventoryItem* item = CurrentItem()) ChangeItem(item);
}

void CharacterInventory::Load() {
    SaveManager* save = SaveManager::Instance();
    _currentItem = Ref<InventoryItem>(save ? save->LoadCurrentOutfit() : nullptr);
    LoadCounts(AllItem());
}

void CharacterInventory::ChangeItem(DataAsset* value) {
    // The old model goes before the new value is looked at, so an unequip and an item of another
    // kind also leave no model behind.
    DestroyInstance();
    // The cast gives null for an empty value as well as for a saw or a pet, so one branch covers
    // both.
    auto* outfit = dynamic_cast<InventoryOutfit*>(value);
    if (!outfit) {
        _currentItem.Reset();
        return;
    }
    if (const Template* t = outfit->Prefab.Get()) {
        Node* instance = GetWorld().Instantiate(*t, &node());
        instance->SetLayer(node().Layer());
        if (auto* skinned = instance->GetComponent<SkinnedMeshRenderer>(); skinned && _baseMesh) skinned->ShareBones(*_baseMesh);
        if (IsPreview()) DisarmPreview(*instance);
        _itemInstance = Ref<Node>(instance);
    }
    _currentItem = Ref<InventoryItem>(outfit);
}

}  // namespace gr
