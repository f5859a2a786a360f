#pragma once
// The first-pet window: while the player owns no pet, a row of up to three offers (one Common,
// one Rare, one Epic), each free, paid, or paid by watching a rewarded advertisement.
#include "engine/core/Color.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace gr {

class Button;
class CanvasGroup;
class Image;
class InventoryUpgradedItem;
class PetInventory;
class RectTransform;
class Sprite;
class Text;
class UIAdCheck;
class UIPetSlot;

class UIPetHandler : public Component {
public:
    Ref<CanvasGroup> Content;
    Ref<Template> _slotPrefab;
    Ref<RectTransform> _grid;
    Ref<DataAssetEvent> _changePreviewPet;
    Ref<DataAssetEvent> _petUnlocked;
    Ref<DataAssetEvent> _petFirstSelected;
    float _disableDelay = 1.0f;
    Ref<Text> _petName;
    // Offer kinds per slot: 4 Common, 5 Rare, 6 Epic.
    std::array<std::vector<int>, 3> _slotsCurrencyOrder{{{4}, {5}, {6}}};

    // The pet offered for an offer kind, or none: the new, unlocked pet of that rarity with the
    // lowest required level, else the first unlocked one even if owned or shown.
    static InventoryUpgradedItem* ChoosePet(int kind, PetInventory* holder, const std::vector<InventoryUpgradedItem*>& shown, int level);
    static PetInventory* Holder();

    const std::array<Ref<UIPetSlot>, 3>& Slots() const { return _slots; }
    int SlotCount() const;
    void BuyPet(InventoryUpgradedItem* pet, std::function<void()> completion);
    void UpdatePreview(InventoryUpgradedItem* pet);
    void ResetSelection();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::array<Ref<UIPetSlot>, 3> _slots;
};

class UIPetSlot : public Component {
public:
    static Ref<UIPetSlot> SelectedSlot;
    Ref<InventoryUpgradedItem> Pet;
    Ref<Image> _image;
    std::vector<Color> _rarityLevelSprites;  // background by rarity
    Ref<Image> _petIcon;
    Ref<Image> _stroke;
    float _switchTime = 0.2f;
    Ref<Button> _buyBtn;
    Ref<Node> _checkIcon;
    Ref<Node> _freePrice;
    Ref<Node> _rewardedPrice;
    // A pet paid with stars or money shows its price here rather than "free".
    Ref<Node> _paidPrice;
    Ref<Text> _paidLabel;
    Ref<Image> _paidCurrency;
    std::vector<Ref<Sprite>> _currencySprites;
    Ref<UIAdCheck> _adCheck;
    Ref<Node> _lockObj;
    Ref<Text> _lockLabel;
    float _selectedScale = 1.3f;

    bool IsActive() const { return _isActive; }
    void Setup(InventoryUpgradedItem* pet, UIPetHandler* window);
    void OnSelect();
    void OnBuy();
    void CheckCost();
    void CheckOwnership();
    void Deselect(bool animate);
    static void ResetSelection();
    static void ResetStatics() { SelectedSlot = {}; }

    void OnDisable() override;

private:
    Routine Push(bool out);
    bool _isActive = true;
    Ref<UIPetHandler> _uiHandler;
    RoutineHandle _push;
};

// Shows the first-pet window while the player owns no pet.
class UIPetToggle : public Component {
public:
    Ref<Node> _background;
    Ref<Node> _window;
    // True when it showed the window.
    bool EnableWindow();
};

}  // namespace gr
