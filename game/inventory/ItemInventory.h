#pragma once
// ItemInventory: a holder of one kind of item. It counts the pieces owned of each item, equips
// one item and owns the instance of the equipped item's template. Subclasses: the outfit holder
// (CharacterInventory), the saw holder (SawInventory) and the pet holder.
//
// Life: created -> Load (the equipped item and the counts from the stored settings; nothing is
// shown) -> before its first frame tick the holder equips the loaded item -> ChangeItem and
// GainItem any number of times -> Save (through the level manager's auto-save).
#include "engine/scene/Component.h"
#include "game/inventory/InventoryItem.h"

#include <map>
#include <typeindex>
#include <vector>

namespace gr {

class Node;

class ItemInventory : public Component {
public:
    struct ItemLess {
        // By the item's link, which stays the same for the item's whole life.
        bool operator()(const Ref<InventoryItem>& a, const Ref<InventoryItem>& b) const { return a.RawLink().get() < b.RawLink().get(); }
    };
    using OwnedItems = std::map<Ref<InventoryItem>, int, ItemLess>;

    InventoryItem* CurrentItem() const { return _currentItem.Get(); }
    // The item class this holder accepts (empty for holders that accept several).
    std::type_index CurrentType() const { return _currentType; }
    Node* ItemInstance() const { return _itemInstance.Get(); }
    OwnedItems& GetOwnedItems() { return _ownItems; }

    // A preview holder shows items on a screen: it equips nothing of the player's, never gains
    // pieces and never saves.
    virtual bool IsPreview() const { return false; }
    // Makes a previewed instance harmless: its grass pushers, cutting volumes and mowing
    // particles are switched off, so a model on a screen neither bends, cuts nor sprays grass.
    static void DisarmPreview(Node& instance);

    // Every catalogue item of the holder's kind, in catalogue order.
    virtual std::vector<InventoryItem*> AllItem() const = 0;
    // Equips `item`; an empty value or one of another kind unequips.
    virtual void ChangeItem(DataAsset* item) = 0;
    // The equipped item and the counts from the stored settings. Instantiates nothing.
    virtual void Load() = 0;

    // Writes every count under its item id. Entries are never deleted. A preview writes nothing.
    void Save();
    int GetOwnedShardsCount(const InventoryItem* item) const;
    bool IsItemOwned(const InventoryItem* item) const;
    // Adds pieces; once the item is owned it is equipped (again) and true is returned. A preview
    // gains nothing (false).
    bool GainItem(InventoryItem* item, int amount);
    // Makes the item owned with exactly its shard count (unless owned already) and equips it.
    void AddNewItem(InventoryItem* item);

protected:
    // Loads the counts of `items` (stored counts of 0 or below are ignored).
    void LoadCounts(const std::vector<InventoryItem*>& items);
    void DestroyInstance();

    Ref<InventoryItem> _currentItem;
    std::type_index _currentType{typeid(void)};
    Ref<Node> _itemInstance;
    OwnedItems _ownItems;
};

}  // namespace gr
