/*
 * Runs the upgrade window for a saw or a pet, plus the buttons and the handler that show it. When
 * the window is enabled it loads a holder, reads the current item's level and price, and fills the
 * labels, level bar and button. A click goes through the level manager's payment, whose callback
 * raises the item's level, reads everything again and plays the animations. The base view drives
 * this sequence, while the saw and pet views supply the holder, the numbers and the upgrade call.
 * The button state decided at each refresh also determines how the next click is paid.
 */
#include "game/inventory/UIUpgradeWindowView.h"

#include "game/ui/UIDialogueHandler.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/UIAdCheck.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/ItemInventory.h"
#include "game/pets/Pet.h"
#include "game/pets/PetInventory.h"
#include "game/player/CharacterControll.h"
#include "game/player/Saw.h"
#include "game/player/SawInventory.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gr {

namespace {
// Looked up afresh on each call and null during shutdown or without a world, so callers check the
// result before using it.
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
// Smoothstep: slow at both ends, with t limited to 0..1. For example, 0.25 gives 0.0625 * 2.5,
// about 0.156, and 0.5 stays 0.5.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
std::string Percent(int v) { return std::to_string(v) + "%"; }
// Returns null for an index past the end, so a short sprite or label list leaves a picture empty
// or a label skipped instead of reading out of bounds.
template <class T>
T* At(const std::vector<Ref<T>>& v, std::size_t i) {
    return i < v.size() ? v[i].Get() : nullptr;
}
}  // namespace

void UIUpgradeWindowView::OnEnable() {
    LoadInventory();
    if (Button* b = _upgradeBtn.Get()) {
        // Cleared first so that enabling the window repeatedly never stacks listeners; with two of
        // them, one click would start two payments.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = Ref<UIUpgradeWindowView>(this)] {
            if (UIUpgradeWindowView* v = self.Get()) v->OnUpgrade();
        });
        b->interactable = true;
    }
    FetchItemData(0);
}

void UIUpgradeWindowView::OnDisable() {
    if (Button* b = _upgradeBtn.Get()) b->onClick.RemoveAllListeners();
    // Closing the window during the button animation must not leave clicks refused at the next
    // opening.
    _isBusy = false;
}

// Refreshes the whole window from the current item. A d of 0 writes the stats at once; a positive
// d animates the current values. Without an upgradable item it returns before changing anything.
void UIUpgradeWindowView::FetchItemData(float d) {
    ItemInventory* inv = _currentInventory.Get();
    auto* item = inv ? dynamic_cast<InventoryUpgradedItem*>(inv->CurrentItem()) : nullptr;
    if (!item) return;
    _item = Ref<InventoryUpgradedItem>(item);
    _collectableType = item->UpgradeCurrency;
    if (Image* img = _itemImage.Get()) img->sprite = item->UpgradeIcon.Get() ? item->UpgradeIcon.Get() : item->Icon.Get();
    if (Text* t = _itemName.Get()) t->text = item->Name;
    // Two readings are kept apart: the stored one drives the bar, the price and the limits, and
    // the display one is only for text. A saw stored at level 0 is shown as "Level 1" but still
    // priced at level 0.
    _itemInfo = GetUpgradeInfo(false);
    std::unique_ptr<ItemUpgradeInfo> view = GetUpgradeInfo(true);
    if (!_itemInfo || !view) return;
    if (Text* t = _itemLevelLbl.Get()) t->text = "Level " + std::to_string(view->CurrentLevel);
    // A maximum of 0 would divide by zero: the bar then counts whole levels.
    _levelBarStep = 1.0f / static_cast<float>(std::max(1, _itemInfo->MaxLevel));
    // With a maximum of 20 and a stored level of 5, the step is 0.05 and the bar is filled to
    // 0.25.
    if (Image* bar = _levelBar.Get()) bar->fillAmount = std::clamp(_levelBarStep * static_cast<float>(_itemInfo->CurrentLevel), 0.0f, 1.0f);
    // At the maximum level there is no next value to show, so the target stats and arrows are
    // hidden.
    const bool below = _itemInfo->CurrentLevel < _itemInfo->MaxLevel;
    for (auto& n : _statToLayout)
        if (Node* x = n.Get()) x->SetActive(below);
    for (auto& n : _arrows)
        if (Node* x = n.Get()) x->SetActive(below);
    const CurveData* curve = item->UpgradeCost.Get();
    // The curve is read at the stored level, and the fraction is dropped: 149.9 costs 149. Without
    // a curve the cost is 0, which is shown as "FREE".
    _upgradeCost = curve ? static_cast<int>(std::trunc(curve->Evaluate(static_cast<float>(_itemInfo->CurrentLevel)))) : 0;
    if (Image* c = _currencyImage.Get()) c->sprite = At(_currencySprites, static_cast<std::size_t>(item->UpgradeCurrency));
    if (Text* t = _currencyAmount.Get()) t->text = _upgradeCost == 0 ? "FREE" : std::to_string(_upgradeCost);
    SetStatText(d, *view);
    // Has to come after the price label and icon are set, because it may replace them with the
    // free offer or the greyed icon.
    UpdateUpgradeBtnStatus();
}

