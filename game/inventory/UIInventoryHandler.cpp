/*
 * Runs the inventory screens: a grid of item buttons with preview, selection, equipping and
 * buying. The base handler does the work and asks its subclasses for the holder and the items; the
 * pet handler also replaces button creation and clicks. The button list and the item list run in
 * parallel, and a selection is an index into both. OnEnable starts the grid's build, forced clicks
 * wait until it has finished, and OnDisable tears the grid down. The selector switches between the
 * tabs' handlers and replays the new tab's selection with a forced click.
 */
#include "game/inventory/UIInventoryHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/UIAdCheck.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/UITruckSlotHandler.h"
#include "game/pets/PetInventory.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"

#include <algorithm>

namespace gr {

namespace {
// Looks the level manager up on each call and gives null during shutdown or without a world, so
// callers must check the result.
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
// The catalogue assigned to the level manager wins over the global instance. The result can still
// be null.
InventoryCollection* Catalogue() {
    if (LevelManager* m = Manager(); m && m->InventoryCollection.Get()) return m->InventoryCollection.Get();
    return InventoryCollection::Instance();
}
// Smoothstep: slow at both ends and clamped outside 0 to 1. For example, 0.25 gives 0.0625 * 2.5 =
// 0.156 and 0.5 gives 0.5.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
const Color kTransparentWhite(1, 1, 1, 0);

// Rows of three: Common[r], Rare[r], Epic[r]; legendary items are not shown.
template <class T>
std::vector<InventoryItem*> Interleave(const std::vector<Ref<T>>& all, ItemInventory* holder, bool ownedFirst, const char* kind) {
    // One list per rarity, indexed by the enum value: 0 common, 1 rare, 2 epic. The test against 3
    // keeps a legendary item from indexing past the array.
    std::vector<InventoryItem*> byRarity[3];
    for (const Ref<T>& r : all)
        if (InventoryItem* item = r.Get(); item && static_cast<int>(item->RarityLevel) < 3) byRarity[static_cast<int>(item->RarityLevel)].push_back(item);
    // The sort is stable, so items that tie on every criterion stay in catalogue order.
    for (auto& list : byRarity)
        std::stable_sort(list.begin(), list.end(), [&](InventoryItem* a, InventoryItem* b) {
            if (ownedFirst) {
                // Without a holder nothing counts as owned, and the order falls back to the
                // required level alone.
                const bool oa = holder && holder->IsItemOwned(a), ob = holder && holder->IsItemOwned(b);
                if (oa != ob) return oa;
                return a->RequiredLevel < b->RequiredLevel;
            }
            if (a->RequiredLevel != b->RequiredLevel) return a->RequiredLevel < b->RequiredLevel;
            return a->Cost < b->Cost;
        });
    const std::size_t c = byRarity[0].size(), r = byRarity[1].size(), e = byRarity[2].size();
    // Unequal lists are only reported, and only when the caller names a kind; the grid is still
    // built.
    if (kind && (c != r || c != e)) {
        const std::string k(kind);
        if (c != e) Log::Info("epic" + k + " != common" + k);
        if (e != r) Log::Info("epic" + k + " != rare" + k);
        Log::Info("Unequal amount of " + std::string(kind == std::string("Outfits") ? "outfits" : "pets") + " different Rarity Level");
    }
    std::vector<InventoryItem*> out;
    // Rows stop at the shortest list, so each row is complete. With 4 common, 3 rare and 2 epic
    // items there are 2 rows, 6 items in all, and the remaining 3 do not appear.
    for (std::size_t row = 0; row < c && row < r && row < e; ++row)
        for (auto& list : byRarity) out.push_back(list[row]);
    return out;
}
}  // namespace

// Makes sure the container has a canvas group and starts it non-interactable, because the grid
// must not take clicks until LoadItems has filled it.
void UIInventoryHandler::Awake() {
    if (RectTransform* c = _itemContainer.Get()) {
        auto* g = c->node().GetComponent<CanvasGroup>();
        if (!g) g = c->node().AddComponent<CanvasGroup>();
        g->alpha = 1;
        g->blocksRaycasts = true;
        g->interactable = false;
        _group = Ref<CanvasGroup>(g);
    }
}

void UIInventoryHandler::OnEnable() {
    ItemInventory* holder = Holder();
    // The equipped item is previewed at once, before its button exists. Pets skip this step and
    // the buy subscription below.
    if (Tab() != InventoryTabGroup::PETS) SetCurrentItem(holder ? holder->CurrentItem() : nullptr);
    ShowBuyButton(false);
    if (Tab() != InventoryTabGroup::PETS) SubscribeBuyButton(true);
    UpdateResources();
    // Cleared before the build starts: LoadItems sets the flag at its end, and OnClick reads it to
    // decide whether a forced click has to wait.
    _loaded = false;
    _load = StartRoutine(LoadItems());
}

// Undoes what OnEnable and LoadItems set up, so that the next opening builds the grid anew from
// the current ownership and order.
void UIInventoryHandler::OnDisable() {
    if (CanvasGroup* g = _group.Get()) g->interactable = false;
    if (BoolEvent* e = _previewCameraToggle.Get()) e->Raise(false);
    ItemInventory* holder = Holder();
    // Announces the item really equipped, which can differ from the one last previewed, as an item
    // that is not owned can be viewed but not worn.
    if (DataAssetEvent* e = _itemSelection.Get()) e->Raise(holder ? holder->CurrentItem() : nullptr);
    _itemList.clear();
    for (Ref<Node>& b : _buttonsList)
        if (Node* n = b.Get()) GetWorld().Destroy(n);
    // The frames are children of a grid button and go with it, so their references are dropped
    // too; MoveFrameTo makes new ones when next needed.
    _frames.clear();
    _buttonsList.clear();
    _loaded = false;
    _pendingForce = false;
    // A scale animation that did not reach its end would otherwise leave this set, and OnClick
    // would refuse each later click.
    busy = false;
    if (LevelManager* m = Manager()) m->AutoSave();
}

// The label's parent is the plate behind it and is hidden when there is no name to show.
void UIInventoryHandler::ShowName(const InventoryItem* item) {
    Text* t = _Name.Get();
    if (!t) return;
    t->text = item ? item->Name : "";
    if (Node* plate = t->node().Parent()) plate->SetActive(!t->text.empty());
}

// The second frame is the badge for an owned item. Before MoveFrameTo has made the frames this
// does nothing.
void UIInventoryHandler::ShowCheck(bool worn) {
    if (_frames.size() > 1)
        if (Node* badge = _frames[1].Get()) badge->SetActive(worn);
}

// Shows an item without any fade, unlike a click. An empty item uses background 0, the one for
// common items.
void UIInventoryHandler::SetCurrentItem(InventoryItem* item) {
    ShowName(item);
    _backgroundIndex = item ? static_cast<int>(item->RarityLevel) : 0;
    for (int i = 0; i < static_cast<int>(_backgrounds.size()); ++i) Tint(i, i == _backgroundIndex ? 1.0f : 0.0f);
    if (DataAssetEvent* e = _changePreviewItem.Get()) e->Raise(item);
}

// Old listeners are removed first, so calling this repeatedly never makes one click buy twice.
// With a button shared between handlers, the last one to subscribe gets the clicks.
void UIInventoryHandler::SubscribeBuyButton(bool flag) {
    Button* b = _buyBtn.Get();
    if (!b) return;
    b->onClick.RemoveAllListeners();
    // The listener holds a reference it checks at each click instead of a bare this, since the
    // button may outlive the handler.
    if (flag) b->onClick.AddListener([self = Ref<UIInventoryHandler>(this)] {
        if (UIInventoryHandler* h = self.Get()) h->OnBuy();
    });
}

void UIInventoryHandler::SetLoadingPlacementAds() {
    if (UIAdCheck* a = _adCheck.Get())
        if (UIButtonLoadingAds* l = a->LoadingButton()) l->SetSourcePlacement(_sourcePayPlacement);
}

void UIInventoryHandler::UpdateResources() {
    LevelManager* m = Manager();
    if (!m) return;
    if (Text* t = _cashLbl.Get()) t->text = std::to_string(m->MoneysCount());
    if (Text* t = _starsLbl.Get()) t->text = std::to_string(m->StarsCount());
}

void UIInventoryHandler::MoveFrameTo(Node* button) {
    if (!button) return;
    // The frames are made once, on the first button that needs them; from then on the same nodes
    // move from button to button.
    if (_frames.empty())
        for (const Ref<Template>& t : _framesPrefabs)
            if (Template* tpl = t.Get()) _frames.emplace_back(GetWorld().Instantiate(*tpl, button));
    for (Ref<Node>& f : _frames)
        if (Node* n = f.Get()) {
            // After the change of parent the local position and scale are reset, so the frame sits
            // centred on its new button at that button's scale.
            n->SetParent(button, false);
            n->SetLocalPosition(Vector3(0));
            n->SetLocalScale(Vector3(1));
        }
    // The price tag draws over the frame.
    if (Template* paid = _paidPrefab.Get())
        if (Node* tag = button->FindChild(paid->Name())) tag->SetAsLastSibling();
}

// Builds the button of one grid entry; an empty item uses the common prefab. It returns null when
// the rarity has no prefab or the container is gone, and LoadItems stores that null to keep the
// indices aligned.
Node* UIInventoryHandler::CreateButton(int index, InventoryItem* item) {
    const int rarity = item ? static_cast<int>(item->RarityLevel) : 0;
    if (rarity >= static_cast<int>(_buttonPrefabs.size()) || !_buttonPrefabs[rarity].Get() || !_itemContainer.Get()) return nullptr;
    Node* n = GetWorld().Instantiate(*_buttonPrefabs[rarity].Get(), &_itemContainer->node());
    auto* button = n->GetComponent<Button>();
    if (!button) button = n->AddComponent<Button>();
    button->transition = Selectable::Transition::None;
    button->onClick.RemoveAllListeners();
    // The index is captured by value and must stay the entry's place in both lists for as long as
    // the button exists.
    button->onClick.AddListener([self = Ref<UIInventoryHandler>(this), index] {
        if (UIInventoryHandler* h = self.Get()) h->OnClick(index, false);
    });
    ItemInventory* holder = Holder();
    auto* slot = n->AddComponent<UITruckSlotHandler>();
    // The empty entry counts as owned, since there is nothing to unlock or pay for.
    slot->Init(_lockedPrefab, _paidPrefab, item, button, IconScale(), !item || (holder && holder->IsItemOwned(item)));
    // With nothing equipped, CurrentItem is null and matches the empty entry, so that button
    // starts out selected.
    if (holder && holder->CurrentItem() == item) {
        _selectedIndex = index;
        MoveFrameTo(n);
        n->SetLocalScale(Vector3(_selectedScale));
    }
    return n;
}

// The pet version passes no price tag to the slot, uses a fixed icon scale of 2, and does not
// treat an empty entry as owned.
Node* UIPetsHandler::CreateButton(int index, InventoryItem* item) {
    const int rarity = item ? static_cast<int>(item->RarityLevel) : 0;
    if (rarity >= static_cast<int>(_buttonPrefabs.size()) || !_buttonPrefabs[rarity].Get() || !_itemContainer.Get()) return nullptr;
    Node* n = GetWorld().Instantiate(*_buttonPrefabs[rarity].Get(), &_itemContainer->node());
    auto* button = n->GetComponent<Button>();
    if (!button) button = n->AddComponent<Button>();
    button->transition = Selectable::Transition::None;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self = Ref<UIInventoryHandler>(this), index] {
        if (UIInventoryHandler* h = self.Get()) h->OnClick(index, false);
    });
    ItemInventory* holder = Holder();
    auto* slot = n->AddComponent<UITruckSlotHandler>();
    slot->Init(_lockedPrefab, {}, item, button, 2.0f, holder && holder->IsItemOwned(item));
    if (Node* bg = n->FindChild("BG"); bg && bg->ChildCount() > 0) bg->Child(0)->SetLocalScale(Vector3(1.3f));
    LevelManager* m = Manager();
    // An equipped pet is marked as selected only once the player's level reaches the pet's offer
    // level, so the selected index can stay as it was although a pet is equipped.
    if (holder && item && holder->CurrentItem() == item && m && m->Level() >= UITruckSlotHandler::OfferLevel(*item)) {
        _selectedIndex = index;
        MoveFrameTo(n);
        n->SetLocalScale(Vector3(_selectedScale));
    }
    return n;
}

