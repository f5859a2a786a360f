#pragma once
// The inventory screen as the game builds it, over the player's small world: opens a tab and
// waits until its grid is complete.
#include "content/inventory/InventoryContent.h"
#include "engine/scene/Node.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/UIInventoryHandler.h"
#include "game/inventory/UITruckSlotHandler.h"
#include "game/player/SawInventory.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace gr::test {

class InventoryScreenTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        manager = AddDisabledLevelManager(*world);
        manager->InventoryCollection = Ref<InventoryCollection>(catalogue);
        character = MakeCharacter();
        manager->Character = Ref<CharacterControll>(character);
        // The grid shows full rows of one item per rarity: the fixture's saws fill one row.
        AddSaw("saw_epic", "Epic", ItemRarity::Epic, 1);
        Step();
    }
    // Opens the screen and waits until the tab's grid is complete.
    void Open(int tab = 0) {
        canvas = content::inventory::AddInventory(*world);
        window = canvas->FindChild("Inventory");
        selector = window->GetComponent<UIInventorySelector>();
        window->SetActive(true);
        selector->Activate();
        if (tab != 0) selector->OnTabSelected(tab);
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 200 && !(Handler() && Handler()->IsLoaded() && !Handler()->IsBusy()); ++i) Step();
        Step(20);
    }
    UIInventoryHandler* Handler() const { return selector->_handlers[selector->SelectedTab()].Get(); }
    int IndexOf(InventoryItem* item) const {
        const auto& items = Handler()->Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].Get() == item) return static_cast<int>(i);
        return -1;
    }
    InventoryUpgradedItem* Saw(const std::string& id, ItemRarity r, CollectableType currency, int cost, int shards = 1) {
        InventoryUpgradedItem* s = AddSaw(id, id, r, shards);
        s->Currency = currency;
        s->Cost = cost;
        // Keeps the rows full.
        for (ItemRarity other : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic})
            if (other != r) AddSaw(id + ":row" + std::to_string(static_cast<int>(other)), "Row", other, 1);
        return s;
    }

    LevelManager* manager = nullptr;
    CharacterControll* character = nullptr;
    Node* canvas = nullptr;
    Node* window = nullptr;
    UIInventorySelector* selector = nullptr;
};

}  // namespace gr::test
