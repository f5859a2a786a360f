#pragma once
// Rewarded: owns the rewarded ad unit. Its class-wide operations are the one way the rest of the
// game shows a rewarded advertisement: ShowAd arms the one-shot callbacks of the next show (each
// show replaces them), and the reward action runs once, at the reward notification, before the
// ad is closed: a player who closes early gets nothing.
//
// The component lives on the ad controller's node next to Interstitial, which starts it once
// consent is settled (InitializeRewardedAds). Loads retry after failures with a back-off of
// 2, 4, 8, 16, 32 and then 64 seconds; a successful load resets it.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/services/AdMediation.h"
#include "game/ui/UIDialogueHandler.h"

#include <functional>
#include <string>
#include <vector>

namespace gr {

// Unit identifiers appear in logs and debug views only with their last four digits.
std::string MaskAdUnitId(const std::string& id);

// The purchase event and log line of one revenue notification (both units report the same).
void ReportAdRevenue(const AdInfo& info, const std::string& countryCode);

class Rewarded : public Component {
public:
    // Run whenever a rewarded ad finished loading and right after a show was requested;
    // screens add and remove their refresh callbacks here.
    static inline UICallback UpdatingState;

    // The rewarded unit identifier, from the settings.
    static const std::string& adUnitId();

    static bool IsReady();
    static bool IsRewardedReady() { return IsReady(); }
    // From the show request until the ad is closed or failed to display.
    static bool IsInFlight() { return _inFlight; }
    // From the displayed notification until the ad is closed.
    static bool IsDisplayed() { return _displayed; }
    // Shows a rewarded advertisement under `placement`; `onReward` runs once if and when the
    // reward is earned. Does not check readiness itself.
    static void ShowAd(std::function<void()> onReward, const std::string& placement);
    static void SendRewardedIsAvailable(const std::string& placement);

    // Subscribes to the rewarded unit's notifications and loads the first ad (once).
    void InitializeRewardedAds();
    int RetryAttempt() const { return retryAttempt; }

    void OnDestroy() override;

    // Test only: clears the class-wide state.
    static void ResetForTesting();

private:
    void OnLoaded();
    void OnLoadFailed();
    void OnDisplayed();
    void OnDisplayFailed();
    void OnClicked();
    void OnReward();
    void OnHidden();
    void Load();
    Routine RetryLoad(float seconds);

    static inline bool _isClicked = false;
    static inline bool _isRewarded = false;
    static inline bool _inFlight = false;
    static inline bool _displayed = false;
    static inline std::function<void()> _onRewardedDisplayed;
    static inline std::function<void()> _onRewardedDisplayFailed;
    static inline std::function<void()> _onRewardedClicked;
    static inline std::function<void()> _onRewardedReward;
    static inline std::function<void()> _onRewardedReceived;
    static inline std::function<void()> _onRewardedCancelHidden;

    int retryAttempt = 0;
    bool _initialized = false;
    AdMediation* _ads = nullptr;
    std::vector<std::function<void()>> _unsubscribe;
};

}  // namespace gr
