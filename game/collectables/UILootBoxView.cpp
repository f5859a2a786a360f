/*
 * Runs the reward window: the view picks a panel and opens, the panel shows its amount and pulses
 * its button, and the reward handler turns a watched advertisement into a payment. Show chooses
 * the panel before it activates the window, since the handler asks the view for the current panel
 * when it sets the icons. Callbacks hold a Ref and test it before use. Listeners added while the
 * window is open are removed at the latest in OnDisable.
 */
#include "game/collectables/UILootBoxView.h"

#include "engine/core/RunReport.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/ads/Rewarded.h"
#include "game/core/LevelManager.h"
#include "game/player/PlayerInput.h"
#include "game/player/UIJoyStick.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/ui/UIEasing.h"

#include <string>

namespace gr {

void UILootBoxView::Show(int panel) {
    for (auto& p : _collectablePanel)
        if (UILootBoxCollectable* c = p.Get()) c->node().SetActive(false);
    // An index past the end of the list leaves no current panel: the window still opens, but
    // ShowButton and PayToChest then do nothing.
    _currentCollectable = panel < static_cast<int>(_collectablePanel.size()) ? _collectablePanel[panel] : Ref<UILootBoxCollectable>();
    if (UILootBoxCollectable* c = _currentCollectable.Get()) c->node().SetActive(true);
    node().SetActive(true);
}

void UILootBoxView::OnEnable() {
    _uiEnabled = true;
    // The refuse button starts hidden at each opening; only RefuseTimer brings it back.
    if (CanvasGroup* refuse = _refuse.Get()) {
        refuse->alpha = 0;
        refuse->interactable = false;
        refuse->node().SetActive(false);
    }
    if (UIDialogueHandler* h = _handler.Get()) {
        const Ref<UILootBoxView> self(this);
        _interactableId = h->InteractableEnabled.Add([self] {
            UILootBoxView* v = self.Get();
            if (!v || !v->IsActiveAndEnabled()) return;
            // A repeated event restarts the wait, so two fades never run on the same button.
            if (v->_timerLoop) v->StopRoutine(v->_timerLoop);
            v->_timerLoop = v->StartRoutine(v->RefuseTimer());
        });
        // Called after the listener is added, so an event raised during Enable is not missed.
        h->Enable();
    }
    if (Camera* c = _camera.Get()) c->SetEnabled(true);
    if (PlayerInput* input = _playerInput.Get()) {
        input->SetEnabled(false);
        if (UIJoyStick* stick = input->JoyStick()) stick->SwithcOff();
    }
}

Routine UILootBoxView::RefuseTimer() {
    co_await RealSeconds(_delayTimerRefuse);
    CanvasGroup* refuse = _refuse.Get();
    if (!refuse) co_return;
    refuse->node().SetActive(true);
    // The button is visible during the fade but takes no input until the fade is complete.
    refuse->interactable = false;
    constexpr float kFade = 0.2f;
    for (float t = 0; t < kFade; t += Time::UnscaledDeltaTime()) {
        // The reference is read again each frame because the button may have gone away while the
        // routine was waiting.
        if ((refuse = _refuse.Get())) refuse->alpha = UIEasing::SmoothStep(0, 1, t / kFade);
        co_await NextFrame();
    }
    if ((refuse = _refuse.Get())) {
        refuse->alpha = 1;
        refuse->interactable = true;
    }
}

// Undoes what OnEnable set up: the flag, the listener, the camera and the player input. The
// background particles are switched off here as well.
void UILootBoxView::OnDisable() {
    _uiEnabled = false;
    if (UIDialogueHandler* h = _handler.Get()) h->InteractableEnabled.Remove(_interactableId);
    _interactableId = 0;
    for (auto& p : _particleBackground)
        if (Node* n = p.Get()) n->SetActive(false);
    if (Camera* c = _camera.Get()) c->SetEnabled(false);
    if (PlayerInput* input = _playerInput.Get()) input->SetEnabled(true);
}

// --- reward panel -----------------------------------------------------------------------------

void UILootBoxCollectable::OnEnable() {
    if (Text* label = _rewardAmountLabel.Get()) label->text = std::to_string(_rewardAmount);
    _buttonPulseLoop = StartRoutine(Pulse());
}

Routine UILootBoxCollectable::Pulse() {
    constexpr float kHalf = 0.4f;
    for (;;) {
        // One cycle lasts 0.8 seconds: 0.4 growing from 1 to 1.1 and 0.4 shrinking back. The loop
        // has no end of its own and relies on OnDisable to stop it.
        for (auto [from, to] : {std::pair{1.0f, 1.1f}, std::pair{1.1f, 1.0f}}) {
            for (float t = 0; t < kHalf; t += Time::UnscaledDeltaTime()) {
                if (Node* b = _button.Get()) b->SetLocalScale(Vector3(UIEasing::SmoothStep(from, to, t / kHalf)));
                co_await NextFrame();
            }
        }
    }
}

void UILootBoxCollectable::OnDisable() {
    if (_buttonPulseLoop) StopRoutine(_buttonPulseLoop);
    // Stopping can catch the button in mid-pulse, so its scale is put back to 1.
    if (Node* b = _button.Get()) b->SetLocalScale(Vector3(1));
}

// --- advertisement ----------------------------------------------------------------------------

void UILootBoxRewardHandler::ShowButton(bool ready) {
    UILootBoxView* view = _lootboxHandler.Get();
    UILootBoxCollectable* panel = view ? view->CurrentCollectable() : nullptr;
    if (!panel) return;
    // The two icons are set to opposite states, so the panel offers either the advertisement or
    // the loading sign.
    if (Node* n = panel->NormalIconBtn()) n->SetActive(ready);
    if (Node* n = panel->LoadingIcon()) n->SetActive(!ready);
}

void UILootBoxRewardHandler::OnEnable() {
    // The state at opening comes from a direct query, since an advertisement loaded earlier raises
    // no new event; later loads arrive through the subscription.
    ShowButton(Rewarded::IsReady());
    const Ref<UILootBoxRewardHandler> self(this);
    _loadedId = Services::Ads().RewardedEvents.Loaded.Subscribe([self](const std::string&, const AdInfo&) {
        if (UILootBoxRewardHandler* h = self.Get()) h->ShowButton(true);
    });
}

void UILootBoxRewardHandler::OnRewardShow() {
    if (!Rewarded::IsReady()) return;
    // One reward listener per opening: tapping again after a cancelled or failed ad must not
    // pay twice.
    if (_rewardId == 0) {
        const Ref<UILootBoxRewardHandler> self(this);
        _rewardId = Services::Ads().RewardedEvents.RewardReceived.Subscribe([self](const std::string&, const AdReward&, const AdInfo&) {
            if (UILootBoxRewardHandler* h = self.Get()) h->OnReward();
        });
    }
    Rewarded::ShowAd([] {}, "lootbox");
}

void UILootBoxRewardHandler::OnReward() {
    // The listener goes first, so a repeated reward event finds nobody to pay. The dialogue is
    // closed last, after PayToChest has read the current panel.
    StopListening();
    RunReport::Increment("lootboxes");
    AnaliticEventsHandler::VideoAdsWatch("rewarded", "lootbox", "watched");
    PayToChest();
    if (UIDialogueHandler* h = _handler.Get()) h->Diasable();
}

void UILootBoxRewardHandler::PayToChest() {
    UILootBoxView* view = _lootboxHandler.Get();
    UILootBoxCollectable* panel = view ? view->CurrentCollectable() : nullptr;
    // Without a current panel, or during shutdown, nothing is paid.
    if (!panel || LevelManager::IsShuttingDown()) return;
    if (LevelManager* lm = GetWorld().FindObjectOfType<LevelManager>()) lm->DelayCollectItem(panel->GetCollectableType(), panel->RewardAmount(), 1);
}

void UILootBoxRewardHandler::StopListening() {
    if (_rewardId == 0) return;
    // The service is asked for only if it exists, so closing the window during teardown does not
    // depend on it. The id is cleared either way, which lets the next opening subscribe again.
    if (AdMediation* ads = Services::AdsIfCreated()) ads->RewardedEvents.RewardReceived.Unsubscribe(_rewardId);
    _rewardId = 0;
}

void UILootBoxRewardHandler::OnDisable() {
    StopListening();
    if (_loadedId != 0)
        if (AdMediation* ads = Services::AdsIfCreated()) ads->RewardedEvents.Loaded.Unsubscribe(_loadedId);
    _loadedId = 0;
}

}  // namespace gr
