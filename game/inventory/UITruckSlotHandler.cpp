/*
 * Builds the item picture on an inventory button and, for an item not yet owned, adds either a
 * lock or a price tag. UITruckSlotHandler::Init stores both templates, creates the icon and
 * compares the player's level with OfferLevel to choose between LockItem and SetPaid, so it has to
 * run first. SetPaid instantiates the tag and keeps its UITruckSlot, through which UpdatePaid
 * later rewrites the piece count. HidePaid destroys the tag and clears that reference, after which
 * UpdatePaid does nothing.
 */
#include "game/inventory/UITruckSlotHandler.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/SaveManager.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"

#include <string>

namespace gr {

namespace {
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
int Index(auto e) { return static_cast<int>(e); }
}  // namespace

void UITruckSlot::Init(InventoryItem* item, int cost, int piecesOwned) {
    _item = Ref<InventoryItem>(item);
    if (!item) return;
    const int currency = Index(item->Currency);
    if (Image* icon = _currencyIcon.Get(); icon && currency < static_cast<int>(_currencySprites.size())) icon->sprite = _currencySprites[currency].Get();
    const int rarity = Index(item->RarityLevel);
    if (Image* banner = _rarityBanner.Get(); banner && rarity < static_cast<int>(_rarityBanners.size())) banner->color = _rarityBanners[rarity];
    // An item with currency None is counted in pieces: 2 owned at a cost of 5 reads "2/5", while
    // any other currency shows just "5".
    if (Text* label = _priceLabel.Get())
        label->text = item->Currency == CollectableType::None ? std::to_string(piecesOwned) + "/" + std::to_string(cost) : std::to_string(cost);
}

// Writes the pieces form whatever the currency, so it suits only items that are collected in
// pieces.
void UITruckSlot::UpdatePrice(int piecesOwned) {
    InventoryItem* item = _item.Get();
    if (Text* label = _priceLabel.Get(); label && item) label->text = std::to_string(piecesOwned) + "/" + std::to_string(item->Cost);
}

const std::string& UITruckSlot::PriceText() const {
    // Gives the returned reference something lasting to point at when there is no label.
    static const std::string kNone;
    Text* label = _priceLabel.Get();
    return label ? label->text : kNone;
}

// Without a save manager the result for an upgradable item is 0, which any level reaches.
int UITruckSlotHandler::OfferLevel(const InventoryItem& item) {
    if (dynamic_cast<const InventoryUpgradedItem*>(&item)) {
        SaveManager* saves = SaveManager::Instance();
        return saves ? saves->LoadInt(item.ItemID, 0, "#default") : 0;
    }
    return item.RequiredLevel;
}

void UITruckSlotHandler::Init(const Ref<Template>& lockedPrefab, const Ref<Template>& paidPrefab, InventoryItem* item, Button* button, float iconScale,
                              bool owned) {
    _lockedPrefab = lockedPrefab;
    _paidPrefab = paidPrefab;
    _item = Ref<InventoryItem>(item);
    Node* slot = button ? &button->node() : &node();
    Node* bg = slot->FindChild("BG");
    if (!bg) bg = slot;
    World& world = GetWorld();
    Node* iconNode = world.CreateNode("Icon", bg);
    auto* rt = iconNode->AddComponent<RectTransform>();
    rt->Anchor(Vector2(0.5f), Vector2(kIconSize), Vector2(0, kIconLift));
    iconNode->SetLocalScale(Vector3(iconScale));
    auto* icon = iconNode->AddComponent<Image>();
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    if (item) icon->sprite = item->Icon.Get();
    else if (InventoryCollection* catalogue = InventoryCollection::Instance()) icon->sprite = catalogue->DefaultIcon.Get();
    if (!item || owned) return;
    LevelManager* m = Manager();
    const int level = m ? m->Level() : 1;
    // An item offered from level 5 is locked at level 4 and priced at level 5; with no price-tag
    // template it is locked at every level.
    if (level >= OfferLevel(*item) && _paidPrefab.Get()) SetPaid(button, item);
    else LockItem(button, item);
}

void UITruckSlotHandler::LockItem(Button* button, InventoryItem* item) {
    _locked = true;
    Node* slot = button ? &button->node() : &node();
    // The greying runs before the lock is instantiated, so the lock keeps its own colours, while
    // the icon made in Init is darkened with the rest. Each call multiplies the colours again, so
    // a slot should be locked once.
    for (Image* img : slot->GetComponentsInChildren<Image>(true)) {
        Color c = img->color;
        img->color = Color(c.r * kGrey, c.g * kGrey, c.b * kGrey, c.a);
    }
    if (Template* t = _lockedPrefab.Get()) {
        Node* lock = GetWorld().Instantiate(*t, slot);
        lock->SetLocalPosition(Vector3(0));
        lock->SetLocalRotation(Math::kIdentity);
        lock->SetLocalScale(Vector3(1, 1, 0));
        if (auto* rt = lock->GetComponent<RectTransform>()) rt->Stretch(Vector2(0), Vector2(0));
        // A pet that hatches from eggs has no stored offer level: its lock names the level
        // from which it can be had rather than "Level 0".
        if (Text* label = lock->GetComponentInChildren<Text>(true); label && item) {
            const int offer = OfferLevel(*item);
            label->text = std::string(_lockPattern) + std::to_string(offer > 0 ? offer : item->RequiredLevel);
        }
    }
    // Drops every click listener, including those of other code; one added after this would make
    // the locked item clickable again.
    if (button) button->onClick.RemoveAllListeners();
}

void UITruckSlotHandler::SetPaid(Button* button, InventoryItem* item) {
    Template* t = _paidPrefab.Get();
    if (!t || !item) return;
    Node* slot = button ? &button->node() : &node();
    Node* tag = GetWorld().Instantiate(*t, slot);
    // HidePaid finds the tag by this name.
    tag->SetName(t->Name());
    if (auto* rt = tag->GetComponent<RectTransform>()) rt->Stretch(Vector2(0), Vector2(0));
    tag->SetLocalScale(Vector3(1, 1, 0));
    _truckSlot = Ref<UITruckSlot>(tag->GetComponent<UITruckSlot>());
    // A template without its price tag component is an authoring error: the tag stays empty.
    if (!_truckSlot.Get()) {
        Log::Error("Assign UITruckSlot to PaidPrefab!");
        return;
    }
    int pieces = 0;
    if (CharacterControll* character = CharacterControll::Player()) {
        // Pieces of upgradable items are counted in the saw inventory and those of others in the
        // character's own. The casts give both branches one pointer type.
        ItemInventory* holder = dynamic_cast<InventoryUpgradedItem*>(item) ? static_cast<ItemInventory*>(character->SawInventory())
                                                                          : static_cast<ItemInventory*>(character->Inventory.Get());
        if (holder) pieces = holder->GetOwnedShardsCount(item);
    }
    _truckSlot->Init(item, item->Cost, pieces);
}

void UITruckSlotHandler::UpdatePaid(int piecesOwned) {
    if (UITruckSlot* s = _truckSlot.Get()) s->UpdatePrice(piecesOwned);
}

void UITruckSlotHandler::HidePaid() {
    Template* t = _paidPrefab.Get();
    if (!t) return;
    // Searches under this component's own node, so it relies on that being the node SetPaid
    // attached the tag to.
    if (Node* tag = node().FindChild(t->Name())) GetWorld().Destroy(tag);
    _truckSlot = {};
}

}  // namespace gr