// Makes one button per frame to spread the cost of instantiating. Until the end the group is not
// interactable and _loaded stays false.
Routine UIInventoryHandler::LoadItems() {
    const std::vector<InventoryItem*> items = GridItems();
    int made = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Node* b = CreateButton(static_cast<int>(i), items[i]);
        // Both lists grow together, even when the button is null; skipping an entry would shift
        // each later index.
        _buttonsList.emplace_back(b);
        _itemList.emplace_back(items[i]);
        ++made;
        co_await NextFrame();
    }
    // Placeholders keep the first row three wide.
    for (int i = made; i < 3 && _itemContainer.Get(); ++i) {
        // Placeholders go into the button list only. With one item there are two of them, giving 3
        // buttons and 1 item, and OnClick's check against the item list rejects their indices.
        Node* none = GetWorld().CreateNode("None", &_itemContainer->node());
        none->AddComponent<RectTransform>();
        none->AddComponent<Image>()->color = kTransparentWhite;
        _buttonsList.emplace_back(none);
    }
    if (HasEmptyButton()) {
        // Its entry index is its place in the item list; the button list matches it whenever
        // the grid holds three items or more.
        const int index = static_cast<int>(_itemList.size());
        _itemList.emplace_back();
        Node* b = CreateButton(index, nullptr);
        if (index < static_cast<int>(_buttonsList.size())) _buttonsList.insert(_buttonsList.begin() + index, Ref<Node>(b));
        else _buttonsList.emplace_back(b);
    } else if (HasEmptyItem()) {
        _itemList.emplace_back();
    }
    if (CanvasGroup* g = _group.Get()) g->interactable = true;
    _loaded = true;
    // A forced click that came during the build is replayed now, with the current _selectedIndex
    // rather than the index it was given, because CreateButton may have set the selection
    // meanwhile.
    if (_pendingForce) {
        _pendingForce = false;
        OnClick(_selectedIndex, true);
    }
}