// Picks one of four states, in this order: maximum level, affordable, free by ad, unaffordable.
// The ad state, banner colour and free flag are reset first, so nothing remains from the previous
// state.
void UIUpgradeWindowView::UpdateUpgradeBtnStatus() {
    if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(false);
    auto color = [](const std::vector<Color>& v, std::size_t i) { return i < v.size() ? v[i] : Color::White(); };
    if (Image* banner = _currencyBannerImage.Get()) banner->color = color(_bannerSprites, 0);
    _isRewardedBoost = false;
    InventoryUpgradedItem* item = _item.Get();
    if (!item || !_itemInfo) return;
    // Background 0 is for no currency or a free offer, 1 for a price in a currency, 2 for one the
    // player can't afford.
    if (Image* img = _upgradeImage.Get()) img->color = color(_backgrounds, item->UpgradeCurrency != CollectableType::None ? 1 : 0);
    Button* btn = _upgradeBtn.Get();
    Node* inactive = _inactiveUpgradeBtn.Get();
    Node* highlight = _btnHighlight.Get();
    if (_itemInfo->CurrentLevel >= _itemInfo->MaxLevel) {
        if (btn) btn->node().SetActive(false);
        if (inactive) inactive->SetActive(true);
        if (highlight) highlight->SetActive(false);
        return;
    }
    if (inactive) inactive->SetActive(false);
    if (btn) btn->node().SetActive(true);
    if (highlight) highlight->SetActive(false);
    LevelManager* m = Manager();
    if (m && m->CheckCollectableCost(item->UpgradeCurrency, _upgradeCost)) {
        if (btn) btn->interactable = true;
        if (highlight) highlight->SetActive(true);
        return;
    }
    // The free offer needs a stored level above 0, so an item never upgraded doesn't get it, and
    // the last upgrade must not have been free.
    if (m && !m->IsUpgradedByRewarded && _itemInfo->CurrentLevel > 0) {
        if (btn) btn->interactable = true;
        if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(true);
        if (Text* t = _currencyAmount.Get()) t->text = "FREE";
        if (Image* c = _currencyImage.Get()) c->sprite = At(_currencySprites, 0);
        if (Image* img = _upgradeImage.Get()) img->color = color(_backgrounds, 0);
        _isRewardedBoost = true;
        return;
    }
    // Also reached when there is no level manager, since neither check above can then succeed.
    if (btn) btn->interactable = false;
    if (Image* c = _currencyImage.Get()) c->sprite = At(_inactiveCurrencySprites, static_cast<std::size_t>(item->UpgradeCurrency));
    if (Image* img = _upgradeImage.Get()) img->color = color(_backgrounds, 2);
    if (Image* banner = _currencyBannerImage.Get()) banner->color = color(_bannerSprites, 1);
}

