/*
 * Fills a window with up to three pet offers and carries a purchase from a slot's button into the
 * player's pet inventory. Enabling the window chooses a pet for each slot, instantiates the slot
 * prefab and hands the slot both its pet and a link back to the window. A purchase travels along
 * that link: the window takes payment, grants the pet, raises events and calls back so the slot
 * can show itself as bought. All slots share one static selection, so growing one slot shrinks the
 * last. Disabling the window destroys the slots and clears that selection.
 */
#include "game/inventory/UIPetHandler.h"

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
#include "game/inventory/InventoryCollection.h"
#include "game/pets/PetInventory.h"

#include <algorithm>

namespace gr {

Ref<UIPetSlot> UIPetSlot::SelectedSlot;

namespace {
// Nothing is cached, so each call searches the world again. The result is null during shutdown or
// without a current world, and callers must allow for that.
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* w = World::Current();
    return w ? w->FindObjectOfType<LevelManager>(true) : nullptr;
}
// Cubic ease with a flat start and end: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 stays 0.5. The
// clamp keeps a late frame from overshooting.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

PetInventory* UIPetHandler::Holder() {
    LevelManager* m = Manager();
    return m ? m->PetInventory.Get() : nullptr;
}

InventoryUpgradedItem* UIPetHandler::ChoosePet(int kind, PetInventory* holder, const std::vector<InventoryUpgradedItem*>& shown, int level) {
    if (kind < 4 || kind > 6) return nullptr;
    // Kinds 4, 5 and 6 become rarity values 0, 1 and 2, so the range check above must change
    // together with this offset.
    const auto rarity = static_cast<ItemRarity>(kind - 4);
    LevelManager* m = Manager();
    InventoryCollection* cat = m && m->InventoryCollection.Get() ? m->InventoryCollection.Get() : InventoryCollection::Instance();
    if (!cat) return nullptr;
    InventoryUpgradedItem* best = nullptr;
    InventoryUpgradedItem* fallback = nullptr;
    for (const auto& ref : cat->AllPetsList) {
        InventoryUpgradedItem* pet = ref.Get();
        if (!pet || pet->RarityLevel != rarity || level < pet->RequiredLevel) continue;
        // Taken before the ownership test, so there is still an offer when each eligible pet is
        // owned or shown. At level 5, with pets needing levels 1 (owned), 4 and 3, the first is
        // the fallback and the one needing 3 is returned.
        if (!fallback) fallback = pet;
        // Without an inventory no pet counts as owned.
        const bool isNew = !(holder && holder->IsItemOwned(pet)) && std::find(shown.begin(), shown.end(), pet) == shown.end();
        // The strict comparison keeps the earlier pet in the list when two need the same level.
        if (isNew && (!best || pet->RequiredLevel < best->RequiredLevel)) best = pet;
    }
    return best ? best : fallback;
}

int UIPetHandler::SlotCount() const {
    int n = 0;
    for (const auto& s : _slots) n += s.Get() ? 1 : 0;
    return n;
}

void UIPetHandler::OnEnable() {
    LevelManager* m = Manager();
    const int level = m ? m->Level() : 1;
    // Carries the picks of earlier slots forward, so later slots prefer a pet that is not in the
    // row yet.
    std::vector<InventoryUpgradedItem*> shown;
    for (int s = 0; s < 3; ++s) {
        InventoryUpgradedItem* pet = nullptr;
        for (int kind : _slotsCurrencyOrder[s])
            if ((pet = ChoosePet(kind, Holder(), shown, level))) break;
        // The row ends at the first slot without a pet, so filled slots have no gaps: with no
        // eligible Rare pet, the Epic slot is not tried either.
        if (!pet) break;
        Template* t = _slotPrefab.Get();
        if (!t || !_grid.Get()) break;
        Node* n = GetWorld().Instantiate(*t, &_grid->node());
        auto* slot = n->GetComponent<UIPetSlot>();
        if (!slot) break;
        _slots[s] = Ref<UIPetSlot>(slot);
        slot->Setup(pet, this);
        shown.push_back(pet);
    }
}

void UIPetHandler::OnDisable() {
    // The same call Deselect makes, needed here because the window can close while a slot is still
    // selected.
    if (LevelManager* m = Manager()) m->RewardedOffer(CollectableType::None, -1);
    for (auto& s : _slots)
        if (UIPetSlot* slot = s.Get()) GetWorld().Destroy(&slot->node());
    _slots = {};
    UIPetSlot::ResetStatics();
}

void UIPetHandler::BuyPet(InventoryUpgradedItem* pet, std::function<void()> completion) {
    LevelManager* m = Manager();
    // Leaving here means the completion is never called, so the slot stays as it was.
    if (!m || !pet) return;
    m->PayCollectables(
        pet->Currency, pet->Cost,
        [self = Ref<UIPetHandler>(this), p = Ref<InventoryUpgradedItem>(pet), completion = std::move(completion)] {
            PetInventory* holder = Holder();
            InventoryUpgradedItem* item = p.Get();
            if (!holder || !item) return;
            holder->GainPet(item, 1, false);
            // Ownership is read back from the inventory, so the events and the completion follow
            // only a grant that took effect.
            if (!holder->IsItemOwned(item)) return;
            if (UIPetHandler* h = self.Get()) {
                if (DataAssetEvent* e = h->_petFirstSelected.Get()) e->Raise(item);
                if (DataAssetEvent* e = h->_petUnlocked.Get()) e->Raise(item);
            }
            // Outside the window check on purpose of order: the completion runs even when the
            // window no longer resolves.
            if (completion) completion();
        },
        "pet_buy");
}

void UIPetHandler::UpdatePreview(InventoryUpgradedItem* pet) {
    if (DataAssetEvent* e = _changePreviewPet.Get()) e->Raise(pet);
    if (Text* t = _petName.Get()) t->text = pet ? pet->Name : "";
}

void UIPetHandler::ResetSelection() { UIPetSlot::ResetSelection(); }

void UIPetSlot::Setup(InventoryUpgradedItem* pet, UIPetHandler* window) {
    // Without animation the scale and stroke return to rest at once, before the slot is filled.
    Deselect(false);
    _uiHandler = Ref<UIPetHandler>(window);
    // CheckCost turns this on again for a pet paid by advertisement, so it has to start from off.
    if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(false);
    Pet = Ref<InventoryUpgradedItem>(pet);
    if (!pet) return;
    const auto rarity = static_cast<std::size_t>(pet->RarityLevel);
    if (Image* img = _image.Get(); img && rarity < _rarityLevelSprites.size()) img->color = _rarityLevelSprites[rarity];
    if (Image* icon = _petIcon.Get()) icon->sprite = pet->Icon.Get();
    CheckOwnership();
    CheckCost();
    PetInventory* holder = UIPetHandler::Holder();
    LevelManager* m = Manager();
    // The lock needs both a current pet and a level below the requirement, so a player without a
    // current pet sees no lock.
    if (holder && holder->CurrentItem() && m && m->Level() < pet->RequiredLevel) {
        for (Image* img : node().GetComponentsInChildren<Image>(true)) {
            // Spares the lock object and its direct children, so the lock stays bright over the
            // dimmed slot. Elsewhere a channel of 0.8 becomes 0.36 and alpha is kept.
            if (_lockObj.Get() && (&img->node() == _lockObj.Get() || img->node().Parent() == _lockObj.Get())) continue;
            img->color = Color(img->color.r * 0.45f, img->color.g * 0.45f, img->color.b * 0.45f, img->color.a);
        }
        if (Text* t = _lockLabel.Get()) t->text = std::to_string(pet->RequiredLevel);
        if (Node* l = _lockObj.Get()) l->SetActive(true);
    }
}

void UIPetSlot::CheckOwnership() {
    PetInventory* holder = UIPetHandler::Holder();
    InventoryUpgradedItem* pet = Pet.Get();
    if (holder && pet && holder->IsItemOwned(pet)) {
        if (Button* b = _buyBtn.Get()) b->node().SetActive(false);
        // OnBuy returns at once when this is false.
        _isActive = false;
    }
}

void UIPetSlot::CheckCost() {
    InventoryUpgradedItem* pet = Pet.Get();
    if (!pet) return;
    // Currency None marks an offer paid by advertisement. It returns early, so neither the price
    // label nor the affordability test applies to it.
    if (pet->Currency == CollectableType::None) {
        if (Node* f = _freePrice.Get()) f->SetActive(false);
        if (Node* r = _rewardedPrice.Get()) r->SetActive(true);
        if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(true);
        return;
    }
    // A pet that costs stars or money says so: "free" is only for a price of 0.
    if (pet->Cost > 0) {
        if (Node* f = _freePrice.Get()) f->SetActive(false);
        if (Node* p = _paidPrice.Get()) p->SetActive(true);
        if (Text* t = _paidLabel.Get()) t->text = std::to_string(pet->Cost);
        const auto c = static_cast<std::size_t>(pet->Currency);
        if (Image* i = _paidCurrency.Get(); i && c < _currencySprites.size()) i->sprite = _currencySprites[c].Get();
    }
    // Greyed while the player cannot pay for it.
    LevelManager* m = Manager();
    if (Button* b = _buyBtn.Get()) b->interactable = !m || m->CheckCollectableCost(pet->Currency, pet->Cost);
}

void UIPetSlot::OnSelect() {
    if (SelectedSlot.Get() == this) return;
    // Must come before the new assignment, which would lose the only reference to the old slot.
    if (UIPetSlot* other = SelectedSlot.Get()) other->Deselect(true);
    StopRoutine(_push);
    _push = StartRoutine(Push(true));
    SelectedSlot = Ref<UIPetSlot>(this);
}

void UIPetSlot::Deselect(bool animate) {
    // A running push has to stop first, or two routines would set the scale in the same frames.
    StopRoutine(_push);
    if (LevelManager* m = Manager()) m->RewardedOffer(CollectableType::None, -1);
    if (animate) _push = StartRoutine(Push(false));
    else {
        node().SetLocalScale(Vector3(1));
        if (Image* s = _stroke.Get()) s->color = Color(1, 1, 1, 0);
    }
    if (SelectedSlot.Get() == this) SelectedSlot = {};
}

void UIPetSlot::ResetSelection() {
    if (UIPetSlot* s = SelectedSlot.Get()) s->Deselect(true);
    SelectedSlot = {};
}

void UIPetSlot::OnBuy() {
    if (!_isActive) return;
    OnSelect();
    UIPetHandler* h = _uiHandler.Get();
    if (!h) return;
    // Runs only after a confirmed grant; the slot may have been destroyed with its window by then,
    // so it is resolved first.
    h->BuyPet(Pet.Get(), [self = Ref<UIPetSlot>(this)] {
        UIPetSlot* s = self.Get();
        if (!s) return;
        s->_isActive = false;
        if (Node* c = s->_checkIcon.Get()) c->SetActive(true);
        for (Node* n : {s->_freePrice.Get(), s->_rewardedPrice.Get(), s->_paidPrice.Get()})
            if (n) n->SetActive(false);
        if (Button* b = s->_buyBtn.Get()) b->interactable = false;
        if (LevelManager* m = Manager()) m->AutoSave();
    });
}

void UIPetSlot::OnDisable() {
    if (SelectedSlot.Get() == this) SelectedSlot = {};
}

Routine UIPetSlot::Push(bool out) {
    UIPetHandler* h = _uiHandler.Get();
    if (h)
        if (CanvasGroup* g = h->Content.Get()) g->interactable = false;
    const float from = out ? 1.0f : _selectedScale, to = out ? _selectedScale : 1.0f;
    // Unscaled time keeps the animation moving while game time is paused. A switch time of 0 skips
    // the loop and its division, going straight to the end values.
    for (float t = 0; t < _switchTime; t += Time::UnscaledDeltaTime()) {
        const float k = Smooth(t / _switchTime);
        node().SetLocalScale(Vector3(from + (to - from) * k));
        if (Image* s = _stroke.Get()) s->color = Color(1, 1, 1, out ? k : 1 - k);
        co_await NextFrame();
    }
    // The last frame of the loop falls short of the target, so the exact end values are set here.
    node().SetLocalScale(Vector3(to));
    if (Image* s = _stroke.Get()) s->color = Color(1, 1, 1, out ? 1.0f : 0.0f);
    if ((h = _uiHandler.Get()))
        if (CanvasGroup* g = h->Content.Get()) g->interactable = true;
}

bool UIPetToggle::EnableWindow() {
    LevelManager* m = Manager();
    // Relies on the manager's flag and does not ask the inventory.
    if (!m || m->IsOwnsPet) return false;
    if (Node* b = _background.Get()) b->SetActive(true);
    if (Node* w = _window.Get()) w->SetActive(true);
    return true;
}

}  // namespace gr
