/*
 * Runs the booster panels, the pet-energy badge, the money offers and the rate-us dialogue. The
 * paid ones pass Rewarded::ShowAd a reward callback; for boosters it takes the mount and starts a
 * countdown routine, whose end releases the mount. Rewarded::UpdatingState tells the booster panel
 * and the booster dialogue to look again whether an ad is ready. Slides and countdowns are kept by
 * handle, so that a new one stops the one before it. Level state is read from the LevelManager,
 * which is looked up at each use.
 */
#include "game/ads/UIBoosterHandler.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/ads/Rewarded.h"
#include "game/ads/UIAdCheck.h"
#include "game/collectables/UILootBoxView.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryItem.h"
#include "game/pets/PetInventory.h"
#include "game/ui/UIEasing.h"

#include <cctype>
#include <cmath>

namespace gr {
namespace {

// Null during shutdown or without a world, so callers test the result.
LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* world = World::Current();
    return world ? world->FindObjectOfType<LevelManager>() : nullptr;
}

void Show(const Ref<Button>& b, bool shown) {
    if (Button* button = b.Get()) button->node().SetActive(shown);
}

// A booster panel's two buttons: [0] while the booster runs, [1] to switch it on otherwise.
void ShowRunning(const std::array<Ref<Button>, 2>& buttons, bool running) {
    Show(buttons[1], !running);
    Show(buttons[0], running);
}

// Without a level manager the timers count as running.
bool TimersFrozen() {
    const LevelManager* lm = Manager();
    return lm && lm->IsTimersFrozen;
}

}  // namespace

// --- side panels ------------------------------------------------------------------------------

void UISidePanel::MoveAside() {
    // Moves by an offset, not to a fixed place, so a second call would push the panel further out;
    // the slides use fixed targets instead.
    if (RectTransform* rt = _rect.Get()) rt->anchoredPosition += Vector2(kHiddenOffset, 0);
}

// The callback runs before this method returns and is not kept. A slide still under way is
// stopped, or two routines would write the position in the same frame; the new one starts from
// wherever the panel is.
void UISidePanel::SlideIn(std::function<void()> atStart) {
    if (atStart) atStart();
    if (_slide) StopRoutine(_slide);
    _slide = StartRoutine(Slide(_zeroPosition, false));
}

void UISidePanel::SlideOut(std::function<void()> atStart) {
    if (atStart) atStart();
    if (_slide) StopRoutine(_slide);
    _slide = StartRoutine(Slide(Vector2(kHiddenOffset, _zeroPosition.y), true));
}

// While it runs _isBusy is set, and _isHidden changes only on arrival, so callers test both to
// find a panel at rest. Unscaled time keeps it moving when the game is stopped for an ad. The rect
// is fetched again after each frame because it may have gone meanwhile.
Routine UISidePanel::Slide(Vector2 to, bool hidden) {
    _isBusy = true;
    RectTransform* rt = _rect.Get();
    const Vector2 from = rt ? rt->anchoredPosition : to;
    for (float left = _duration; left > 0; left -= Time::UnscaledDeltaTime()) {
        // The ends are passed in reverse because the remaining time counts down: with a duration
        // of 0.4, 0.4 left gives 1 and the starting place, and 0.2 left gives 0.5, halfway.
        if ((rt = _rect.Get())) rt->anchoredPosition = UIEasing::SmoothStep(to, from, left / _duration);
        co_await NextFrame();
    }
    // The loop ends before it draws the last step, so the exact target is set here; a duration of
    // zero jumps straight to it.
    if ((rt = _rect.Get())) rt->anchoredPosition = to;
    _isHidden = hidden;
    _isBusy = false;
}

// --- booster panel ----------------------------------------------------------------------------

void UIBoosterHandler::Start() {
    if (!_rect) _rect = Ref<RectTransform>(GetComponent<RectTransform>());
    MoveAside();
    ShowRunning(_buttons, false);
}