// Sets only the alpha of a background, on its configured colour or on white if it has none. A bad
// index or a missing image is ignored, so callers may pass a rarity that has no background.
void UIInventoryHandler::Tint(int i, float a) {
    if (i < 0 || i >= static_cast<int>(_backgrounds.size())) return;
    Image* img = _backgrounds[i].Get();
    if (!img) return;
    Color c = i < static_cast<int>(_backgroundColors.size()) ? _backgroundColors[i] : Color::White();
    c.a = a;
    img->color = c;
}

// Gives null for an index out of range, a missing button and a placeholder, which has no slot
// component.
UITruckSlotHandler* UIInventoryHandler::SlotOf(int index) const {
    if (index < 0 || index >= static_cast<int>(_buttonsList.size())) return nullptr;
    Node* n = _buttonsList[index].Get();
    return n ? n->GetComponent<UITruckSlotHandler>() : nullptr;
}

void UIInventoryHandler::ShowBuyButton(bool shown) {
    if (Button* b = _buyBtn.Get()) b->node().SetActive(shown);
}

// Sets up the buy button for a selected item: a currency price, or a piece counter when the
// currency is None and pieces come from rewarded ads. It is hidden for an owned item, but its
// looks are updated all the same.
void UIInventoryHandler::PrepareBuyButton(InventoryItem* item, bool owned) {
    Button* b = _buyBtn.Get();
    if (!b || !item) return;
    b->interactable = true;
    auto* face = dynamic_cast<Image*>(b->targetGraphic.Get());
    LevelManager* m = Manager();
    ItemInventory* holder = Holder();
    if (item->Currency != CollectableType::None) {
        if (face && _buySprites.size() > 1) face->color = _buySprites[1];
        if (Text* t = _buyBtnLbl.Get()) t->text = _buyPattern;
        if (Image* i = _buyBtnRewardedIcon.Get()) i->node().SetActive(false);
        // Too little currency, or no level manager to ask, greys the button and blocks it. The
        // interactable flag was set to true above, so a state left by the previous item does not
        // stick.
        if (!m || !m->CheckCollectableCost(item->Currency, item->Cost)) {
            if (face) face->color = Color(0.62f, 0.65f, 0.7f, 1);
            b->interactable = false;
        }
    } else {
        if (face && !_buySprites.empty()) face->color = _buySprites[0];
        if (Image* i = _buyBtnRewardedIcon.Get()) i->node().SetActive(true);
        // With 1 of 3 pieces owned the caption starts with "1/3", followed by the configured
        // pattern. The ad check gets the same text for its loading state.
        const std::string caption =
            std::to_string(holder ? holder->GetOwnedShardsCount(item) : 0) + "/" + std::to_string(item->ShardsCount) + _rewardedPattern;
        if (Text* t = _buyBtnLbl.Get()) t->text = caption;
        if (UIAdCheck* a = _adCheck.Get()) a->SetLoadingText(caption);
    }
    ShowBuyButton(!owned);
    if (!owned && item->Currency == CollectableType::None)
        if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(true);
}

