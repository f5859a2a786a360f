/*
 * Runs the shop's sale dialogue: it picks up to three offers for the current shop inventory,
 * builds a slot for each, and handles selecting, previewing and paying. Opening it matches a
 * preview to the holder's type, then creates the slots; closing it saves, destroys them and
 * switches the preview camera off. Slots call back into the dialogue to show or buy their item,
 * and the dialogue asks the slots to check their prices again after a payment attempt or a change
 * in the rewarded unit. One file-wide selection links all slots, so selecting one first deselects
 * the other. A separate handler slides the shop button in after the first finished trade.
 */
#include "game/inventory/UITradeDialogueHandlerV2.h"

#include "game/ads/UIAdCheck.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/Rewarded.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"
#include "game/inventory/ItemInventory.h"
#include "game/vehicles/BusShop.h"

#include <algorithm>
#include <typeinfo>

namespace gr {

namespace {
// The one selected slot, shared by the dialogue and its slots. It can still hold a slot that has
// been destroyed, so read it through Get and check for null.
Ref<UITradeSlot> s_selected;

// Looked up anew on each call, and null during shutdown or without a world, so each caller has to
// cope with no manager.
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
// Without a manager the player counts as level 1, so only items that ask for more are locked.
int CurrentLevel() {
    LevelManager* m = Manager();
    return m ? m->Level() : 1;
}
int ClampDiscount(int d) { return std::clamp(d, 0, 100); }
// Multiplies before dividing, so the fraction is lost only once and the price rounds down: a cost
// of 250 at 15 percent off gives 85 * 250 / 100 = 212. A discount of 100 or more gives 0.
int Discounted(int cost, int discount) { return (100 - ClampDiscount(discount)) * cost / 100; }
bool Shown(const std::vector<InventoryItem*>& shown, const InventoryItem* item) {
    return std::find(shown.begin(), shown.end(), item) != shown.end();
}
// Compares exact runtime types: an item of a class derived from the holder's current type does not
// match.
bool OfKind(const InventoryItem& item, const ItemInventory& holder) { return std::type_index(typeid(item)) == holder.CurrentType(); }
}  // namespace

// --- dialogue --------------------------------------------------------------------------------

ItemInventory* UITradeDialogueHandlerV2::ShopInventory() { return BusShop::CurrentInventory.Get(); }

std::int32_t UITradeDialogueHandlerV2::Discount() const { return ClampDiscount(_discountModifier); }

int UITradeDialogueHandlerV2::SlotCount() const {
    int n = 0;
    for (auto& s : _slots) n += s ? 1 : 0;
    return n;
}

// One pass over the holder's items finds the new one with the lowest required level; on a tie the
// earlier item stays. At level 5, with required levels 3 (owned), 4, 2 and 8, the fallback is the
// 3, best moves from 4 to 2, and the 8 is skipped. Items with a required level of 0 or less are
// never offered.
InventoryItem* UITradeDialogueHandlerV2::BestItemOfRarity(ItemRarity rarity, const ItemInventory& holder, const std::vector<InventoryItem*>& shown,
                                                         int level) {
    InventoryItem* best = nullptr;
    InventoryItem* fallback = nullptr;
    for (InventoryItem* item : holder.AllItem()) {
        if (!item || item->RarityLevel != rarity || !OfKind(*item, holder)) continue;
        if (item->RequiredLevel <= 0 || level < item->RequiredLevel) continue;
        // Taken before the owned and shown tests, so a player who owns everything of this rarity
        // still gets an offer, possibly one already in another slot.
        if (!fallback) fallback = item;
        if (holder.IsItemOwned(item) || Shown(shown, item)) continue;
        if (!best || item->RequiredLevel < best->RequiredLevel) best = item;
    }
    return best ? best : fallback;
}

// Kinds 0 to 3 take the first new outfit from the collection's lists, without looking at its
// level; kinds 4 to 6 search the holder's own items by rarity and level. The outfit kinds find
// nothing when the holder's current type is not the outfit's type.
InventoryItem* UITradeDialogueHandlerV2::FindOffer(int kind, const ItemInventory& holder, const std::vector<InventoryItem*>& shown, int level) {
    // The rarity counts only when commonOnly is true, so the star and shard lists accept all
    // rarities despite the Common passed to them. There is no fallback here: if each outfit is
    // owned or shown, the result is null and the caller tries its next kind.
    auto firstNew = [&](const std::vector<Ref<InventoryOutfit>>& list, bool commonOnly, ItemRarity rarity) -> InventoryItem* {
        for (auto& ref : list) {
            InventoryOutfit* o = ref.Get();
            if (!o || (commonOnly && o->RarityLevel != rarity)) continue;
            if (holder.IsItemOwned(o) || Shown(shown, o) || !OfKind(*o, holder)) continue;
            return o;
        }
        return nullptr;
    };
    InventoryCollection* c = nullptr;
    if (LevelManager* m = Manager()) c = m->InventoryCollection.Get();
    // Only the outfit kinds read the collection, so the shared instance is not asked for with the
    // others.
    if (!c && kind <= 3) c = InventoryCollection::Instance();
    switch (kind) {
        case 0: return c ? firstNew(c->AllMoneyOutfits, true, ItemRarity::Common) : nullptr;
        case 1: return c ? firstNew(c->AllMoneyOutfits, true, ItemRarity::Rare) : nullptr;
        case 2: return c ? firstNew(c->AllStarOutfits, false, ItemRarity::Common) : nullptr;
        case 3: return c ? firstNew(c->AllShardOutfits, false, ItemRarity::Common) : nullptr;
        case 4: return BestItemOfRarity(ItemRarity::Common, holder, shown, level);
        case 5: return BestItemOfRarity(ItemRarity::Rare, holder, shown, level);
        case 6: return BestItemOfRarity(ItemRarity::Epic, holder, shown, level);
        default: return nullptr;
    }
}

void UITradeDialogueHandlerV2::OnEnable() {
    ItemInventory* holder = ShopInventory();
    if (!holder) return;
    // The holder's runtime type picks the entry in _previewDummy, and the same index is then used
    // for _previewUITrade and _previews, so the three lists must be in the same order. Without a
    // match the previous preview stays in place.
    const std::type_index kind(typeid(*holder));
    int chosen = -1;
    for (std::size_t i = 0; i < _previewDummy.size(); ++i)
        if (_previewDummy[i] == kind) chosen = static_cast<int>(i);
    if (chosen >= 0) {
        if (chosen < static_cast<int>(_previewUITrade.size())) _currentPreviewUITrade = _previewUITrade[chosen];
        for (auto& p : _previews)
            if (Image* img = p.Get()) img->node().SetActive(false);
        if (chosen < static_cast<int>(_previews.size()))
            if (Image* img = _previews[chosen].Get()) img->node().SetActive(true);
        if (UITradePreview* preview = _currentPreviewUITrade.Get())
            if (RectTransform* info = _infoPanel.Get()) info->anchoredPosition = Vector2(preview->InfoPosition.x, preview->InfoPosition.y);
    }
    // Advertisement-paid offers follow the rewarded unit's readiness.
    _updatingStateId = Rewarded::UpdatingState.Add([self = Ref<UITradeDialogueHandlerV2>(this)] {
        // The callback holds a Ref rather than a bare pointer, so a call that arrives after the
        // dialogue is gone does nothing. The id is kept because OnDisable needs it to unsubscribe.
        if (UITradeDialogueHandlerV2* d = self.Get()) d->UpdateAllSlots();
    });
    UITradePreview* preview = _currentPreviewUITrade.Get();
    if (preview) {
        if (BoolEvent* e = preview->PreviewCameraToggle.Get()) e->Raise(true);
        if (DataAssetEvent* e = preview->ChangePreviewItem.Get()) e->Raise(holder->CurrentItem());
    }
    UpdatePreview(holder->CurrentItem());

    // Grows with each slot, so later slots prefer items not yet in the row.
    std::vector<InventoryItem*> shown;
    const int level = CurrentLevel();
    Template* slotTemplate = preview ? preview->SlotPrefab.Get() : nullptr;
    for (int s = 0; s < 3 && slotTemplate; ++s) {
        InventoryItem* item = nullptr;
        // Kinds are tried in the slot's listed order and the first that yields an item wins. With
        // an order of 2 then 5, a new star outfit is taken, and a Rare item is looked for only
        // when there is none.
        for (int kind : _slotsCurrencyOrder[s])
            if ((item = FindOffer(kind, *holder, shown, level))) break;
        // Without an item for this slot the row ends here.
        if (!item) break;
        RectTransform* grid = _grid.Get();
        Node* n = GetWorld().Instantiate(*slotTemplate, grid ? &grid->node() : &node());
        UITradeSlot* slot = n ? n->GetComponent<UITradeSlot>() : nullptr;
        if (!slot) break;
        _slots[s] = Ref<UITradeSlot>(slot);
        shown.push_back(item);
        // An item without an icon of its own shows the preview's picture of its kind.
        if (!slot->_fallbackIcon && chosen >= 0 && chosen < static_cast<int>(_previews.size()))
            if (Image* img = _previews[chosen].Get()) slot->_fallbackIcon = img->sprite;
        // Must come after _fallbackIcon is set, since Setup chooses the icon there and then.
        slot->Setup(item, this, _discountModifier);
    }
    updateNeeded = true;
}

void UITradeDialogueHandlerV2::OnDisable() {
    // The id is 0 when OnEnable returned early for want of a holder, and then there is nothing to
    // remove.
    if (_updatingStateId) Rewarded::UpdatingState.Remove(_updatingStateId);
    _updatingStateId = 0;
    if (LevelManager* m = Manager()) {
        m->AutoSave();
        // The same None and -1 pair that Deselect sends: no slot is offering anything any more.
        m->RewardedOffer(CollectableType::None, -1);
    }
    for (auto& s : _slots)
        if (UITradeSlot* slot = s.Get()) GetWorld().Destroy(&slot->node());
    // Emptied so that SlotCount and UpdateAllSlots do not meet the destroyed slots before the next
    // opening fills the row again.
    _slots = {};
    if (s_selected && !s_selected.Get()) s_selected = Ref<UITradeSlot>();
    if (UITradePreview* preview = _currentPreviewUITrade.Get())
        if (BoolEvent* e = preview->PreviewCameraToggle.Get()) e->Raise(false);
}

// The flag gathers layout requests, so the grid is laid out at most once a frame, after the
// updates that changed the slots.
void UITradeDialogueHandlerV2::LateUpdate() {
    if (!updateNeeded) return;
    updateNeeded = false;
    if (RectTransform* grid = _grid.Get())
        if (LayoutGroup* g = grid->node().GetComponent<LayoutGroup>()) {
            g->CalculatePreferred();
            g->SetChildren();
        }
}

// Accepts null: the event is still raised, the name is cleared and its panel hidden, while the
// pictures keep their last sprite.
void UITradeDialogueHandlerV2::UpdatePreview(InventoryItem* item) {
    if (UITradePreview* preview = _currentPreviewUITrade.Get())
        if (DataAssetEvent* e = preview->ChangePreviewItem.Get()) e->Raise(item);
    if (Text* t = _itemName.Get()) t->text = item ? item->Name : "";
    // An item without a name (the plain outfit a player starts in) shows no empty name plate.
    if (RectTransform* info = _infoPanel.Get()) info->node().SetActive(item && !item->Name.empty());
    // The preview picture shows the item's icon when it has one.
    for (auto& p : _previews)
        if (Image* img = p.Get(); img && item && item->Icon) img->sprite = item->Icon;
}

// Deselects first and then shows the item being worn again, so the preview does not stay on
// something merely looked at.
void UITradeDialogueHandlerV2::ResetSelection() {
    if (UITradeSlot* s = s_selected.Get()) s->Deselect();
    if (ItemInventory* holder = ShopInventory()) UpdatePreview(holder->CurrentItem());
}

void UITradeDialogueHandlerV2::UpdateAllSlots() {
    for (auto& s : _slots)
        if (UITradeSlot* slot = s.Get()) slot->CheckCost();
}

// The payment may finish later, so its callback holds Refs and checks them. The item is gained
// even if the dialogue has closed by then; only the events, the preview and the completion need it
// open. A shard item may still not be owned after one gain, in which case completion does not run
// and the slot stays on sale.
void UITradeDialogueHandlerV2::BuyItem(InventoryItem* item, std::function<void()> completion) {
    LevelManager* m = Manager();
    ItemInventory* holder = ShopInventory();
    if (!m || !holder || !item) return;
    UITradePreview* preview = _currentPreviewUITrade.Get();
    const std::string placement = (preview ? preview->SourceBuyPlacement : std::string()) + "_buy_sale";
    Ref<UITradeDialogueHandlerV2> self(this);
    Ref<ItemInventory> shop(holder);
    Ref<InventoryItem> bought(item);
    m->PayCollectables(item->Currency, Discounted(item->Cost, _discountModifier), [self, shop, bought, completion] {
        ItemInventory* h = shop.Get();
        InventoryItem* it = bought.Get();
        if (!h || !it) return;
        h->GainItem(it, 1);
        UITradeDialogueHandlerV2* d = self.Get();
        if (h->IsItemOwned(it) && d) {
            if (VoidEvent* e = d->_purchaseMade.Get()) e->Raise();
            d->UpdatePreview(it);
            if (UITradePreview* p = d->_currentPreviewUITrade.Get())
                if (DataAssetEvent* e = p->ItemUnlocked.Get()) e->Raise(it);
            if (completion) completion();
        }
    }, placement);
    // Whether paid or not, the prices are checked again against what is left.
    UpdateAllSlots();
}

// --- slot ------------------------------------------------------------------------------------

UITradeSlot* UITradeSlot::SelectedSlot() { return s_selected.Get(); }
void UITradeSlot::ResetSelectionStatic() { s_selected = Ref<UITradeSlot>(); }

int UITradeSlot::Cost() const {
    const InventoryItem* item = Item.Get();
    return item ? Discounted(item->Cost, _discount) : 0;
}

// An item made of several shards shows progress instead of a price: 3 owned out of 10 reads
// "3/10".
std::string UITradeSlot::PriceText() const {
    const InventoryItem* item = Item.Get();
    ItemInventory* holder = UITradeDialogueHandlerV2::ShopInventory();
    if (item && item->ShardsCount > 1)
        return std::to_string(holder ? holder->GetOwnedShardsCount(item) : 0) + "/" + std::to_string(item->ShardsCount);
    return std::to_string(Cost());
}

// A slot given no item stops early, before its buttons get listeners. Setting up a selected slot
// again drops its selection first.
void UITradeSlot::Setup(InventoryItem* item, UITradeDialogueHandlerV2* dialogue, int discount) {
    if (s_selected.Get() == this) s_selected = Ref<UITradeSlot>();
    _tradeHandler = Ref<UITradeDialogueHandlerV2>(dialogue);
    _discount = ClampDiscount(discount);
    if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(false);
    Item = Ref<InventoryItem>(item);
    if (!item) return;
    const int rarity = static_cast<int>(item->RarityLevel);
    if (Image* bg = _image.Get()) {
        // A rarity beyond the end of a list, or one without a sprite, leaves the look the slot
        // already has.
        if (rarity < static_cast<int>(_rarityLevelSprites.size()) && _rarityLevelSprites[rarity]) bg->sprite = _rarityLevelSprites[rarity];
        if (rarity < static_cast<int>(_rarityLevelColors.size())) bg->color = _rarityLevelColors[rarity];
    }
    const int currency = static_cast<int>(item->Currency);
    if (Image* i = _currencyIcon.Get(); i && currency < static_cast<int>(_currencySprites.size())) i->sprite = _currencySprites[currency];
    if (Image* i = _inactiveCurrencyIcon.Get(); i && currency < static_cast<int>(_inactiveCurrencySprites.size()))
        i->sprite = _inactiveCurrencySprites[currency];
    if (Image* icon = _outfitIcon.Get()) icon->sprite = item->Icon ? item->Icon : _fallbackIcon;
    // The old price is the full cost: a cost of 200 at 25 percent off shows 150 beside 200.
    const std::string price = std::to_string(Cost()), old = std::to_string(item->Cost);
    if (Text* t = _priceLabel.Get()) t->text = price;
    if (Text* t = _inactivePriceLabel.Get()) t->text = price;
    if (Text* t = _oldPriceLabel.Get()) t->text = old;
    if (Text* t = _oldPriceInactiveLabel.Get()) t->text = old;
    if (UIAdCheck* a = _adCheck.Get()) a->SetLoadingText(_sourcePlacementPay);
    if (Button* b = _selectButton.Get()) {
        // Cleared first, so a second Setup does not make one click act twice.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = Ref<UITradeSlot>(this)] {
            if (UITradeSlot* s = self.Get()) s->OnSelect();
        });
    }
    if (Button* b = _buyButton.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = Ref<UITradeSlot>(this)] {
            if (UITradeSlot* s = self.Get()) s->OnBuy();
        });
    }
    // The order matters: CheckOwnership clears _isActive, which makes CheckCost return at once for
    // an owned item, and LevelCheck comes last because it hides the discount badge CheckCost may
    // have shown.
    CheckOwnership();
    CheckCost();
    LevelCheck();
}