void UIBoosterHandler::OnEnable() {
    const Ref<UIBoosterHandler> self(this);
    // UpdatingState is shared by the whole game and outlives the panel, so OnDisable has to remove
    // this entry or each enabling would add another.
    _updateId = Rewarded::UpdatingState.Add([self] {
        if (UIBoosterHandler* h = self.Get()) h->OnAdsUpdate();
    });
}

void UIBoosterHandler::OnDisable() {
    Rewarded::UpdatingState.Remove(_updateId);
    _updateId = 0;
    // The countdown goes with the panel: its ride ends here, or the mount would stay held.
    if (IsRunning()) Stop();
}

void UIBoosterHandler::OnAdsUpdate() {
    const LevelManager* lm = Manager();
    // The panel offers itself only after the first booster has been used, which OnFieldCompleted
    // sees to, and only from rest in its hidden place.
    if (lm && !lm->IsFirstBooster && _isHidden && !_isBusy && Rewarded::IsReady()) SlideIn();
}

void UIBoosterHandler::OnBoosterActivate() {
    const Ref<UIBoosterHandler> self(this);
    Rewarded::ShowAd(
        [self] {
            // The panel may be gone by the time the ad pays; then no booster starts.
            if (UIBoosterHandler* h = self.Get()) h->Activate();
        },
        "booster");
}

void UIBoosterHandler::Activate() {
    RunReport::Increment("boosters");
    ShowRunning(_buttons, true);
    _mount.Take(_boosterEvent);
    // One countdown: a second activation starts the booster's time afresh.
    if (_countdown) StopRoutine(_countdown);
    // Stopping the old routine does not run its closing Stop, so the buttons and the mount stay in
    // their running state across a restart.
    _countdown = StartRoutine(Countdown());
}

// Counts scaled time, so a booster earned while the ad still holds the time scale at 0 does not
// lose time until the ad closes.
Routine UIBoosterHandler::Countdown() {
    _time = _boostTime;
    while (_time > 0) {
        // Rounded down: 9.6 seconds left shows 9, and the last second shows 0. The free and the
        // car booster add one, so theirs ends on 1.
        if (Text* t = _text.Get()) t->text = std::to_string(static_cast<int>(_time));
        // Dialogues and the loot-box window do not eat booster time.
        if (!TimersFrozen() && !UILootBoxView::UIEnabled()) _time -= Time::DeltaTime();
        co_await NextFrame();
    }
    Stop();
    // With another ad ready the panel stays to offer the next booster; otherwise it leaves, and
    // OnAdsUpdate brings it back once an ad has loaded.
    if (!Rewarded::IsReady()) SlideOut();
}

void UIBoosterHandler::Stop() {
    _time = 0;
    _mount.Release();
    ShowRunning(_buttons, false);
}

void UIBoosterHandler::OnBoosterRefuse() {
    // Unlike OnAdsUpdate, this asks neither about the first booster nor about a ready ad.
    if (_isHidden && !_isBusy) SlideIn();
}

void UIBoosterHandler::OnFieldCompleted(int) {
    LevelManager* lm = Manager();
    // The argument is not used; the field index comes from the level manager. The first booster
    // waits for an index of 2 or more and for a ready ad, and a field completed too early leaves
    // the flag set for the next one.
    if (!lm || !IsActiveAndEnabled() || !Rewarded::IsReady() || !lm->IsFirstBooster || lm->CurrentFieldIndex <= 1) return;
    // Cleared before the click, so this happens once and an OnAdsUpdate set off by the click
    // already sees the first booster as used.
    lm->IsFirstBooster = false;
    // Goes through the button, so whatever is attached to a tap on it runs here too.
    if (Button* activate = _buttons[1].Get()) activate->onClick.Invoke();
}

// --- free booster -----------------------------------------------------------------------------

void UIBoosterFree::Start() { ShowRunning(_buttons, false); }

// No ad is involved: the ride starts at once, and a second call restarts the time.
void UIBoosterFree::OnBoosterActivate() {
    _mount.Take(_boosterEvent);
    if (_countdown) StopRoutine(_countdown);
    _countdown = StartRoutine(Countdown());
    ShowRunning(_buttons, true);
}