void UIUpgradeWindowView::OnUpgrade() {
    if (_isBusy) return;
    LevelManager* m = Manager();
    if (!m) return;
    // Copied before paying, so currency and amount come from the same decision. A free upgrade is
    // paid as None with an amount of 1, whatever the price in currency.
    const bool free = _isRewardedBoost;
    m->PayCollectables(free ? CollectableType::None : _collectableType, free ? 1 : _upgradeCost,
                       [self = Ref<UIUpgradeWindowView>(this)] {
                           if (UIUpgradeWindowView* v = self.Get()) v->Upgraded();
                       },
                       _sourceUpgradePlacement);
    UpdateUpgradeBtnStatus();
}

// Runs once the payment succeeds. The item is upgraded first so the refresh reads the new level,
// and the free flag is stored before that refresh because the refresh recalculates it.
void UIUpgradeWindowView::Upgraded() {
    UpgradeItem();
    // A free upgrade blocks the next free offer; a paid one allows it again.
    if (LevelManager* m = Manager()) m->IsUpgradedByRewarded = _isRewardedBoost;
    FetchItemData(_fetchStatsDuration);
    StartRoutine(PlayBtnAnim());
    if (VoidEvent* e = _onItemUpgraded.Get()) e->Raise();
}

// The target labels change at once; only the current values are animated. A running animation is
// stopped first, so two never write to the same labels.
void UIUpgradeWindowView::SetStats(float d, const std::vector<int>& from, const std::vector<int>& to) {
    for (std::size_t i = 0; i < to.size(); ++i)
        if (Text* t = At(_statToPercent, i)) t->text = Percent(to[i]);
    if (d > 0) {
        StopRoutine(_statsAnim);
        _statsAnim = StartRoutine(PlayStatsAnim(from));
        return;
    }
    for (std::size_t i = 0; i < from.size(); ++i)
        if (Text* t = At(_statFromPercent, i)) t->text = Percent(from[i]);
}

// The targets are taken by value because the routine outlives the call that starts it; a reference
// would dangle after the first wait.
Routine UIUpgradeWindowView::PlayStatsAnim(std::vector<int> targets) {
    // The start values are read back from the labels, without their "%".
    std::vector<int> start(targets.size(), 0);
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (Text* t = At(_statFromPercent, i); t && !t->text.empty()) start[i] = std::atoi(t->text.substr(0, t->text.size() - 1).c_str());
    float t = 0;
    const float duration = std::max(_fetchStatsDuration, 1e-3f);
    while (t <= 1) {
        // Going from 100 to 110, a t of 0.25 gives 101.56, shown as 101%.
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (Text* l = At(_statFromPercent, i))
                l->text = Percent(static_cast<int>(std::floor(start[i] + (targets[i] - start[i]) * Smooth(t))));
        t += Time::DeltaTime() / duration;
        co_await NextFrame();
    }
    // The last frame can step past 1 before the end value is drawn, so the exact targets are
    // written here.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (Text* l = At(_statFromPercent, i)) l->text = Percent(targets[i]);
}

Routine UIUpgradeWindowView::PlayBtnAnim() {
    _isBusy = true;
    Button* b = _upgradeBtn.Get();
    // The curve multiplies this starting scale, which is put back at the end. Starting again
    // mid-animation would take a distorted scale as the base, which the busy flag guards against.
    const Vector3 scale = b ? b->node().LocalScale() : Vector3(1);
    float t = 0;
    const float duration = std::max(_btnScaleDuration, 1e-3f);
    while (t <= 1) {
        if (Button* x = _upgradeBtn.Get()) x->node().SetLocalScale(scale * _btnScaleCurve.Evaluate(t));
        t += Time::DeltaTime() / duration;
        co_await NextFrame();
    }
    if (Button* x = _upgradeBtn.Get()) x->node().SetLocalScale(scale);
    _isBusy = false;
}