// Selects a grid entry. A player's click also equips an owned item; a forced click only refreshes
// the view and never changes what is equipped.
void UIInventoryHandler::OnClick(int index, bool force) {
    if (force && !_loaded) {
        // The grid is still being built: select once the last button exists.
        _pendingForce = true;
        return;
    }
    // The index must be valid in both lists, which can differ in length. While a button is being
    // scaled, clicks are dropped, forced ones included.
    if (index < 0 || index >= static_cast<int>(_buttonsList.size()) || index >= static_cast<int>(_itemList.size()) || busy) return;
    if (index == _selectedIndex && !force) return;
    // Hidden first and shown again only by PrepareBuyButton, so the early return for an empty
    // entry leaves no buy button behind.
    ShowBuyButton(false);
    if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(false);
    InventoryItem* item = _itemList[index].Get();
    StopRoutine(_background);
    _background = StartRoutine(ChangeBackground(item ? static_cast<int>(item->RarityLevel) : 0));
    ShowName(item);
    if (DataAssetEvent* e = _changePreviewItem.Get()) e->Raise(item);
    Node* clicked = _buttonsList[index].Get();
    MoveFrameTo(clicked);
    // The old button shrinks before _selectedIndex is overwritten, as the old index is the only
    // link to it. On a forced click of the same entry there is nothing to shrink.
    if (index != _selectedIndex && _selectedIndex >= 0 && _selectedIndex < static_cast<int>(_buttonsList.size()))
        StartRoutine(ScaleButton(_buttonsList[_selectedIndex], 1.0f));
    if (clicked) StartRoutine(ScaleButton(Ref<Node>(clicked), _selectedScale));
    _selectedIndex = index;
    ItemInventory* holder = Holder();
    // The empty entry means wearing nothing: it shows the badge, and a player's click unequips.
    if (!item) {
        ShowCheck(true);
        if (!force && holder) holder->ChangeItem(nullptr);
        return;
    }
    const bool owned = holder && holder->IsItemOwned(item);
    ShowCheck(owned);
    // An item that is not owned is previewed and offered for sale, but the holder keeps what it
    // has equipped.
    if (owned && !force) holder->ChangeItem(item);
    PrepareBuyButton(item, owned);
}

