#pragma once
// SawInventory: the saw holder. One sits on the character (its saw is the one that cuts); others
// sit on the saw previews of the inventory screen and the trade dialogue, where the instance is
// posed from the item's preview template and cuts nothing.
#include "game/core/GameEvent.h"
#include "game/inventory/ItemInventory.h"

namespace gr {

class IKSetup;
class Saw;

class SawInventory : public ItemInventory {
public:
    enum class PreviewType { None = 0, Inventory = 1, Trade = 2 };

    Saw* SawComponent() const;
    PreviewType PreviewKind() const { return _isPreviewInventory; }
    void SetPreviewType(PreviewType type) { _isPreviewInventory = type; }
    // A preview holder raises a channel only when one is set on it.
    void SetOnSawChangedEvent(VoidEvent* e) { _onSawChangedEvent = Ref<VoidEvent>(e); }

    bool IsPreview() const override { return _isPreviewInventory != PreviewType::None; }
    std::vector<InventoryItem*> AllItem() const override;
    void ChangeItem(DataAsset* item) override;
    void Load() override;
    // The bool is not used.
    void InventoryActivate(bool);
    void TradeActivate();

    void Start() override;

private:
    void ApplyPreviewPose();

    PreviewType _isPreviewInventory = PreviewType::None;
    Ref<IKSetup> _ikSetup;
    Ref<Saw> _sawComponent;
    Ref<VoidEvent> _onSawChangedEvent;
};

}  // namespace gr
