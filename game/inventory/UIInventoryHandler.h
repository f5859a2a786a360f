#pragma once
// The inventory screen: three tabs (outfits, pets, saws), each a grid of item buttons in rows of
// three by rarity, the selected item's picture and name, a background of its rarity and one buy
// button. Clicking an owned item equips it; clicking one not owned shows its price.
//
// Life of a tab handler: disabled -> enabled (one button per frame tick, the grid not
// interactive) -> ready (clicks select, equip and buy) -> disabled (the buttons are destroyed,
// the equipped item is announced and the game saved).
#include "engine/core/Color.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <string>
#include <vector>

namespace gr {

class Button;
class CanvasGroup;
class Image;
class InventoryItem;
class ItemInventory;
class PetInventory;
class RectTransform;
class Sprite;
class Text;
class UIAdCheck;
class UITruckSlotHandler;

enum class InventoryTabGroup { OUTFITS = 0, PETS = 1, SAWS = 2 };

class UIInventoryHandler : public Component {
public:
    static constexpr const char* _buyPattern = "BUY IT";
    static constexpr const char* _rewardedPattern = " GET IT";

    std::string _sourcePayPlacement;
    Ref<BoolEvent> _previewCameraToggle;
    Ref<DataAssetEvent> _itemSelection;
    Ref<RectTransform> _itemContainer;
    Ref<Text> _Name;
    std::vector<Ref<Template>> _buttonPrefabs;  // by rarity; [0] also for the empty entry
    std::vector<Ref<Template>> _framesPrefabs;
    std::vector<Ref<Image>> _backgrounds;       // by rarity
    std::vector<Color> _backgroundColors;       // by rarity; white when missing
    Ref<Template> _lockedPrefab;
    Ref<Template> _paidPrefab;
    Ref<Button> _buyBtn;
    Ref<Image> _buyBtnRewardedIcon;
    Ref<Text> _buyBtnLbl;
    std::vector<Color> _buySprites;             // [0] ad-paid, [1] currency-paid: the buy button's face
    Ref<DataAssetEvent> _changePreviewItem;
    Ref<DataAssetEvent> _itemUnlocked;
    Ref<UIAdCheck> _adCheck;
    Ref<Text> _starsLbl, _cashLbl;

    int SelectedIndex() const { return _selectedIndex; }
    int BackgroundIndex() const { return _backgroundIndex; }
    void SetBackgroundIndex(int i) { _backgroundIndex = i; }
    bool IsLoaded() const { return _loaded; }
    bool IsBusy() const { return busy; }
    const std::vector<Ref<InventoryItem>>& Items() const { return _itemList; }
    const std::vector<Ref<Node>>& Buttons() const { return _buttonsList; }

    // The holder whose items this tab shows and equips.
    virtual ItemInventory* Holder() const = 0;
    virtual InventoryTabGroup Tab() const = 0;

    // Selects entry `index`. A player's click (force false) also equips an owned item; the
    // screen's own click on opening a tab (force true) only selects and shows it: opening a tab
    // never changes what is worn. A forced click before the grid is complete waits for it.
    virtual void OnClick(int index, bool force);
    virtual void OnBuy();

    void SetCurrentItem(InventoryItem* item);
    void SubscribeBuyButton(bool flag);
    void SetLoadingPlacementAds();
    void UpdateResources();
    void MoveFrameTo(Node* button);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // The items of the grid in order, an empty value for the empty entry.
    virtual std::vector<InventoryItem*> GridItems() const = 0;
    virtual bool HasEmptyButton() const { return false; }
    virtual bool HasEmptyItem() const { return false; }
    virtual float IconScale() const { return 2.0f; }
    virtual void OnPurchased(InventoryItem* item);

    virtual Node* CreateButton(int index, InventoryItem* item);
    Routine LoadItems();
    Routine ScaleButton(Ref<Node> button, float target);
    Routine ChangeBackground(int rarity);
    // The stage's name plate: the item's name, and no empty plate for an item without one (the
    // no-outfit entry).
    void ShowName(const InventoryItem* item);
    // The selection frame's check badge marks what is worn; an item not owned is framed without it.
    void ShowCheck(bool worn);
    UITruckSlotHandler* SlotOf(int index) const;
    // Background `i` at opacity `a`.
    void Tint(int i, float a);
    void PrepareBuyButton(InventoryItem* item, bool owned);
    void ShowBuyButton(bool shown);

    Ref<CanvasGroup> _group;
    std::vector<Ref<InventoryItem>> _itemList;
    std::vector<Ref<Node>> _buttonsList;
    std::vector<Ref<Node>> _frames;
    int _backgroundIndex = 0;
    int _selectedIndex = 0;
    float _selectedScale = 1.2f;
    bool busy = false;
    bool _loaded = false;
    bool _pendingForce = false;
    RoutineHandle _load, _background;
};

class UIOutfitsHandler_V2 : public UIInventoryHandler {
public:
    Ref<VoidEvent> _buyOutfit;
    ItemInventory* Holder() const override;
    InventoryTabGroup Tab() const override { return InventoryTabGroup::OUTFITS; }

protected:
    std::vector<InventoryItem*> GridItems() const override;
    bool HasEmptyButton() const override { return true; }
    void OnPurchased(InventoryItem* item) override;
};

class UISawHandler : public UIInventoryHandler {
public:
    Ref<VoidEvent> _buySaw;
    ItemInventory* Holder() const override;
    InventoryTabGroup Tab() const override { return InventoryTabGroup::SAWS; }

protected:
    std::vector<InventoryItem*> GridItems() const override;
    bool HasEmptyItem() const override { return true; }
    float IconScale() const override { return 1.3f; }
    void OnPurchased(InventoryItem* item) override;
};

// Pets are not bought here (they hatch from eggs): a pet not owned is shown locked.
class UIPetsHandler : public UIInventoryHandler {
public:
    // The pet holder: told by the pets-initialised channel, or the level manager's one.
    void OnPetsInitialized(Component* component);
    ItemInventory* Holder() const override;
    InventoryTabGroup Tab() const override { return InventoryTabGroup::PETS; }
    void OnClick(int index, bool force) override;

protected:
    std::vector<InventoryItem*> GridItems() const override;
    Node* CreateButton(int index, InventoryItem* item) override;

private:
    Ref<PetInventory> _petInventory;
};

// Switches between the three tabs.
class UIInventorySelector : public Component {
public:
    std::vector<Ref<Image>> _tabs;
    std::vector<Ref<Image>> _tabsIcons;
    std::vector<Color> _tabsSprites;  // [0] active tab, [1] idle
    std::vector<Ref<BoolEvent>> _toggleEvents;
    std::vector<Ref<UIInventoryHandler>> _handlers;
    std::vector<Ref<Node>> _contentWindows;

    int SelectedTab() const { return _selectedTab; }
    InventoryTabGroup CurrentTab() const { return _currentTab; }
    // Opens the screen on the outfits tab.
    void Activate();
    void OnTabSelected(int tab);

private:
    Routine ScaleIcon(Ref<Image> icon, float target);
    int _selectedTab = 0;
    InventoryTabGroup _currentTab = InventoryTabGroup::OUTFITS;
    std::vector<RoutineHandle> _iconRoutines;
};

}  // namespace gr