// An owned item loses its prices and discount and gets the check mark. The slot can still be
// selected, which equips the item, but OnBuy ignores it.
void UITradeSlot::CheckOwnership() {
    ItemInventory* holder = UITradeDialogueHandlerV2::ShopInventory();
    if (!holder || !holder->IsItemOwned(Item.Get())) return;
    for (Text* t : {_priceLabel.Get(), _oldPriceLabel.Get(), _oldPriceInactiveLabel.Get(), _inactivePriceLabel.Get()})
        if (t) t->node().SetActive(false);
    for (Image* i : {_currencyIcon.Get(), _inactiveCurrencyIcon.Get()})
        if (i) i->node().SetActive(false);
    if (Node* n = _inactiveBuy.Get()) n->SetActive(false);
    if (Node* n = _checkIcon.Get()) n->SetActive(true);
    if (Node* n = _discountObj.Get()) n->SetActive(false);
    _isActive = false;
    if (Button* b = _buyButton.Get()) b->interactable = false;
}

// Runs again whenever the balance or the rewarded unit may have changed, so it sets both the
// affordable and the unaffordable state. Without a manager the item counts as unaffordable.
void UITradeSlot::CheckCost() {
    if (!_isActive) return;
    InventoryItem* item = Item.Get();
    if (!item) return;
    LevelManager* m = Manager();
    const bool affordable = m && m->CheckCollectableCost(item->Currency, Cost());
    if (Node* n = _inactiveBuy.Get()) n->SetActive(!affordable);
    if (Button* b = _buyButton.Get()) b->interactable = affordable;
    // Setup wrote a plain price here; the shard count replaces it and moves on after each
    // purchase.
    if (item->ShardsCount > 1) {
        const std::string pieces = PriceText();
        if (Text* t = _priceLabel.Get()) t->text = pieces;
        if (Text* t = _inactivePriceLabel.Get()) t->text = pieces;
    }
    const bool showDiscount = _discount > 0 && item->Currency != CollectableType::None;
    if (Node* n = _discountObj.Get()) n->SetActive(showDiscount);
    if (Text* t = _discountLabel.Get()) t->text = std::to_string(_discount) + _discountPattern;
    for (Text* t : {_oldPriceLabel.Get(), _oldPriceInactiveLabel.Get()})
        if (t) t->node().SetActive(showDiscount);
    if (item->Currency == CollectableType::None) {
        // Watched for, not paid: an advertisement has no discount.
        _discount = 0;
        const std::string price = PriceText();
        if (Text* t = _priceLabel.Get()) t->text = item->ShardsCount > 1 ? price : std::to_string(item->Cost);
        if (UIAdCheck* a = _adCheck.Get()) {
            a->SetIsProcessRewarded(true);
            if (const Text* t = _priceLabel.Get()) a->SetLoadingText(t->text);
        }
    }
}

