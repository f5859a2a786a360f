#include "game/ads/AdClosedRelay.h"

#include "engine/services/AdMediation.h"
#include "engine/services/Services.h"
#include "game/core/GameEvent.h"

namespace gr {

// The service is made by the ad controller at its start, so it is looked for until it exists.
void AdClosedRelay::Update() {
    AdMediation* ads = Services::AdsIfCreated();
    if (ads == _ads) return;
    StopListening();
    if (ads) Listen(*ads);
}

void AdClosedRelay::Listen(AdMediation& ads) {
    _ads = &ads;
    auto raise = [self = Ref<AdClosedRelay>(this)](const std::string&, const AdInfo&) {
        if (AdClosedRelay* r = self.Get())
            if (VoidEvent* e = r->_onAdClosed.Get()) e->Raise();
    };
    _interstitialHidden = ads.InterstitialEvents.Hidden.Subscribe(raise);
    _rewardedHidden = ads.RewardedEvents.Hidden.Subscribe(raise);
}

void AdClosedRelay::StopListening() {
    // A service replaced meanwhile took its subscriptions with it.
    if (_ads && Services::AdsIfCreated() == _ads) {
        _ads->InterstitialEvents.Hidden.Unsubscribe(_interstitialHidden);
        _ads->RewardedEvents.Hidden.Unsubscribe(_rewardedHidden);
    }
    _ads = nullptr;
}

void AdClosedRelay::OnDisable() { StopListening(); }

}  // namespace gr
