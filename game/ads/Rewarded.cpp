#include "game/ads/Rewarded.h"

#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "game/ads/AnaliticEventsHandler.h"

#include <cmath>

namespace gr {

std::string MaskAdUnitId(const std::string& id) {
    if (id.size() <= 4) return std::string(id.size(), '*');
    return std::string(id.size() - 4, '*') + id.substr(id.size() - 4);
}

void ReportAdRevenue(const AdInfo& info, const std::string& countryCode) {
    // Revenue the network does not know comes negative; a value that is not a number at all is
    // not a revenue either and is never reported.
    if (std::isfinite(info.revenue) && info.revenue >= 0) {
        Services::Purchases().LogPurchase({{"adUnitIdentifier", info.adUnitIdentifier},
                                           {"currency", "USD"},
                                           {"networkName ", info.networkName},
                                           {"value", info.revenue},
                                           {"location", countryCode}});
    }
    // The unit identifier is configuration: the log shows its last digits only.
    Log::Info("Ad paid event. adUnitIdentifier: {}, currency: USD, networkName {}, value: {}, location: {}", MaskAdUnitId(info.adUnitIdentifier),
              info.networkName, info.revenue, countryCode);
}

namespace {
// Runs a one-shot callback and forgets it first, so that it may arm the next one.
void RunOnce(std::function<void()>& f) {
    if (!f) return;
    auto call = std::move(f);
    f = nullptr;
    call();
}
}  // namespace

const std::string& Rewarded::adUnitId() { return Services::Settings().rewardedAdUnitId; }

bool Rewarded::IsReady() {
    // Asking must not start the service: before it exists nothing can be ready.
    AdMediation* ads = Services::AdsIfCreated();
    return ads && World::Current() && ads->IsRewardedAdReady(adUnitId());
}

void Rewarded::SendRewardedIsAvailable(const std::string& placement) { AnaliticEventsHandler::VideoAdsAvailable("rewarded", placement, IsReady()); }

void Rewarded::ShowAd(std::function<void()> onReward, const std::string& placement) {
    SendRewardedIsAvailable(placement);
    AnaliticEventsHandler::VideoAdsStarted("rewarded", placement, "start");
    // One rewarded ad is in flight at a time: this show replaces every callback of the last.
    _onRewardedReward = std::move(onReward);
    _onRewardedReceived = [placement] { AnaliticEventsHandler::VideoAdsWatch("rewarded", placement, "watched"); };
    _onRewardedCancelHidden = [placement] { AnaliticEventsHandler::VideoAdsWatch("rewarded", placement, "canceled"); };
    _onRewardedClicked = [placement] { AnaliticEventsHandler::VideoAdsWatch("rewarded", placement, "clicked"); };
    _onRewardedDisplayFailed = [placement] { AnaliticEventsHandler::VideoAdsStarted("rewarded", placement, "cancel"); };
    _isClicked = _isRewarded = false;
    _inFlight = true;
    Services::Ads().ShowRewardedAd(adUnitId());
    if (!UpdatingState.Empty()) UpdatingState.Invoke();
}

void Rewarded::InitializeRewardedAds() {
    if (_initialized) return;
    _initialized = true;
    _ads = &Services::Ads();
    AdUnitEvents& e = _ads->RewardedEvents;
    const Ref<Rewarded> self(this);
    auto on = [self](void (Rewarded::*f)()) {
        return [self, f](auto&&...) {
            if (Rewarded* r = self.Get()) (r->*f)();
        };
    };
    const int loaded = e.Loaded.Subscribe(on(&Rewarded::OnLoaded));
    const int failed = e.LoadFailed.Subscribe(on(&Rewarded::OnLoadFailed));
    const int displayed = e.Displayed.Subscribe(on(&Rewarded::OnDisplayed));
    const int clicked = e.Clicked.Subscribe(on(&Rewarded::OnClicked));
    const int revenue = e.RevenuePaid.Subscribe([self](const std::string&, const AdInfo& info) {
        if (Rewarded* r = self.Get()) ReportAdRevenue(info, r->_ads->Configuration().countryCode);
    });
    const int hidden = e.Hidden.Subscribe(on(&Rewarded::OnHidden));
    const int displayFailed = e.DisplayFailed.Subscribe(on(&Rewarded::OnDisplayFailed));
    const int reward = e.RewardReceived.Subscribe(on(&Rewarded::OnReward));
    AdMediation* ads = _ads;
    _unsubscribe.push_back([ads, loaded, failed, displayed, clicked, revenue, hidden, displayFailed, reward] {
        AdUnitEvents& ev = ads->RewardedEvents;
        ev.Loaded.Unsubscribe(loaded);
        ev.LoadFailed.Unsubscribe(failed);
        ev.Displayed.Unsubscribe(displayed);
        ev.Clicked.Unsubscribe(clicked);
        ev.RevenuePaid.Unsubscribe(revenue);
        ev.Hidden.Unsubscribe(hidden);
        ev.DisplayFailed.Unsubscribe(displayFailed);
        ev.RewardReceived.Unsubscribe(reward);
    });
    Load();
}

void Rewarded::Load() {
    if (_ads) _ads->LoadRewardedAd(adUnitId());
}

Routine Rewarded::RetryLoad(float seconds) {
    // Real time: a load that failed while another ad stops the game still retries.
    co_await RealSeconds(seconds);
    Load();
}

void Rewarded::OnLoaded() {
    retryAttempt = 0;
    if (!UpdatingState.Empty()) UpdatingState.Invoke();
}

void Rewarded::OnLoadFailed() {
    ++retryAttempt;
    StartRoutine(RetryLoad(AdRetryDelaySeconds(retryAttempt)));
}

void Rewarded::OnDisplayed() {
    _displayed = true;
    Time::SetTimeScale(0);
    RunOnce(_onRewardedDisplayed);
}

void Rewarded::OnDisplayFailed() {
    _inFlight = _displayed = false;
    Load();
    RunOnce(_onRewardedDisplayFailed);
    // A show that never came up pays nothing, now or later.
    _onRewardedReward = nullptr;
    _onRewardedReceived = _onRewardedClicked = _onRewardedCancelHidden = nullptr;
}

void Rewarded::OnClicked() { _isClicked = true; }

void Rewarded::OnReward() {
    _isRewarded = true;
    RunOnce(_onRewardedReward);
}

void Rewarded::OnHidden() {
    _inFlight = _displayed = false;
    Time::SetTimeScale(1);
    Load();
    std::function<void()> close = _isRewarded ? (_isClicked ? _onRewardedClicked : _onRewardedReceived) : _onRewardedCancelHidden;
    _onRewardedClicked = _onRewardedReceived = _onRewardedCancelHidden = nullptr;
    // A reward that never came is forgotten with the ad.
    _onRewardedReward = nullptr;
    _isClicked = _isRewarded = false;
    if (close) close();
}

void Rewarded::OnDestroy() {
    // The subscriptions belong to the service they were made on; a service replaced since
    // (a new run in the same process) took them with it.
    if (_ads && Services::AdsIfCreated() == _ads)
        for (auto& u : _unsubscribe) u();
    _unsubscribe.clear();
    _ads = nullptr;
}

void Rewarded::ResetForTesting() {
    UpdatingState = UICallback();
    _isClicked = _isRewarded = _inFlight = _displayed = false;
    _onRewardedDisplayed = _onRewardedDisplayFailed = _onRewardedClicked = _onRewardedReward = _onRewardedReceived = _onRewardedCancelHidden =
        nullptr;
}

}  // namespace gr
