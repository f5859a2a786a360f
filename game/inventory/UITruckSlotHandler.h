#pragma once
// The decoration of an item button of the inventory screen: the item's icon, and for an item not
// owned either a lock (the level from which it is offered; the button can no longer be clicked)
// or a price tag (currency, rarity banner, price or pieces collected).
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <string>
#include <vector>

namespace gr {

class Button;
class Image;
class InventoryItem;
class Sprite;
class Text;

// The price tag; sits on the price-tag template.
class UITruckSlot : public Component {
public:
    Ref<Image> _currencyIcon;
    Ref<Image> _rarityBanner;
    std::vector<Ref<Sprite>> _currencySprites;  // by CollectableType
    std::vector<Color> _rarityBanners;          // by rarity: the banner's colour
    Ref<Text> _priceLabel;

    void Init(InventoryItem* item, int cost, int piecesOwned);
    void UpdatePrice(int piecesOwned);
    const std::string& PriceText() const;

private:
    Ref<InventoryItem> _item;
};

// Added to each item button at run time by the tab handler.
class UITruckSlotHandler : public Component {
public:
    static constexpr const char* _lockPattern = "Level ";
    // How much darker a locked or unaffordable slot is drawn.
    static constexpr float kGrey = 0.45f;
    // The icon's size before the tab's icon scale, and how far above the centre it sits (clear
    // of the price tag at the bottom).
    static constexpr float kIconSize = 110.0f;
    static constexpr float kIconLift = 20.0f;

    // `paidPrefab` may be empty (the pets tab shows every pet not owned locked).
    void Init(const Ref<Template>& lockedPrefab, const Ref<Template>& paidPrefab, InventoryItem* item, Button* button, float iconScale, bool owned);
    void LockItem(Button* button, InventoryItem* item);
    void SetPaid(Button* button, InventoryItem* item);
    void UpdatePaid(int piecesOwned);
    void HidePaid();

    // The level from which `item` is offered: for a saw or a pet the stored "#default" value
    // (0 when none was stored), for an outfit its required level.
    static int OfferLevel(const InventoryItem& item);

    UITruckSlot* TruckSlot() const { return _truckSlot.Get(); }
    bool IsLocked() const { return _locked; }

private:
    Ref<Template> _lockedPrefab;
    Ref<Template> _paidPrefab;
    Ref<UITruckSlot> _truckSlot;
    Ref<InventoryItem> _item;
    bool _locked = false;
};

}  // namespace gr
