// Where the level manager calls into other subsystems: the loot boxes, the garages, the chest
// offer and the shop, analytics, and the holders of the equipped outfit, saw and pet. Kept apart
// so that the rest of the manager includes none of them.
#include "game/core/LevelManager.h"

#include "engine/storage/StoredSettings.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/inventory/CharacterInventory.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"
#include "game/collectables/LootBoxField.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/vehicles/Garages.h"
#include "game/pets/Pet.h"
#include "game/pets/PetInventory.h"

namespace gr {

// Start-up: the loot-box iterator over the loot boxes, with mixing on.
void LevelManager::CreateLootBoxIterator() { LootBoxIterator = gr::LootBoxIterator<Ref<Template>>(_settings.lootBoxes, true); }

// Start-up: the garages count their kinds from the current level; the class-wide state of the
// garages, the chest offer and the shop starts afresh with the scene.
void LevelManager::SeedGarageIndex() {
    ResetGarageStatics();
    LootBoxField::ResetStatics();
    UITradeSlot::ResetSelectionStatic();
    GarageHandler::CurrentIndex = Level();
}

// Start-up: after an earlier start, the level-finish event for Level with the result "leave"
// (the previous run ended on this field), then the level-start event for Level.
void LevelManager::ReportStartAnalytics(bool firstStart) {
    if (!firstStart) AnaliticEventsHandler::LevelFinish(Level(), "leave");
    AnaliticEventsHandler::LevelStart(Level());
}

// AutoSave, last: "CurrentOutfit" and "CurrentItem" from the character's outfit and saw holders,
// "CurrentPet" from the pet holder, each holder then saving itself; a missing holder or item
// is skipped.
void LevelManager::SaveEquippedItems() {
    CharacterControll* character = Character.Get();
    if (!character) return;
    if (CharacterInventory* outfits = character->Inventory.Get()) {
        if (const InventoryItem* outfit = outfits->CurrentItem()) StoredSettings::SetString("CurrentOutfit", outfit->ItemID);
        outfits->Save();
    }
    if (SawInventory* saws = character->SawInventory()) {
        if (const InventoryItem* saw = saws->CurrentItem()) StoredSettings::SetString("CurrentItem", saw->ItemID);
        saws->Save();
    }
    if (gr::PetInventory* pets = PetInventory.Get()) {
        if (const InventoryItem* pet = pets->CurrentItem()) StoredSettings::SetString("CurrentPet", pet->ItemID);
        pets->Save();
    }
}

// The equipped pet's Energy attribute, when the pet holder and its spawned pet exist.
std::optional<float> LevelManager::EquippedPetEnergyAttribute() const {
    const gr::PetInventory* pets = PetInventory.Get();
    const Pet* pet = pets ? pets->ItemComponent() : nullptr;
    if (!pet || !(pet->Attributes().Energy > 0)) return std::nullopt;
    return pet->Attributes().Energy;
}

}  // namespace gr
