#pragma once
// The upgrade windows of the equipped saw and the equipped pet: the item's picture, name and
// level, a level bar, the current and next stats in percent and one upgrade button. A paid
// upgrade spends the item's upgrade currency; when the player cannot afford it, one upgrade at a
// time may be had by watching a rewarded advertisement instead (never at level 0). After a free
// upgrade the next free one waits until an upgrade has been paid.
#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/CollectableType.h"
#include "game/core/GameEvent.h"
#include "game/inventory/ItemUpgradeInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace gr {

class Button;
class Image;
class InventoryUpgradedItem;
class ItemInventory;
class Sprite;
class Text;
class UIAdCheck;

class UIUpgradeWindowView : public Component {
public:
    Ref<VoidEvent> _onItemUpgraded;
    Ref<Image> _itemImage;
    Ref<Text> _itemName;
    Ref<Text> _itemLevelLbl;
    Ref<Image> _levelBar;
    std::vector<Ref<Text>> _statFromPercent;
    std::vector<Ref<Text>> _statToPercent;
    std::vector<Ref<Node>> _statToLayout;
    std::vector<Ref<Node>> _arrows;
    Ref<Button> _upgradeBtn;
    Ref<Node> _inactiveUpgradeBtn;
    Ref<Image> _upgradeImage;
    Ref<Image> _currencyImage;
    Ref<Image> _currencyBannerImage;
    Ref<Text> _currencyAmount;
    float _fetchStatsDuration = 0.6f;
    // Scale factor of the upgrade button over normalised time 0..1.
    Curve _btnScaleCurve;
    float _btnScaleDuration = 0.8f;
    Ref<Node> _btnHighlight;
    Ref<UIAdCheck> _adCheck;
    std::vector<Ref<Sprite>> _currencySprites;          // by CollectableType
    std::vector<Ref<Sprite>> _inactiveCurrencySprites;  // by CollectableType
    std::vector<Color> _backgrounds;                     // upgrade button: [0] advertisement, [1] currency, [2] unaffordable
    std::vector<Color> _bannerSprites;                   // price banner: [0] normal, [1] unaffordable

    ItemInventory* CurrentInventory() const { return _currentInventory.Get(); }
    int UpgradeCost() const { return _upgradeCost; }
    bool IsRewardedBoost() const { return _isRewardedBoost; }
    bool IsBusy() const { return _isBusy; }
    float LevelBarStep() const { return _levelBarStep; }

    void FetchItemData(float statsDuration);
    void UpdateUpgradeBtnStatus();
    // The upgrade button's click.
    void OnUpgrade();

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The item's real state (display false) or what the window shows (display true).
    virtual std::unique_ptr<ItemUpgradeInfo> GetUpgradeInfo(bool display) const = 0;
    virtual void LoadInventory() = 0;
    virtual void SetStatText(float duration, const ItemUpgradeInfo& info) = 0;
    virtual void UpgradeItem() = 0;

    void SetStats(float duration, const std::vector<int>& from, const std::vector<int>& to);
    Routine PlayStatsAnim(std::vector<int> targets);
    Routine PlayBtnAnim();

    Ref<ItemInventory> _currentInventory;
    std::string _sourceUpgradePlacement;

private:
    void Upgraded();

    float _levelBarStep = 0.05f;
    CollectableType _collectableType = CollectableType::Money;
    int _upgradeCost = 0;
    Ref<InventoryUpgradedItem> _item;
    std::unique_ptr<ItemUpgradeInfo> _itemInfo;
    bool _isBusy = false;
    bool _isRewardedBoost = false;
    RoutineHandle _statsAnim;
};

class UISawUpgradeWindowView : public UIUpgradeWindowView {
protected:
    std::unique_ptr<ItemUpgradeInfo> GetUpgradeInfo(bool display) const override;
    void LoadInventory() override;
    void SetStatText(float duration, const ItemUpgradeInfo& info) override;
    void UpgradeItem() override;
};

class UIPetUpgradeWindowView : public UIUpgradeWindowView {
protected:
    std::unique_ptr<ItemUpgradeInfo> GetUpgradeInfo(bool display) const override;
    void LoadInventory() override;
    void SetStatText(float duration, const ItemUpgradeInfo& info) override;
    void UpgradeItem() override;
};

// The floating saw button of the play screen. It rests where the pet button is while there is
// no pet button to make room for, and slides down to its own place when there is.
class UISawUpgradeBtnHandler : public Component {
public:
    Ref<Node> _activeBtn;
    Ref<Node> _petUpgradeBtn;
    float speedMoveFactor = 2.0f;
    Ref<Image> _imageActiveBtn;

    void EnableBtn();
    void DisableBtn();
    void UpdateImage();
    // true: slide down to the button's own place; false: up to the pet button's.
    void MoveOverBtn(bool down);
    void SetDefaultPosition();
    bool IsSliding() const { return _sliding; }
    Vector3 DefaultPosition() const { return _defaultPosition; }

    void Start() override;

private:
    Routine Slide(Vector3 target, bool down);
    Vector3 _defaultPosition{0};
    RoutineHandle _moveBtnLoop;
    bool _sliding = false;
};

class UIPetUpgradeBtn : public Component {
public:
    Ref<Node> _activeBtn;
    Ref<Image> _image;
    void EnableBtn(bool flag);
    void EnableBtn() { EnableBtn(true); }
    void DisableBtn();
    void UpdateIcon();
};

// Opens and closes an upgrade window: the window fades in over a full-screen background button
// (a tap beside the window closes it), and fades out while the background goes at once.
class UIDialogueHandler;
class UpgradeWindowHandler : public Component {
public:
    Ref<Node> _window;
    Ref<Node> _bgBtn;
    Ref<UIDialogueHandler> _fading;

    void UpgradeWindowOpen(bool flag);
};

}  // namespace gr