// The remaining time is local to the routine, so a restart begins from the full _boostTime.
// Dialogues do not pause this countdown unless they change the time scale.
Routine UIBoosterFree::Countdown() {
    for (float time = _boostTime; time > 0; time -= Time::DeltaTime()) {
        if (Text* t = _text.Get()) t->text = std::to_string(static_cast<int>(time) + 1);
        co_await NextFrame();
    }
    Stop();
}

void UIBoosterFree::Stop() {
    _mount.Release();
    ShowRunning(_buttons, false);
}

void UIBoosterFree::OnDisable() {
    // The countdown goes with the panel, and so does its ride.
    if (_mount.IsHeld()) Stop();
}

// --- car booster ------------------------------------------------------------------------------

bool UIBoosterCarHandler::isCarEnabled = false;

void UIBoosterCarHandler::Start() {
    if (!_rect) _rect = Ref<RectTransform>(GetComponent<RectTransform>());
    MoveAside();
}

void UIBoosterCarHandler::OnBoosterActivate() {
    // The flag is class-wide, so a car running from one panel also blocks the requests of the
    // others. It is set when the ride starts, not when the ad is requested.
    if (isCarEnabled) return;
    const Ref<UIBoosterCarHandler> self(this);
    Rewarded::ShowAd(
        [self] {
            if (UIBoosterCarHandler* h = self.Get()) h->OnReward();
        },
        "boostercar");
}

void UIBoosterCarHandler::OnReward() {
    AnaliticEventsHandler::VideoAdsWatch("rewarded", "boostercar", "watched");
    RunReport::Increment("car_boosters");
    if (lastRoutine) StopRoutine(lastRoutine);
    lastRoutine = StartRoutine(Countdown());
}

// This panel comes in for the ride and leaves with it, while the booster panel also stands there
// as an offer.
Routine UIBoosterCarHandler::Countdown() {
    isCarEnabled = true;
    _mount.Take(_boosterEvent);
    SlideIn();
    for (_time = _boostTime; _time > 0;) {
        if (Text* t = _text.Get()) t->text = std::to_string(static_cast<int>(_time) + 1);
        // Unscaled, so the time scale does not slow this countdown; only frozen timers and the
        // loot-box window hold it.
        if (!TimersFrozen() && !UILootBoxView::UIEnabled()) _time -= Time::UnscaledDeltaTime();
        co_await NextFrame();
    }
    Finish();
    SlideOut();
}

void UIBoosterCarHandler::Finish() {
    // Called at the end of the countdown and again from OnDisable. Without the check, a panel with
    // no ride of its own would clear the class-wide flag while another panel's car runs.
    if (!IsRunning()) return;
    _time = 0;
    isCarEnabled = false;
    _mount.Release();
}

void UIBoosterCarHandler::OnDisable() {
    // A panel that goes while the car runs leaves the player walking again, and the next car
    // may be offered.
    Finish();
}

// --- pet-energy badge -------------------------------------------------------------------------

int UITimerHandler::SecondsLeft(float energy, float rate) {
    // Nothing drains the energy (or the rate makes no sense): no countdown to show.
    if (!(rate > 0) || !std::isfinite(energy)) return 0;
    // Energy 50 at a rate of 2 gives 25 seconds; energy 5 gives 2.5, shown as 2.
    const float s = energy / rate;
    // Converting a float too large for an int is undefined, so it is capped first. The constant
    // becomes 2147483648 as a float, and any float below that fits.
    return s >= 2147483647.0f ? 2147483647 : static_cast<int>(s);
}

void UITimerHandler::Start() {
    if (!_rect) _rect = Ref<RectTransform>(GetComponent<RectTransform>());
    MoveAside();
}

void UITimerHandler::Raise(bool value) {
    if (BoolEvent* e = _activateUpgradeAction.Get()) e->Raise(value);
}

void UITimerHandler::ShowTimer() {
    // Ignored during a slide, so the events and the restart below do not happen then either.
    if (_isBusy) return;
    OnTimerShowed.Invoke();
    // One countdown at a time: showing again starts it afresh.
    if (_countdown) StopRoutine(_countdown);
    _countdown = StartRoutine(EnergyCountdown());
    // Capturing this is enough, since SlideIn runs the callback before it returns.
    SlideIn([this] { Raise(true); });
}

