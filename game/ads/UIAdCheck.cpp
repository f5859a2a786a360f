/*
 * Switches a pay button between a loading look and its usable look. SetIsProcessRewarded(true)
 * puts up the loading look, ends it at once if a rewarded ad is ready, and listens for later
 * loads; passing false or disabling the component ends the listening. The two small classes at the
 * end report ad availability and serve the consent window.
 */
#include "game/ads/UIAdCheck.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/Rewarded.h"
#include "game/ui/UIDialogueHandler.h"

namespace gr {

void UIAdCheck::Awake() {
    if (Node* n = _loadingBtn.Get()) _loadingButton = Ref<UIButtonLoadingAds>(n->GetComponent<UIButtonLoadingAds>());
}

UIButtonLoadingAds* UIAdCheck::LoadingButton() const {
    if (UIButtonLoadingAds* b = _loadingButton.Get()) return b;
    Node* n = _loadingBtn.Get();
    return n ? n->GetComponent<UIButtonLoadingAds>() : nullptr;
}

void UIAdCheck::SetGroups(bool visible) {
    for (auto& g : _toggleCanvases)
        if (CanvasGroup* group = g.Get()) {
            group->alpha = visible ? 1.0f : 0.0f;
            group->blocksRaycasts = visible;
            group->interactable = visible;
        }
}

void UIAdCheck::SetIsProcessRewarded(bool value) {
    _isProcessRewardedLogic = value;
    if (!value) {
        if (Node* n = _loadingBtn.Get()) n->SetActive(false);
        SetGroups(true);
        StopListening();
        return;
    }
    if (Node* n = _loadingBtn.Get()) n->SetActive(true);
    SetGroups(false);
    if (Rewarded::IsReady()) EndLoading();
    // An identifier of 0 means not subscribed, so repeated calls with true keep a single
    // subscription.
    if (_loadedId == 0) {
        const Ref<UIAdCheck> self(this);
        _loadedId = Services::Ads().RewardedEvents.Loaded.Subscribe([self](const std::string&, const AdInfo&) {
            if (UIAdCheck* c = self.Get()) c->EndLoading();
        });
    }
}

// Changes the look only: IsProcessRewarded stays true and the subscription stays until
// StopListening.
void UIAdCheck::EndLoading() {
    if (Node* n = _loadingBtn.Get()) n->SetActive(false);
    SetGroups(true);
}

void UIAdCheck::StopListening() {
    if (_loadedId == 0) return;
    // The service is not created just to unsubscribe from it; the identifier is cleared either
    // way, so a later call can subscribe afresh.
    if (AdMediation* ads = Services::AdsIfCreated()) ads->RewardedEvents.Loaded.Unsubscribe(_loadedId);
    _loadedId = 0;
}

void UIAdCheck::SetLoadingText(const std::string& text) {
    Text* label = _loadingLbl.Get();
    if (label && !label->text.empty()) label->text = text;
}

void UIAdCheck::OnDisable() { StopListening(); }

void UIButtonLoadingAds::Click() { Rewarded::SendRewardedIsAvailable(_sourcePlacement); }

void UIGDPRHandler::OnEnable() {
    if (UIDialogueHandler* d = GetComponent<UIDialogueHandler>()) d->Enable();
}

void UIGDPRHandler::GoToPolicy() {
    if (auto r = Services::Browser().OpenUrl(Services::Settings().privacyPolicyUrl); !r) Log::Warning("privacy policy: {}", r.Message());
}

}  // namespace gr
