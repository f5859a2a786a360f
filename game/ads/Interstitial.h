#pragma once
// Interstitial: the ad controller. Before its first frame tick it starts the ad service; once
// the service is initialised, consent is settled (given earlier, not applicable, or asked for
// with the consent window), and then both ad units start: the interstitial unit here, the
// rewarded one on the Rewarded component of the same node.
//
// From the second completed field on, an interstitial is due whenever the level manager's
// AdTimer (play time since the last ad) reaches the cool-down; a due ad that is not loaded yet
// shows as soon as it loads. No interstitial shows while a rewarded ad is requested or up: a
// rewarded ad clears a pending interstitial, and its display restarts the AdTimer.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/services/AdMediation.h"

#include <functional>
#include <string>
#include <vector>

namespace gr {

class Rewarded;

class Interstitial : public Component {
public:
    Ref<Node> _gdprWindow;

    // The interstitial unit identifier, from the settings.
    static const std::string& adUnitId();
    static bool IsReady();
    static void SendVideoIsAvailable();

    // Answers the field-completed channel: from the second field on, starts the schedule.
    void OnLevelCompleted(int level);
    // The consent window's confirm button.
    void OnConfirmGDPR();
    void InitializeInterstitialAds();
    void ShowDebuger();

    bool IsScheduleRunning() const { return _interstitialFlag; }
    bool IsShowPending() const { return _showOnLoaded; }
    bool IsUnitsInitialized() const { return _unitsInitialized; }
    int RetryAttempt() const { return retryAttempt; }

    void Start() override;
    void OnDestroy() override;

    static void ResetForTesting();

private:
    void OnInitialized(const SdkConfiguration& config);
    void OnLoaded();
    void OnLoadFailed();
    void OnDisplayed();
    void OnDisplayFailed();
    void OnClicked();
    void OnHidden();
    void OnRewardedDisplayed();
    void ShowInterstitial();
    void Load();
    Routine RetryLoad(float seconds);
    Routine Schedule();
    template <class... A>
    int Subscribe(ServiceSignal<A...>& signal, void (Interstitial::*f)());

    static inline std::function<void()> _onInterDisplayed;
    static inline std::function<void()> _onInterDisplayFailed;
    static inline std::function<void()> _onInterClicked;
    static inline std::function<void()> _onInterHidden;

    bool _isClicked = false;
    int retryAttempt = 0;
    bool _showOnLoaded = false;
    bool _interstitialFlag = false;
    bool _unitsInitialized = false;
    AdMediation* _ads = nullptr;
    std::vector<std::function<void()>> _unsubscribe;
};

}  // namespace gr