// Brings the badge back without touching the countdown, which HideTimer leaves running.
void UITimerHandler::UnhideTimer() {
    if (_isBusy || !_isHidden) return;
    OnTimerUnhided.Invoke();
    SlideIn([this] { Raise(true); });
}

void UITimerHandler::HideTimer(bool value) {
    // A false value is ignored; it does not show the badge.
    if (value && !_isBusy && !_isHidden) SlideOut([this] { Raise(false); });
}

void UITimerHandler::UpdateImage() {
    const LevelManager* lm = Manager();
    const PetInventory* pets = lm ? lm->PetInventory.Get() : nullptr;
    // The cast gives null for an item of another kind as well as for no item, and the icon then
    // stays as it was.
    const auto* item = pets ? dynamic_cast<const InventoryUpgradedItem*>(pets->CurrentItem()) : nullptr;
    if (Image* icon = _icon.Get(); icon && item && item->BoosterIcon) icon->sprite = item->BoosterIcon;
}

// Dropping the handle means that the next ShowTimer has no old routine to stop.
void UITimerHandler::OnDisable() { _countdown = RoutineHandle(); }

Routine UITimerHandler::EnergyCountdown() {
    UpdateImage();
    for (;;) {
        const LevelManager* lm = Manager();
        // Worked out anew each frame from the energy and the rate, so a change in either shows at
        // once. Without a level manager the result is 0, which ends the countdown.
        const int left = lm ? SecondsLeft(lm->CurrentPetEnergy(), lm->EnergyConsumptionRate()) : 0;
        if (Text* t = _text.Get()) t->text = std::to_string(left);
        if (left <= 0) {
            // Only announces the end; this routine does not slide the badge out.
            OnTimerHided.Invoke();
            co_return;
        }
        co_await NextFrame();
    }
}

// --- booster dialogue -------------------------------------------------------------------------

void UIBoosterDialogueHandler::OnEnable() {
    for (auto& n : _firstTimeInactive)
        if (Node* node = n.Get()) node->SetActive(true);
    if (Text* t = _text.Get()) t->alignment = TextAnchor::MiddleRight;
    // Called once by hand because UpdatingState tells only of later changes; an ad that was ready
    // before the dialogue opened would go unnoticed.
    OnAdLoad();
    const Ref<UIBoosterDialogueHandler> self(this);
    _updateId = Rewarded::UpdatingState.Add([self] {
        if (UIBoosterDialogueHandler* h = self.Get()) h->OnAdLoad();
    });
    if (UIDialogueHandler* d = _dialogueHandler.Get()) d->Enable();
}

void UIBoosterDialogueHandler::OnDisable() {
    Rewarded::UpdatingState.Remove(_updateId);
    _updateId = 0;
}

void UIBoosterDialogueHandler::OnAdLoad() {
    const bool ready = Rewarded::IsReady();
    // The two buttons are switched as opposites, so the dialogue shows one or the other.
    if (Node* n = _loadedAdBtn.Get()) n->SetActive(ready);
    if (Node* n = _notLoadedAdBtn.Get()) n->SetActive(!ready);
}

// --- money offer ------------------------------------------------------------------------------

void UIRewardedOfferHandler::Start() {
    _rect = Ref<RectTransform>(GetComponent<RectTransform>());
    if (!_group) _group = Ref<CanvasGroup>(GetComponent<CanvasGroup>());
    if (CanvasGroup* g = _group.Get()) g->interactable = false;
    if (RectTransform* rt = _rect.Get()) {
        // The place set in the scene is remembered as the shown one before the panel is moved
        // away. From (300, 40) it hides at (-300, 40).
        const Vector2 p = rt->anchoredPosition;
        _rectPosition = Vector3(p.x, p.y, 0);
        // The mirror image across the vertical centre line.
        _rectHiddenPosition = Vector3(-p.x, p.y, 0);
        rt->anchoredPosition = Vector2(_rectHiddenPosition);
    }
    if (Node* m = _mask.Get()) m->SetActive(false);
}