// Reaching exactly the required level is enough. Only outfit offers of kinds 0 to 3 can end up
// locked, since the rarity search already leaves out items above the player's level.
void UITradeSlot::LevelCheck() {
    const InventoryItem* item = Item.Get();
    if (!item || CurrentLevel() >= item->RequiredLevel) return;
    // The lock's own images are left out, so they keep their normal material on the greyed slot.
    if (_lockMaterial)
        for (Image* img : node().GetComponentsInChildren<Image>(true))
            if (!_lockObj || !img->node().IsChildOf(_lockObj.Get())) img->material = _lockMaterial;
    if (Text* t = _lockLabel.Get()) t->text = std::to_string(item->RequiredLevel);
    if (Node* n = _lockObj.Get()) n->SetActive(true);
    if (Node* n = _discountObj.Get()) n->SetActive(false);
}

void UITradeSlot::OnSelect() {
    if (s_selected.Get() == this) return;
    // The previous slot goes first because Deselect announces an empty offer, which would
    // otherwise overwrite the one announced just below.
    if (UITradeSlot* previous = s_selected.Get()) previous->Deselect();
    InventoryItem* item = Item.Get();
    LevelManager* m = Manager();
    if (_isActive && m && item) m->RewardedOffer(item->Currency, Cost());
    if (UITradeDialogueHandlerV2* d = _tradeHandler.Get()) d->UpdatePreview(item);
    // A push still running is stopped, or two routines would write the scale in the same frame.
    // The new one gives the dialogue its touches back when it ends.
    StopRoutine(_push);
    _push = StartRoutine(Push(true));
    s_selected = Ref<UITradeSlot>(this);
    // Selecting an owned item equips it straight away.
    if (ItemInventory* holder = UITradeDialogueHandlerV2::ShopInventory(); holder && item && holder->IsItemOwned(item)) holder->ChangeItem(item);
}