// Differs from the base in that only an owned pet becomes the selection, and the buy button is not
// touched.
void UIPetsHandler::OnClick(int index, bool force) {
    if (force && !_loaded) {
        _pendingForce = true;
        return;
    }
    if (index < 0 || index >= static_cast<int>(_buttonsList.size()) || index >= static_cast<int>(_itemList.size()) || busy) return;
    if (index == _selectedIndex && !force) return;
    InventoryItem* item = _itemList[index].Get();
    StopRoutine(_background);
    _background = StartRoutine(ChangeBackground(item ? static_cast<int>(item->RarityLevel) : 0));
    ShowName(item);
    if (DataAssetEvent* e = _changePreviewItem.Get()) e->Raise(item);
    ItemInventory* holder = Holder();
    // A pet that is not owned gets its background, name and preview, then stops here: frame, scale
    // and _selectedIndex stay with the earlier pet. Clicking it again therefore runs the preview
    // again.
    if (!item || !holder || !holder->IsItemOwned(item)) return;
    Node* clicked = _buttonsList[index].Get();
    MoveFrameTo(clicked);
    if (index != _selectedIndex && _selectedIndex >= 0 && _selectedIndex < static_cast<int>(_buttonsList.size()))
        StartRoutine(ScaleButton(_buttonsList[_selectedIndex], 1.0f));
    if (clicked) StartRoutine(ScaleButton(Ref<Node>(clicked), _selectedScale));
    _selectedIndex = index;
    if (!force) holder->ChangeItem(item);
}

