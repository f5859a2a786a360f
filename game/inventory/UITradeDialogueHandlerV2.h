#pragma once
// The trade dialogue of the shop van: a row of up to three offers of items the shop's holder
// does not own yet (saws or outfits, whichever the van sells), each with its price after the
// dialogue's discount, and a preview of the selected item. Buying pays through the level
// manager and grants one piece; an item of several pieces stays on offer until it is owned.
//   UITradeDialogueHandlerV2  the dialogue: chooses the offers when it opens, buys, closes;
//   UITradeSlot               one offer;
//   UITradeButtonHandler      the button that opens the shop, which slides in after the first
//                             trade.
// The holder the dialogue sells for is BusShop::CurrentInventory.
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/UITradePreview.h"

#include <array>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace gr {

class Button;
class CanvasGroup;
class Image;
class ItemInventory;
class RectTransform;
class Sprite;
class Text;
class UITradeSlot;
class UIAdCheck;

class UITradeDialogueHandlerV2 : public Component {
public:
    Ref<CanvasGroup> Content;
    // The holder class of each preview, matched with the shop's holder.
    std::vector<std::type_index> _previewDummy;
    std::vector<Ref<UITradePreview>> _previewUITrade;
    std::vector<Ref<Image>> _previews;
    Ref<RectTransform> _infoPanel;
    Ref<Text> _itemName;
    Ref<RectTransform> _grid;
    std::int32_t _discountModifier = 0;
    Ref<VoidEvent> _purchaseMade;
    std::array<std::vector<int>, 3> _slotsCurrencyOrder{{{4}, {5}, {6}}};
    bool updateNeeded = false;

    // The shop's holder: BusShop::CurrentInventory.
    static ItemInventory* ShopInventory();
    // Clamped to 0..100: a price never grows or turns negative.
    std::int32_t Discount() const;
    // The offer of one kind for the shop's holder (nullptr when none qualifies). `shown` are the
    // items of the slots made so far in this opening.
    static InventoryItem* FindOffer(int kind, const ItemInventory& holder, const std::vector<InventoryItem*>& shown, int level);
    // Kinds 4..6: the new unlocked item of that rarity with the smallest required level above 0,
    // else the first unlocked one even if owned or shown.
    static InventoryItem* BestItemOfRarity(ItemRarity rarity, const ItemInventory& holder, const std::vector<InventoryItem*>& shown, int level);

    UITradePreview* CurrentPreview() const { return _currentPreviewUITrade.Get(); }
    const std::array<Ref<UITradeSlot>, 3>& Slots() const { return _slots; }
    int SlotCount() const;

    void BuyItem(InventoryItem* item, std::function<void()> completion);
    void UpdatePreview(InventoryItem* item);
    void ResetSelection();
    void UpdateLayoutGroup() { updateNeeded = true; }
    void UpdateAllSlots();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Ref<UITradePreview> _currentPreviewUITrade;
    std::array<Ref<UITradeSlot>, 3> _slots;
    int _updatingStateId = 0;
};

class UITradeSlot : public Component {
public:
    static UITradeSlot* SelectedSlot();
    static void ResetSelectionStatic();

    std::string _sourcePlacementPay = "Loading...";
    Ref<InventoryItem> Item;
    Ref<Image> _image;
    std::vector<Ref<Sprite>> _rarityLevelSprites;
    std::vector<Color> _rarityLevelColors;
    Ref<Image> _currencyIcon;
    std::vector<Ref<Sprite>> _currencySprites;  // by CollectableType
    Ref<Text> _priceLabel;
    Ref<Image> _inactiveCurrencyIcon;
    std::vector<Ref<Sprite>> _inactiveCurrencySprites;
    Ref<Text> _inactivePriceLabel;
    Ref<Node> _inactiveBuy;
    Ref<Node> _checkIcon;
    Ref<Image> _outfitIcon;
    Ref<Sprite> _fallbackIcon;  // shown for an item without an icon of its own
    Ref<Image> _stroke;
    float _switchTime = 0.2f;
    Ref<Node> _discountObj;
    Ref<Text> _discountLabel;
    Ref<Text> _oldPriceLabel;
    Ref<Text> _oldPriceInactiveLabel;
    std::string _discountPattern = "%";
    Ref<Node> _lockObj;
    Ref<Text> _lockLabel;
    MaterialPtr _lockMaterial;
    Ref<Button> _buyButton;
    Ref<Button> _selectButton;
    // The buy button's loading state while an ad-paid offer waits for an ad.
    Ref<UIAdCheck> _adCheck;
    Vector3 _selectedScale{1.3f};
    Color _transparentWhite{1, 1, 1, 0};

    bool IsActive() const { return _isActive; }
    int DiscountPercent() const { return _discount; }
    // The item's price after the slot's discount.
    int Cost() const;
    std::string PriceText() const;

    void Setup(InventoryItem* item, UITradeDialogueHandlerV2* dialogue, int discount);
    void OnSelect();
    void OnBuy();
    void CheckOwnership();
    void CheckCost();
    void Deselect();
    void Complete();

    void OnDestroy() override;

private:
    Routine Push(bool out);
    void SetPushed(float a);
    void LevelCheck();

    bool _isActive = true;
    int _discount = 0;
    Ref<UITradeDialogueHandlerV2> _tradeHandler;
    RoutineHandle _push;
};

class UITradeButtonHandler : public Component {
public:
    Ref<RectTransform> _rect;
    Vector2 _targetPosition{0};
    Vector2 _hiddenPosition{0};

    void OnTradeFinished();
    void Start() override;

private:
    Routine Slide();
};

}  // namespace gr