void UITradeSlot::Deselect() {
    StopRoutine(_push);
    if (LevelManager* m = Manager()) m->RewardedOffer(CollectableType::None, -1);
    if (s_selected.Get() == this) s_selected = Ref<UITradeSlot>();
    _push = StartRoutine(Push(false));
}

void UITradeSlot::OnBuy() {
    if (!_isActive) return;
    // Selecting first announces the offer and shows the item before the payment starts; it does
    // nothing if the slot is already selected.
    OnSelect();
    if (UITradeDialogueHandlerV2* d = _tradeHandler.Get())
        d->BuyItem(Item.Get(), [self = Ref<UITradeSlot>(this)] {
            if (UITradeSlot* s = self.Get()) s->Complete();
        });
}

// Called only once the item is owned. Clearing _isActive keeps later price checks from making the
// buy button active again.
void UITradeSlot::Complete() {
    _isActive = false;
    if (Text* t = _priceLabel.Get())
        if (Node* parent = t->node().Parent()) parent->SetActive(false);
    if (Node* n = _inactiveBuy.Get()) n->SetActive(false);
    if (Node* n = _checkIcon.Get()) n->SetActive(true);
    if (Button* b = _buyButton.Get()) b->interactable = false;
    Deselect();
}

// Sets the pose for a fraction from 0 (at rest) to 1 (selected): with a selected scale of 1.2, a
// fraction of 0.5 gives 1.1. The size change moves the neighbours, so the dialogue is asked to lay
// out its grid again.
void UITradeSlot::SetPushed(float a) {
    a = Math::Clamp01(a);
    if (Image* bg = _image.Get())
        if (RectTransform* rt = bg->node().GetComponent<RectTransform>()) rt->SetLocalScale(Vector3(1) + (_selectedScale - Vector3(1)) * a);
    if (Image* s = _stroke.Get()) s->color = Colors::Lerp(_transparentWhite, Color(1, 1, 1, 1), a);
    if (UITradeDialogueHandlerV2* d = _tradeHandler.Get()) d->UpdateLayoutGroup();
}