// Starts the payment for the selected item. The pieces are granted in the callback, not here, so
// nothing is gained unless the payment calls back.
void UIInventoryHandler::OnBuy() {
    LevelManager* m = Manager();
    if (!m || _selectedIndex < 0 || _selectedIndex >= static_cast<int>(_itemList.size())) return;
    InventoryItem* item = _itemList[_selectedIndex].Get();
    if (!item) return;
    // The index is fixed now, because the selection may have moved on by the time the callback
    // runs.
    const int index = _selectedIndex;
    m->PayCollectables(
        item->Currency, item->Cost,
        [self = Ref<UIInventoryHandler>(this), item = Ref<InventoryItem>(item), index] {
            // Handler, item and holder are looked up again in the callback, since the screen may
            // be gone by then.
            UIInventoryHandler* h = self.Get();
            InventoryItem* it = item.Get();
            if (!h || !it) return;
            ItemInventory* holder = h->Holder();
            if (!holder) return;
            holder->GainItem(it, 1);
            UITruckSlotHandler* slot = h->SlotOf(index);
            // Each payment adds one piece. For an item of 3 pieces the first two payments take the
            // else branch and show 1/3 and 2/3; the third makes it owned and raises the purchase
            // events.
            if (holder->IsItemOwned(it)) {
                h->OnPurchased(it);
                if (DataAssetEvent* e = h->_changePreviewItem.Get()) e->Raise(it);
                if (DataAssetEvent* e = h->_itemUnlocked.Get()) e->Raise(it);
                holder->ChangeItem(it);
                h->ShowCheck(true);
                h->ShowBuyButton(false);
                if (slot) slot->HidePaid();
                else Log::Info("slotHandler is null!");
            } else {
                const int pieces = holder->GetOwnedShardsCount(it);
                if (slot) slot->UpdatePaid(pieces);
                if (Text* t = h->_buyBtnLbl.Get()) t->text = std::to_string(pieces) + "/" + std::to_string(it->ShardsCount) + _rewardedPattern;
            }
        },
        _sourcePayPlacement);
    // Runs as soon as PayCollectables returns, whether or not the callback has been called yet.
    UpdateResources();
    // The money left may no longer pay for the selection.
    if (_selectedIndex < static_cast<int>(_itemList.size()))
        if (InventoryItem* sel = _itemList[_selectedIndex].Get()) {
            ItemInventory* holder = Holder();
            // Only items with a currency price are checked again; the button of an ad item does
            // not depend on the balance.
            if (!(holder && holder->IsItemOwned(sel)) && sel->Currency != CollectableType::None) PrepareBuyButton(sel, false);
        }
}

// A hook called from OnBuy once the item is owned. The outfit and saw handlers use it to raise
// their own purchase events.
void UIInventoryHandler::OnPurchased(InventoryItem*) {}

// Eases a button to a new scale in 0.2 seconds of unscaled time, so it also moves while the game
// is paused. From 1.0 to 1.2, with 0.1 seconds left, the scale is 1.1. Clicks are refused through
// busy meanwhile.
Routine UIInventoryHandler::ScaleButton(Ref<Node> button, float target) {
    busy = true;
    Node* n = button.Get();
    const float start = n ? n->LocalScale().x : 1.0f;
    const float duration = 0.2f;
    float left = duration;
    while (left > 0) {
        const float t = Smooth(1.0f - std::clamp(left / duration, 0.0f, 1.0f));
        // The button is looked up afresh each frame because the grid may destroy it while the
        // routine waits.
        if (Node* b = button.Get()) b->SetLocalScale(Vector3(start + (target - start) * t));
        left -= Time::UnscaledDeltaTime();
        co_await NextFrame();
    }
    // The last step in the loop falls just short of the end, so the exact target is set here.
    if (Node* b = button.Get()) b->SetLocalScale(Vector3(target));
    busy = false;
}

