#pragma once
// AdMediation: the ad mediation service the game talks to. Initialised with an SDK key, it
// reports its configuration (consent-dialog state, country); it keeps the user's consent flag;
// for each ad unit (interstitial, rewarded) it loads, answers whether an ad is ready, and shows
// it; and it opens a mediation debugger.
//
// Notifications are never delivered inside a call: they are queued and delivered on the main
// thread at one point of the frame (Tick, right after input). For one shown ad they arrive
// once each, in the order displayed -> (clicked) -> (reward received) -> hidden; revenue paid
// follows displayed. A display failure replaces the whole sequence.
#include "engine/services/ServiceSignal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gr {

class InputState;

enum class AdFormat { Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);  // "interstitial", "rewarded"

// What the service says about one ad.
struct AdInfo {
    std::string adUnitIdentifier;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    std::string placement;  // as passed to show; empty when none was given
    double revenue = 0;     // USD; negative when the network does not know it
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// Whether the consent dialog applies to this user.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    std::string countryCode;
};

struct AdUnitEvents {
    ServiceSignal<const std::string& /*adUnitId*/, const AdInfo&> Loaded;
    ServiceSignal<const std::string&, const AdError&> LoadFailed;
    ServiceSignal<const std::string&, const AdInfo&> Displayed;
    ServiceSignal<const std::string&, const AdError&, const AdInfo&> DisplayFailed;
    ServiceSignal<const std::string&, const AdInfo&> Clicked;
    ServiceSignal<const std::string&, const AdInfo&> Hidden;
    ServiceSignal<const std::string&, const AdInfo&> RevenuePaid;
    ServiceSignal<const std::string&, const AdReward&, const AdInfo&> RewardReceived;  // rewarded only
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    ServiceSignal<const SdkConfiguration&> Initialized;
    AdUnitEvents InterstitialEvents;
    AdUnitEvents RewardedEvents;
    AdUnitEvents& Events(AdFormat f) { return f == AdFormat::Rewarded ? RewardedEvents : InterstitialEvents; }

    // The key is kept by the service and never written to a log or the screen.
    virtual void SetSdkKey(const std::string& key) = 0;
    // Initialized is delivered once the service is ready; loads before that fail.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual const SdkConfiguration& Configuration() const = 0;

    virtual void SetHasUserConsent(bool consent) = 0;
    virtual bool HasUserConsent() const = 0;

    // Starts loading an ad for the unit (nothing when one is loading or ready); Loaded or
    // LoadFailed follows.
    virtual void LoadAd(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsAdReady(AdFormat format, const std::string& adUnitId) const = 0;
    // Shows the ready ad, or reports DisplayFailed when there is none.
    virtual void ShowAd(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) = 0;
    // An ad (or the debugger) covers the screen.
    virtual bool IsShowing() const = 0;

    virtual void ShowMediationDebugger() = 0;

    // Once a frame on the main thread, right after input, with the frame's real (unscaled)
    // time: advances the service and delivers every queued notification.
    virtual void Tick(float realDeltaTime, InputState& input) = 0;

    void LoadInterstitial(const std::string& id) { LoadAd(AdFormat::Interstitial, id); }
    bool IsInterstitialReady(const std::string& id) const { return IsAdReady(AdFormat::Interstitial, id); }
    void ShowInterstitial(const std::string& id, const std::string& placement = {}) { ShowAd(AdFormat::Interstitial, id, placement); }
    void LoadRewardedAd(const std::string& id) { LoadAd(AdFormat::Rewarded, id); }
    bool IsRewardedAdReady(const std::string& id) const { return IsAdReady(AdFormat::Rewarded, id); }
    void ShowRewardedAd(const std::string& id, const std::string& placement = {}) { ShowAd(AdFormat::Rewarded, id, placement); }
};

// Seconds before retrying after the n-th consecutive load failure: 2, 4, 8, 16, 32, then 64.
inline float AdRetryDelaySeconds(int retryAttempt) {
    return std::ldexp(1.0f, std::clamp(retryAttempt, 1, 6));
}

}  // namespace gr