// Moves the slot out or back over _switchTime in unscaled time, so it also runs while game time is
// stopped. The remaining time counts down, so k falls from 1 to 0 and is flipped for the way out.
// The dialogue takes no touches meanwhile.
Routine UITradeSlot::Push(bool out) {
    UITradeDialogueHandlerV2* d = _tradeHandler.Get();
    if (d && d->Content) d->Content->interactable = false;
    for (float r = _switchTime; r > 0; r -= Time::UnscaledDeltaTime()) {
        const float k = Math::SmoothStep01(r / _switchTime);
        SetPushed(out ? 1.0f - k : k);
        co_await NextFrame();
    }
    // The loop stops short of the exact end, so the final pose is set here; with a _switchTime of
    // 0 this is the whole move.
    SetPushed(out ? 1.0f : 0.0f);
    // Read again because the dialogue may have gone while the routine was waiting.
    if ((d = _tradeHandler.Get()) && d->Content) d->Content->interactable = true;
}

void UITradeSlot::OnDestroy() {
    if (s_selected.Get() == this) s_selected = Ref<UITradeSlot>();
    // A slot destroyed mid-push must not leave the dialogue unable to take touches.
    if (UITradeDialogueHandlerV2* d = _tradeHandler.Get(); d && d->Content) d->Content->interactable = true;
}