// Cross-fades from the background in _backgroundIndex to the one of the given rarity; their alphas
// add up to 1. With 0.05 of the 0.2 seconds left, the old one is at 0.156 and the new one at
// 0.844.
Routine UIInventoryHandler::ChangeBackground(int rarity) {
    if (rarity == _backgroundIndex) co_return;
    const int old = _backgroundIndex;
    auto set = [this](int i, float a) { Tint(i, a); };
    // Clears all backgrounds first, so one left half visible by a stopped fade does not shine
    // through.
    for (int i = 0; i < static_cast<int>(_backgrounds.size()); ++i) set(i, 0);
    float left = 0.2f;
    while (left > 0) {
        const float a = Smooth(left / 0.2f);
        set(old, a);
        set(rarity, 1 - a);
        left -= Time::UnscaledDeltaTime();
        co_await NextFrame();
    }
    set(old, 0);
    set(rarity, 1);
    // The index changes only when the fade is complete; a fade stopped earlier leaves it at the
    // old background.
    _backgroundIndex = rarity;
}

// Prefers the level manager's character and falls back to the player lookup; without a character
// there is no holder, and callers handle null.
ItemInventory* UIOutfitsHandler_V2::Holder() const {
    LevelManager* m = Manager();
    CharacterControll* c = m && m->Character.Get() ? m->Character.Get() : CharacterControll::Player();
    return c ? c->Inventory.Get() : nullptr;
}
std::vector<InventoryItem*> UIOutfitsHandler_V2::GridItems() const {
    InventoryCollection* cat = Catalogue();
    // Owned outfits come first within each rarity, so the order can change from one opening to the
    // next. Without a catalogue the grid is empty.
    return cat ? Interleave(cat->AllOutfitsList, Holder(), true, "Outfits") : std::vector<InventoryItem*>{};
}
void UIOutfitsHandler_V2::OnPurchased(InventoryItem*) {
    if (VoidEvent* e = _buyOutfit.Get()) e->Raise();
}

ItemInventory* UISawHandler::Holder() const {
    LevelManager* m = Manager();
    CharacterControll* c = m && m->Character.Get() ? m->Character.Get() : CharacterControll::Player();
    return c ? c->SawInventory() : nullptr;
}
std::vector<InventoryItem*> UISawHandler::GridItems() const {
    InventoryCollection* cat = Catalogue();
    // Saws are sorted by required level and then cost, regardless of ownership. The null kind
    // turns off the log about unequal rarities.
    return cat ? Interleave(cat->AllSawsList, Holder(), false, nullptr) : std::vector<InventoryItem*>{};
}
void UISawHandler::OnPurchased(InventoryItem*) {
    if (VoidEvent* e = _buySaw.Get()) e->Raise();
}

// Keeps the component only if it is a pet holder; anything else leaves the current reference as it
// is.
void UIPetsHandler::OnPetsInitialized(Component* component) {
    if (auto* p = dynamic_cast<PetInventory*>(component)) _petInventory = Ref<PetInventory>(p);
}
ItemInventory* UIPetsHandler::Holder() const {
    if (PetInventory* p = _petInventory.Get()) return p;
    // The pets-initialised channel is raised once, at the pet handler's creation, possibly
    // before this screen listens: the level manager knows the holder too.
    LevelManager* m = Manager();
    return m ? m->PetInventory.Get() : nullptr;
}
std::vector<InventoryItem*> UIPetsHandler::GridItems() const {
    InventoryCollection* cat = Catalogue();
    return cat ? Interleave(cat->AllPetsList, Holder(), true, "Pets") : std::vector<InventoryItem*>{};
}