// The panel is left where it stopped, and the next Move carries on from there.
void UIRewardedOfferHandler::StopSlides() {
    if (_sequence) StopRoutine(_sequence);
}

void UIRewardedOfferHandler::OnReceiveOffer(int value) {
    StopSlides();
    // An amount of zero or less withdraws the current offer.
    if (value <= 0) {
        _sequence = StartRoutine(SlideOut({}));
        return;
    }
    // With a minimum of 50, an offer of 20 becomes 50 and one of 80 stays 80.
    _offerAmount = std::max(_minOfferAmount, value);
    auto showNew = [this] {
        if (Text* t = _amount.Get()) t->text = std::to_string(_offerAmount);
        if (UIAdCheck* a = _adCheck.Get()) {
            // While it waits for an ad the offer still tells how much it is.
            a->SetIsProcessRewarded(true);
            a->SetLoadingText(std::to_string(_offerAmount));
        }
        _sequence = StartRoutine(SlideIn());
    };
    // A visible offer leaves before the new amount is written, so the figure does not change in
    // view. _isHidden stays true until a slide in has finished, so an offer that comes during one
    // is updated in place.
    if (_isHidden) showNew();
    else _sequence = StartRoutine(SlideOut(showNew));
}

// Leaves _isHidden to its callers, so a move stopped halfway keeps the last state that was
// reached.
Routine UIRewardedOfferHandler::Move(Vector3 to) {
    RectTransform* rt = _rect.Get();
    const Vector2 from = rt ? rt->anchoredPosition : Vector2(to);
    for (float left = _duration; left > 0; left -= Time::UnscaledDeltaTime()) {
        if ((rt = _rect.Get())) rt->anchoredPosition = UIEasing::SmoothStep(Vector2(to), from, left / _duration);
        co_await NextFrame();
    }
    if ((rt = _rect.Get())) rt->anchoredPosition = Vector2(to);
}

Routine UIRewardedOfferHandler::SlideOut(std::function<void()> then) {
    // Switched off before the move, so an offer on its way out cannot be confirmed.
    if (CanvasGroup* g = _group.Get()) g->interactable = false;
    if (Node* m = _mask.Get()) m->SetActive(false);
    co_await Move(_rectHiddenPosition);
    // Set before the follow-up runs, because that starts the slide in and stores its handle in
    // _sequence.
    _isHidden = true;
    if (then) then();
}

Routine UIRewardedOfferHandler::SlideIn() {
    co_await Move(_rectPosition);
    if (CanvasGroup* g = _group.Get()) g->interactable = true;
    if (Node* m = _mask.Get()) m->SetActive(true);
    _isHidden = false;
}

void UIRewardedOfferHandler::OnConfirm() {
    // Blocks a second tap, which would request another ad and replace the callbacks of this one.
    if (CanvasGroup* g = _group.Get()) g->interactable = false;
    // The amount is the one the player confirmed, whatever offer comes while the ad plays.
    const int amount = _offerAmount;
    const Ref<UIRewardedOfferHandler> self(this);
    Rewarded::ShowAd(
        [self, amount] {
            UIRewardedOfferHandler* h = self.Get();
            if (!h) return;
            h->StopSlides();
            h->_sequence = h->StartRoutine(h->SlideOut({}));
            RunReport::Increment("offers");
            RunReport::Increment("offer_money", amount);
            if (IntEvent* e = h->_moneyReceiving.Get()) e->Raise(amount);
        },
        "offer");
}

// --- extra money ------------------------------------------------------------------------------

void UIGetExtraMoneyHandler::OnNotEmoughMoney(std::function<void()> onValidate) { _onValidate = std::move(onValidate); }

// Holds one half of a request; the overload above holds the other, the action to continue with.
// Neither clears the other, so they may be called in either order.
void UIGetExtraMoneyHandler::OnNotEmoughMoney(int amount) {
    _amount = amount;
    if (UIAdCheck* a = _adCheck.Get()) a->SetIsProcessRewarded(true);
    if (Text* t = _amountLabel.Get()) t->text = "+" + std::to_string(amount);
}