// --- the shop button ---------------------------------------------------------------------------

void UITradeButtonHandler::Start() {
    if (!_rect) _rect = Ref<RectTransform>(GetComponent<RectTransform>());
    RectTransform* rt = _rect.Get();
    if (!rt) return;
    // Read before the button is moved, since its laid-out place is the target. The hidden place
    // mirrors x: a target of (120, 40) hides at (-120, 40).
    _targetPosition = rt->anchoredPosition;
    _hiddenPosition = Vector2(-_targetPosition.x, _targetPosition.y);
    LevelManager* m = Manager();
    rt->anchoredPosition = m && m->IsShopVisited ? _targetPosition : _hiddenPosition;
}

void UITradeButtonHandler::OnTradeFinished() {
    LevelManager* m = Manager();
    if (!m || m->IsShopVisited) return;
    // Set before the slide starts, so a second finished trade does not start it again.
    m->IsShopVisited = true;
    StartRoutine(Slide());
}

// Takes one second of unscaled time, and the last line puts the button exactly on its target.
Routine UITradeButtonHandler::Slide() {
    for (float t = 0; t < 1.0f; t += Time::UnscaledDeltaTime()) {
        if (RectTransform* rt = _rect.Get()) rt->anchoredPosition = Math::Lerp(_hiddenPosition, _targetPosition, Math::SmoothStep01(t));
        co_await NextFrame();
    }
    if (RectTransform* rt = _rect.Get()) rt->anchoredPosition = _targetPosition;
}

}  // namespace gr