// Saw: levels are shown from 1, the width as 100 % plus the level.
void UISawUpgradeWindowView::LoadInventory() {
    _sourceUpgradePlacement = "saw_upgrade";
    LevelManager* m = Manager();
    // Prefers the character held by the level manager and falls back to the player lookup when
    // there is none.
    CharacterControll* c = m && m->Character.Get() ? m->Character.Get() : CharacterControll::Player();
    _currentInventory = Ref<ItemInventory>(c ? c->SawInventory() : nullptr);
}
std::unique_ptr<ItemUpgradeInfo> UISawUpgradeWindowView::GetUpgradeInfo(bool display) const {
    auto* inv = dynamic_cast<SawInventory*>(_currentInventory.Get());
    Saw* saw = inv ? inv->SawComponent() : nullptr;
    if (!saw) return nullptr;
    auto info = std::make_unique<SawUpgradeInfo>(saw->UpgradeInfo());
    // Only this copy is shifted: stored level 0 and radius 0 become level 1 and 100%. The stored
    // values on the saw don't change.
    if (display) {
        info->CurrentLevel += 1;
        info->CurrentRadius += 100;
    }
    return info;
}
void UISawUpgradeWindowView::SetStatText(float d, const ItemUpgradeInfo& info) {
    // The cast is unchecked and relies on this class's GetUpgradeInfo creating exactly this type;
    // the two must change together. The same holds for the pet view.
    const auto& s = static_cast<const SawUpgradeInfo&>(info);
    SetStats(d, {s.CurrentRadius}, {s.NextRadius()});
}
void UISawUpgradeWindowView::UpgradeItem() {
    auto* inv = dynamic_cast<SawInventory*>(_currentInventory.Get());
    if (Saw* saw = inv ? inv->SawComponent() : nullptr) saw->UpgradeSaw();
}

// Pet: the stored level as it is, percentages of the level-0 values.
void UIPetUpgradeWindowView::LoadInventory() {
    _sourceUpgradePlacement = "pet_upgrade";
    LevelManager* m = Manager();
    _currentInventory = Ref<ItemInventory>(m ? m->PetInventory.Get() : nullptr);
}
std::unique_ptr<ItemUpgradeInfo> UIPetUpgradeWindowView::GetUpgradeInfo(bool) const {
    auto* inv = dynamic_cast<PetInventory*>(_currentInventory.Get());
    Pet* pet = inv ? inv->ItemComponent() : nullptr;
    if (!pet) return nullptr;
    return std::make_unique<PetUpgradeInfo>(pet->UpgradeInfo());
}
void UIPetUpgradeWindowView::SetStatText(float d, const ItemUpgradeInfo& info) {
    const auto& p = static_cast<const PetUpgradeInfo&>(info);
    // The order of the values is the order of the labels: radius, power, energy. Both lists must
    // keep it.
    SetStats(d, {p.CurrentRadius, p.CurrentPower, p.CurrentEnergy}, {p.NextRadius, p.NextPower, p.NextEnergy});
}
void UIPetUpgradeWindowView::UpgradeItem() {
    auto* inv = dynamic_cast<PetInventory*>(_currentInventory.Get());
    if (Pet* pet = inv ? inv->ItemComponent() : nullptr) pet->UpgradePet();
}

namespace {
// A button on a canvas is placed by its rectangle; other nodes by their local position.
Vector3 LocalPos(const Node& n) {
    if (auto* rt = n.GetComponent<RectTransform>()) return Vector3(rt->anchoredPosition.x, rt->anchoredPosition.y, 0);
    return n.LocalPosition();
}
void SetLocalPos(Node& n, const Vector3& p) {
    if (auto* rt = n.GetComponent<RectTransform>()) rt->anchoredPosition = Vector2(p.x, p.y);
    else n.SetLocalPosition(p);
}
}  // namespace