void UIGetExtraMoneyHandler::OnGetDiscount() {
    // What the player confirmed is what the reward pays and continues, even if the dialogue is
    // given a new purchase while the ad plays; the purchase then runs once and is forgotten.
    const int amount = _amount;
    auto onValidate = std::move(_onValidate);
    // A moved-from function is not certain to be empty, so it is cleared by hand.
    _onValidate = nullptr;
    // The event is captured itself, not reached through this handler, so the reward still pays if
    // the dialogue closed below has gone.
    const Ref<IntEvent> receiving = _moneyReceiving;
    Rewarded::ShowAd(
        [amount, onValidate = std::move(onValidate), receiving]() mutable {
            RunReport::Increment("offers");
            if (amount > 0) RunReport::Increment("offer_money", amount);
            if (amount > 0)
                if (IntEvent* e = receiving.Get()) e->Raise(amount);
            // Runs after the money event, so the purchase it continues comes after the payment.
            if (onValidate) {
                auto call = std::move(onValidate);
                onValidate = nullptr;
                call();
            }
        },
        "extra_money");
    if (Button* close = _closeButton.Get()) close->onClick.Invoke();
}

// --- rate us ----------------------------------------------------------------------------------

std::string UIRateUsDialogueHandler::StorePage() {
    // The identifier becomes part of an address: letters, digits, '_' and '.', from a letter.
    const std::string& id = Application::Identifier();
    // The cast matters: the character tests are undefined for negative values, which a plain char
    // can hold. For example "ab.c_1" passes, while "1ab" and "a-b" give an empty page.
    bool ok = !id.empty() && id.size() <= 150 && std::isalpha(static_cast<unsigned char>(id[0]));
    for (char c : id) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.');
    return ok ? "market://details?id=" + id : std::string();
}

void UIRateUsDialogueHandler::OnEnable() {
    _rate = 0;
    for (auto& s : _stars)
        if (Image* star = s.Get()) star->color = Color(1, 1, 1, 0);
    // Hidden until a star is chosen, so the player cannot confirm while the rating is still 0.
    if (Node* b = _button.Get()) b->SetActive(false);
    if (UIDialogueHandler* d = _dialogueHandler.Get()) d->Enable();
}

void UIRateUsDialogueHandler::OnStarClick(int stars) {
    _rate = stars;
    // With five stars and a rating of 3, indices 0 to 2 turn opaque and 3 and 4 transparent, so a
    // lower second choice also clears stars.
    for (int i = 0; i < static_cast<int>(_stars.size()); ++i)
        if (Image* star = _stars[i].Get()) star->color = i < stars ? Color(1, 1, 1, 1) : Color(1, 1, 1, 0);
    if (Node* b = _button.Get()) b->SetActive(true);
}

void UIRateUsDialogueHandler::OnRate() {
    if (LevelManager* lm = Manager()) {
        // Saved before the browser opens, so the answer is kept even if the player does not come
        // back from the store page.
        lm->IsAlreadyRate = true;
        lm->AutoSave();
    }
    // Five stars lead to the store page; a lower rating goes only to the event below.
    if (_rate == 5) {
        const std::string page = StorePage();
        if (page.empty()) Log::Warning("store page: the application identifier is not a store identifier");
        else if (auto r = Services::Browser().OpenUrl(page); !r) Log::Warning("store page: {}", r.Message());
    }
    if (IntEvent* e = _rateEvent.Get()) e->Raise(_rate);
    if (UIDialogueHandler* d = _dialogueHandler.Get()) d->Diasable();
}

void UIRateUsDialogueHandler::OnRefuse() {
    Log::Info("Refuse");
    // A refusal is reported as 0. IsAlreadyRate is left as it was, so a refusal is not recorded as
    // a rating.
    if (IntEvent* e = _rateEvent.Get()) e->Raise(0);
    if (UIDialogueHandler* d = _dialogueHandler.Get()) d->Diasable();
}

}  // namespace gr
