#pragma once
// AdClosedRelay: raises a plain channel whenever a full-screen ad closes (interstitial or
// rewarded), so that the game can answer it (a sound as the play screen comes back). It hears
// the ad service once the ad controller has started it, and lets go of it when it goes.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class AdMediation;
class VoidEvent;

class AdClosedRelay : public Component {
public:
    Ref<VoidEvent> _onAdClosed;

    void Update() override;
    void OnDisable() override;

private:
    void Listen(AdMediation& ads);
    void StopListening();

    AdMediation* _ads = nullptr;
    int _interstitialHidden = 0;
    int _rewardedHidden = 0;
};

}  // namespace gr