void UISawUpgradeBtnHandler::Start() {
    // The own position must be saved before the button moves onto the pet button's place, or there
    // would be nowhere to slide back to. The two buttons line up only if they share a parent and
    // anchors.
    _defaultPosition = LocalPos(node());
    if (Node* pet = _petUpgradeBtn.Get()) SetLocalPos(node(), LocalPos(*pet));
    if (Node* a = _activeBtn.Get()) {
        if (!_imageActiveBtn.Get()) _imageActiveBtn = Ref<Image>(a->GetComponentInChildren<Image>(true));
        a->SetActive(false);
    }
}
void UISawUpgradeBtnHandler::EnableBtn() {
    UpdateImage();
    if (Node* a = _activeBtn.Get()) a->SetActive(true);
}
void UISawUpgradeBtnHandler::DisableBtn() {
    if (Node* a = _activeBtn.Get()) a->SetActive(false);
}
void UISawUpgradeBtnHandler::UpdateImage() {
    CharacterControll* c = CharacterControll::Player();
    SawInventory* inv = c ? c->SawInventory() : nullptr;
    auto* item = inv ? dynamic_cast<InventoryUpgradedItem*>(inv->CurrentItem()) : nullptr;
    if (Image* img = _imageActiveBtn.Get(); img && item) img->sprite = item->InactiveBoosterIcon.Get();
}
void UISawUpgradeBtnHandler::MoveOverBtn(bool down) {
    StopRoutine(_moveBtnLoop);
    // A stopped slide never reaches its own last line, so the flag is cleared by hand.
    _sliding = false;
    Node* pet = _petUpgradeBtn.Get();
    // Down leads to the saved position, up to the pet button's current place, or to the saved
    // position when there is no pet button.
    const Vector3 target = down ? _defaultPosition : (pet ? LocalPos(*pet) : _defaultPosition);
    _moveBtnLoop = StartRoutine(Slide(target, down));
}
void UISawUpgradeBtnHandler::SetDefaultPosition() {
    StopRoutine(_moveBtnLoop);
    _sliding = false;
    SetLocalPos(node(), _defaultPosition);
}
Routine UISawUpgradeBtnHandler::Slide(Vector3 target, bool down) {
    _sliding = true;
    // It ends once it reaches or passes the target height, or comes within half a unit of it:
    // moving by a fraction of what is left would otherwise never quite arrive.
    auto beyond = [&] {
        const float y = LocalPos(node()).y;
        if (std::abs(y - target.y) <= 0.5f) return false;
        return down ? y > target.y : y < target.y;
    };
    while (beyond()) {
        // Each frame covers a share of the remaining way: with a factor of 5 and 0.02 s, 100 units
        // become 90, then 81. The limit of 1 keeps a long frame from overshooting.
        const float k = std::min(1.0f, speedMoveFactor * Time::DeltaTime());
        const Vector3 p = LocalPos(node());
        SetLocalPos(node(), p + (target - p) * k);
        co_await NextFrame();
    }
    // Removes the last half unit, and also places the button directly when it started on the far
    // side of the target.
    SetLocalPos(node(), target);
    _sliding = false;
}

void UIPetUpgradeBtn::EnableBtn(bool flag) {
    // The icon is refreshed only when the button is about to be shown, since the current pet may
    // have changed while it was hidden.
    if (flag) UpdateIcon();
    if (Node* a = _activeBtn.Get()) a->SetActive(flag);
}
void UIPetUpgradeBtn::DisableBtn() {
    if (Node* a = _activeBtn.Get()) a->SetActive(false);
}
void UIPetUpgradeBtn::UpdateIcon() {
    LevelManager* m = Manager();
    PetInventory* inv = m ? m->PetInventory.Get() : nullptr;
    auto* item = inv ? dynamic_cast<InventoryUpgradedItem*>(inv->CurrentItem()) : nullptr;
    if (Image* img = _image.Get(); img && item) img->sprite = item->InactiveBoosterIcon.Get();
}

// Opens or closes the window with its background button. A window still active but no longer
// covering, such as one fading out, can be opened again.
void UpgradeWindowHandler::UpgradeWindowOpen(bool flag) {
    Node* window = _window.Get();
    UIDialogueHandler* fading = _fading.Get();
    if (flag) {
        // Already up (or on its way): a second tap on the opening button does nothing.
        if (window && window->ActiveSelf() && fading && fading->IsCovering()) return;
        if (window) window->SetActive(true);
        if (fading) fading->Enable();
        if (Node* bg = _bgBtn.Get()) bg->SetActive(true);
    } else {
        if (!window || !window->ActiveSelf()) return;
        // With a fade handler the window node is not switched off here; without one it is hidden
        // at once.
        if (fading) fading->Diasable();
        else window->SetActive(false);
        if (Node* bg = _bgBtn.Get()) bg->SetActive(false);
    }
}

}  // namespace gr
