/*
 * Keeps one saw instance under this node and replaces it whenever the current item changes, either
 * armed for the character or posed as a preview. Load only restores the remembered item; Start
 * binds the holder to its character and passes that item to ChangeItem, which builds the instance.
 * The preview kind decides which branch ChangeItem takes, so it must be set before an item is
 * changed. InventoryActivate and TradeActivate switch the kind and re-pose the instance that is
 * already there.
 */
#include "game/player/SawInventory.h"

#include "engine/scene/World.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/SaveManager.h"
#include "game/player/CharacterControll.h"
#include "game/player/IKSetup.h"
#include "game/player/Saw.h"

namespace gr {
namespace {
void CopyLocalPose(Node& to, const Template& from) {
    to.SetLocalPosition(from.position);
    to.SetLocalRotation(from.rotation);
    to.SetLocalScale(from.scale);
}

// An inactive child is skipped with its whole subtree, so everything below it keeps its layer. The
// starting node is set whether or not it is active.
void SetLayerOfActive(Node& n, int layer) {
    n.SetLayer(layer);
    for (auto& child : n.Children())
        if (child->ActiveSelf()) SetLayerOfActive(*child, layer);
}
}  // namespace

Saw* SawInventory::SawComponent() const { return _sawComponent.Get(); }

std::vector<InventoryItem*> SawInventory::AllItem() const {
    std::vector<InventoryItem*> out;
    if (InventoryCollection* c = InventoryCollection::Instance())
        for (auto& s : c->AllSawsList)
            if (s) out.push_back(s.Get());
    return out;
}

// Sets the current item without building an instance. With no save manager the item is null, and
// Start then has nothing to restore.
void SawInventory::Load() {
    SaveManager* save = SaveManager::Instance();
    _currentItem = Ref<InventoryItem>(save ? save->LoadCurrentSawItemInfo() : nullptr);
    LoadCounts(AllItem());
}

void SawInventory::Start() {
    _currentType = typeid(InventoryUpgradedItem);
    CharacterControll* character = GetComponent<CharacterControll>();
    if (_isPreviewInventory == PreviewType::None && character) {
        // Adopts the saw node the character already has, so that the first ChangeItem carries over
        // its active state and replaces it instead of adding a second saw.
        _itemInstance = character->GrassCutter;
        _onSawChangedEvent = Ref<VoidEvent>(character->OnSawChangedEvent());
        _ikSetup = Ref<IKSetup>(GetComponent<IKSetup>());
    }
    // Read before the default saw is gained, because gaining can equip it and overwrite the
    // current item. The last line of Start then puts the remembered saw back; with none
    // remembered, the default stays.
    InventoryItem* remembered = CurrentItem();
    if (character && !IsPreview()) {
        // Every player owns the default saw: it is gained (and, needing no pieces, equipped)
        // whenever no stored count of it is above 0, so the character always carries a saw.
        // A preview holder, even one on a character model, gains and saves nothing.
        InventoryItem* defaultSaw = character->DefaultGrassCuter.Get();
        if (defaultSaw && GetOwnedItems().find(Ref<InventoryItem>(defaultSaw)) == GetOwnedItems().end()) {
            GainItem(defaultSaw, 0);
            Save();
        }
    }
    if (remembered) ChangeItem(remembered);
}

void SawInventory::ChangeItem(DataAsset* value) {
    auto* item = dynamic_cast<InventoryUpgradedItem*>(value);
    if (item) {
        Node* old = _itemInstance.Get();
        // Must be read before the old instance is destroyed, so that a hidden saw is replaced by a
        // hidden one. With no old instance the new saw starts active.
        const bool wasActive = old ? old->ActiveSelf() : true;
        DestroyInstance();
        Node* instance = nullptr;
        if (const Template* t = item->Prefab.Get()) {
            instance = GetWorld().Instantiate(*t, &node());
            instance->SetLayer(node().Layer());
        }
        _itemInstance = Ref<Node>(instance);
        _sawComponent = Ref<Saw>(instance ? instance->GetComponentInChildren<Saw>(true) : nullptr);
        // Set before the branches below, since both ApplyPreviewPose and the saw's Load work from
        // the holder's current item.
        _currentItem = Ref<InventoryItem>(item);
        if (_isPreviewInventory != PreviewType::None) {
            if (instance) {
                DisarmPreview(*instance);
                // Both preview kinds take their layer from PreviewPrefab; only the pose has a
                // trade variant.
                if (const Template* preview = item->PreviewPrefab.Get()) SetLayerOfActive(*instance, preview->layer);
                ApplyPreviewPose();
            }
        } else {
            if (instance) instance->SetActive(wasActive);
            if (CharacterControll* character = GetComponent<CharacterControll>()) character->GrassCutter = Ref<Node>(instance);
            if (Saw* saw = _sawComponent.Get()) {
                saw->Load();
                if (IKSetup* ik = _ikSetup.Get()) {
                    ik->SetHandGoalSaw(true, saw->LeftHandGoal());
                    ik->SetHandGoalSaw(false, saw->RightHandGoal());
                }
            }
        }
    } else {
        // Reached for null and for any asset that is not an upgradable item: the holder ends up
        // empty.
        DestroyInstance();
        _sawComponent.Reset();
        _currentItem.Reset();
        if (_isPreviewInventory == PreviewType::None)
            if (CharacterControll* character = GetComponent<CharacterControll>()) character->GrassCutter.Reset();
    }
    // Raised last, and also after clearing, so listeners find the new instance and item in place.
    if (VoidEvent* e = _onSawChangedEvent.Get()) e->Raise();
}

void SawInventory::ApplyPreviewPose() {
    Node* instance = _itemInstance.Get();
    auto* item = dynamic_cast<InventoryUpgradedItem*>(CurrentItem());
    if (!instance || !item) return;
    const Template* preview = _isPreviewInventory == PreviewType::Trade ? item->PreviewTradePrefab.Get() : item->PreviewPrefab.Get();
    if (preview) CopyLocalPose(*instance, *preview);
}

void SawInventory::InventoryActivate(bool) {
    _isPreviewInventory = PreviewType::Inventory;
    ApplyPreviewPose();
}

void SawInventory::TradeActivate() {
    _isPreviewInventory = PreviewType::Trade;
    ApplyPreviewPose();
}

}  // namespace gr