// Opens the selector on the outfits tab. From tab 2, for example, event 2 is raised with true,
// then OnTabSelected(0) raises it with false and event 0 with true.
void UIInventorySelector::Activate() {
    if (_selectedTab < static_cast<int>(_toggleEvents.size()))
        if (BoolEvent* e = _toggleEvents[_selectedTab].Get()) e->Raise(true);
    if (_selectedTab != 0) {
        OnTabSelected(0);
        return;
    }
    // Already on the outfits tab: show its window.
    for (int i = 0; i < static_cast<int>(_contentWindows.size()); ++i)
        if (Node* w = _contentWindows[i].Get()) w->SetActive(i == 0);
}

// Switches from the old tab o to the new tab v. The same tab or one without a handler is ignored,
// which is why Activate shows the first window itself.
void UIInventorySelector::OnTabSelected(int v) {
    const int o = _selectedTab;
    const int count = static_cast<int>(_handlers.size());
    if (v == o || v < 0 || v >= count) return;
    // Icon animations still running from the last switch are stopped, or two routines could set
    // the scale of the same icon.
    for (RoutineHandle& h : _iconRoutines) StopRoutine(h);
    _iconRoutines.clear();
    // The values in _tabsSprites are used as colours: entry 0 for the selected tab, entry 1 for
    // the others.
    auto tabColor = [&](int t, int which) {
        if (t < static_cast<int>(_tabs.size()) && which < static_cast<int>(_tabsSprites.size()))
            if (Image* img = _tabs[t].Get()) img->color = _tabsSprites[which];
    };
    tabColor(o, 1);
    tabColor(v, 0);
    if (o < static_cast<int>(_tabsIcons.size())) _iconRoutines.push_back(StartRoutine(ScaleIcon(_tabsIcons[o], 0.8f)));
    if (v < static_cast<int>(_tabsIcons.size())) _iconRoutines.push_back(StartRoutine(ScaleIcon(_tabsIcons[v], 1.0f)));
    if (o < static_cast<int>(_contentWindows.size()))
        if (Node* w = _contentWindows[o].Get()) w->SetActive(false);
    if (v < static_cast<int>(_contentWindows.size()))
        if (Node* w = _contentWindows[v].Get()) w->SetActive(true);
    if (o < static_cast<int>(_toggleEvents.size()))
        if (BoolEvent* e = _toggleEvents[o].Get()) e->Raise(false);
    if (v < static_cast<int>(_toggleEvents.size()))
        if (BoolEvent* e = _toggleEvents[v].Get()) e->Raise(true);
    UIInventoryHandler* ho = _handlers[o].Get();
    UIInventoryHandler* hv = _handlers[v].Get();
    // The handlers swap background indices, so the new tab's fade below starts from the index the
    // old tab held. With 2 on the old tab and 0 on the new, the new one fades from 2.
    if (ho && hv) {
        const int b = ho->BackgroundIndex();
        ho->SetBackgroundIndex(hv->BackgroundIndex());
        hv->SetBackgroundIndex(b);
    }
    if (ho) ho->SubscribeBuyButton(true);
    if (hv) {
        // Subscribed after the old handler, so that on a shared buy button the new tab's listener
        // is the one that remains.
        hv->SubscribeBuyButton(true);
        // Shows the new tab's selection again without equipping it. If its grid is still being
        // built, the click is kept until LoadItems ends.
        hv->OnClick(hv->SelectedIndex(), true);
        hv->SetLoadingPlacementAds();
    }
    _selectedTab = v;
    _currentTab = static_cast<InventoryTabGroup>(v);
}

// Eases an icon in 0.5 seconds of unscaled time. The factor runs from 1 down to 0 and weighs the
// start value: from 1.0 to 0.8, at half time, the scale is 0.9.
Routine UIInventorySelector::ScaleIcon(Ref<Image> icon, float target) {
    Image* i = icon.Get();
    if (!i) co_return;
    const float start = i->node().LocalScale().x;
    float left = 0.5f;
    while (left > 0) {
        const float s = target + (start - target) * Smooth(left / 0.5f);
        if (Image* img = icon.Get()) img->node().SetLocalScale(Vector3(s));
        left -= Time::UnscaledDeltaTime();
        co_await NextFrame();
    }
}

}  // namespace gr
