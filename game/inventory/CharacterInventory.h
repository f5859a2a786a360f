#pragma once
// CharacterInventory: the outfit holder on the character. An outfit's template is a skinned
// mesh that takes over the bone list of the character's body mesh.
#include "game/inventory/ItemInventory.h"

namespace gr {

class SkinnedMeshRenderer;

class CharacterInventory : public ItemInventory {
public:
    // On the outfit preview's model: it shows outfits and owns nothing.
    bool _isPreviewInventory = false;

    bool IsPreview() const override { return _isPreviewInventory; }
    std::vector<InventoryItem*> AllItem() const override;
    void ChangeItem(DataAsset* item) override;
    void Load() override;

    void Awake() override;
    void Start() override;

private:
    Ref<SkinnedMeshRenderer> _baseMesh;
};

}  // namespace gr
