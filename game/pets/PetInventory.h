#pragma once
// PetInventory: the pet holder. It counts the pets owned, equips one and owns its live instance,
// which it places at the current sector's pet spawn point (or where the previous pet stood).
// The game's holder sits with the pet handler; preview holders on the shop screens show a
// display-only model, gain nothing and raise none of the holder's channels (the pet handler would
// take a previewed pet for the player's own).
#include "game/core/GameEvent.h"
#include "game/inventory/ItemInventory.h"
#include "game/pets/Pet.h"

namespace gr {

class Pet;

class PetInventory : public ItemInventory {
public:
    Ref<VoidEvent> _onPetChangedEvent;
    Ref<VoidEvent> _onPetLoaded;
    Ref<VoidEvent> _onPetLoadedWithoutEnergy;
    bool _isPreviewInventory = false;

    // The first child of the sector's node, moved back by half its own offset and 6 toward +z.
    static Vector3 SpawnPoint(Node* sector);
    static Vector3 CurrentSpawnPoint();
    static Vector3 NextSpawnPoint();

    Pet* ItemComponent() const { return _itemComponent.Get(); }
    bool ForceDestroy() const { return _forceDestroy; }

    bool IsPreview() const override { return _isPreviewInventory; }
    std::vector<InventoryItem*> AllItem() const override;
    void ChangeItem(DataAsset* item) override;
    void Load() override;
    // Adds pieces; when the pet is now owned it is made current (at the spawn point with
    // destroyInstance) with a full energy pool. False when the pet is still not owned, and
    // always on a preview.
    bool GainPet(InventoryUpgradedItem* item, int amount, bool destroyInstance);

    void Start() override;

private:
    bool _forceDestroy = false;
    Ref<Pet> _itemComponent;
};

}  // namespace gr
