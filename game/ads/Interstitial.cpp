/*
 * Shows interstitial ads on a play-time cool-down and starts the ad service they and the rewarded
 * ads use. Control runs from Start to OnInitialized, then, directly or through OnConfirmGDPR, to
 * InitializeInterstitialAds, which subscribes to the unit's notifications and requests the first
 * ad. OnLevelCompleted separately starts Schedule, which checks once per frame whether an ad is
 * due. Schedule and OnLoaded share _showOnLoaded, which marks a due ad that had not loaded yet.
 * The analytics callbacks are armed in ShowInterstitial and spent by the notifications that
 * follow.
 */
#include "game/ads/Interstitial.h"

#include "engine/core/RunReport.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/ads/Rewarded.h"
#include "game/core/LevelManager.h"

namespace gr {
namespace {

constexpr const char* kPlacement = "continue_play";

LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* world = World::Current();
    return world ? world->FindObjectOfType<LevelManager>() : nullptr;
}

// The slot is emptied before the call, so a repeated notification finds nothing to run and the
// callback may fill the slot again.
void RunOnce(std::function<void()>& f) {
    if (!f) return;
    auto call = std::move(f);
    f = nullptr;
    call();
}

}  // namespace

const std::string& Interstitial::adUnitId() { return Services::Settings().interstitialAdUnitId; }

bool Interstitial::IsReady() {
    AdMediation* ads = Services::AdsIfCreated();
    return ads && World::Current() && ads->IsInterstitialReady(adUnitId());
}

void Interstitial::SendVideoIsAvailable() { AnaliticEventsHandler::VideoAdsAvailable("interstitial", kPlacement, IsReady()); }

// Adapts a handler without parameters to a signal with any parameters by dropping the arguments.
// The undo step keeps a reference to the signal, so it may run only while the service that owns
// the signal exists; OnDestroy checks that.
template <class... A>
int Interstitial::Subscribe(ServiceSignal<A...>& signal, void (Interstitial::*f)()) {
    const Ref<Interstitial> self(this);
    const int id = signal.Subscribe([self, f](A...) {
        if (Interstitial* i = self.Get()) (i->*f)();
    });
    _unsubscribe.push_back([&signal, id] { signal.Unsubscribe(id); });
    return id;
}

void Interstitial::Start() {
    // The lambda keeps a pointer to a string literal, which outlives the loop, and reads the
    // counter when the field is asked for, not now.
    for (const char* counter : {"interstitials", "lootboxes", "boosters", "car_offers", "car_boosters", "offers", "offer_money"})
        RunReport::AddSummaryField(counter, [counter] { return std::to_string(RunReport::Counter(counter)); });
    _ads = &Services::Ads();
    const Ref<Interstitial> self(this);
    // Subscribed before Initialize is called, so the notification cannot come before there is a
    // listener.
    const int id = _ads->Initialized.Subscribe([self](const SdkConfiguration& config) {
        if (Interstitial* i = self.Get()) i->OnInitialized(config);
    });
    AdMediation* ads = _ads;
    _unsubscribe.push_back([ads, id] { ads->Initialized.Unsubscribe(id); });
    _ads->SetSdkKey(Services::Settings().sdkKey);
    _ads->Initialize();
}

void Interstitial::OnInitialized(const SdkConfiguration& config) {
    // Without a level manager consent counts as not given, so the window opens unless consent does
    // not apply.
    const LevelManager* lm = Manager();
    if ((lm && lm->IsGDPRConfirmed) || config.consentDialogState == ConsentDialogState::DoesNotApply) {
        InitializeInterstitialAds();
        return;
    }
    if (Node* window = _gdprWindow.Get()) window->SetActive(true);
}

void Interstitial::OnConfirmGDPR() {
    // A second tap on the confirm button while the window closes changes nothing.
    if (_unitsInitialized) return;
    // Consent reaches the service before InitializeInterstitialAds makes the first load request.
    if (_ads) _ads->SetHasUserConsent(true);
    if (LevelManager* lm = Manager()) {
        lm->IsGDPRConfirmed = true;
        lm->AutoSave();
    }
    InitializeInterstitialAds();
}

void Interstitial::InitializeInterstitialAds() {
    // Both consent paths end here, and the flag keeps the handlers from being subscribed twice.
    // Without a service the flag stays clear, so a later call can still start the units.
    if (_unitsInitialized || !_ads) return;
    _unitsInitialized = true;
    AdUnitEvents& e = _ads->InterstitialEvents;
    Subscribe(e.Loaded, &Interstitial::OnLoaded);
    Subscribe(e.LoadFailed, &Interstitial::OnLoadFailed);
    Subscribe(e.Displayed, &Interstitial::OnDisplayed);
    Subscribe(e.Clicked, &Interstitial::OnClicked);
    Subscribe(e.Hidden, &Interstitial::OnHidden);
    Subscribe(e.DisplayFailed, &Interstitial::OnDisplayFailed);
    {
        const Ref<Interstitial> self(this);
        // This handler needs the AdInfo argument, which the Subscribe helper would drop.
        const int id = e.RevenuePaid.Subscribe([self](const std::string&, const AdInfo& info) {
            if (Interstitial* i = self.Get()) ReportAdRevenue(info, i->_ads->Configuration().countryCode);
        });
        _unsubscribe.push_back([&e, id] { e.RevenuePaid.Unsubscribe(id); });
    }
    Subscribe(_ads->RewardedEvents.Displayed, &Interstitial::OnRewardedDisplayed);
    // Requested after the subscriptions, so the result of the first load is heard.
    Load();
    if (Rewarded* rewarded = GetComponent<Rewarded>()) rewarded->InitializeRewardedAds();
}

void Interstitial::ShowDebuger() {
    if (_ads) _ads->ShowMediationDebugger();
}

void Interstitial::Load() {
    if (_ads) _ads->LoadInterstitial(adUnitId());
}

Routine Interstitial::RetryLoad(float seconds) {
    co_await RealSeconds(seconds);
    Load();
}

void Interstitial::OnLevelCompleted(int level) {
    // Field 1 starts nothing, field 2 starts the schedule, and field 3 finds the flag set; a
    // second schedule would check the same timer twice per frame.
    if (level <= 1 || _interstitialFlag) return;
    _interstitialFlag = true;
    StartRoutine(Schedule());
}

Routine Interstitial::Schedule() {
    for (;;) {
        LevelManager* lm = Manager();
        // Nothing is due while a rewarded ad is on its way or up.
        if (lm && !Rewarded::IsInFlight() && lm->AdTimer >= lm->InterstitialCoolDown && !_showOnLoaded) {
            // Availability is reported once per due ad: showing resets AdTimer, and waiting sets
            // _showOnLoaded, so either way the condition fails on the next frame.
            SendVideoIsAvailable();
            if (IsReady()) ShowInterstitial();
            else _showOnLoaded = true;
        }
        co_await NextFrame();
    }
}

void Interstitial::ShowInterstitial() {
    AnaliticEventsHandler::VideoAdsStarted("interstitial", kPlacement, "start");
    _onInterHidden = [] { AnaliticEventsHandler::VideoAdsWatch("interstitial", kPlacement, "watched"); };
    _onInterClicked = [] { AnaliticEventsHandler::VideoAdsWatch("interstitial", kPlacement, "clicked"); };
    _onInterDisplayFailed = [] { AnaliticEventsHandler::VideoAdsStarted("interstitial", kPlacement, "cancel"); };
    // Reset at the request, not at the display, so Schedule does not ask again while the ad is
    // coming up. An ad that then fails to display has used up its cool-down too.
    if (LevelManager* lm = Manager()) lm->AdTimer = 0;
    if (_ads) _ads->ShowInterstitial(adUnitId());
}

void Interstitial::OnLoaded() {
    retryAttempt = 0;
    if (_showOnLoaded && !Rewarded::IsInFlight()) {
        _showOnLoaded = false;
        ShowInterstitial();
    }
}

void Interstitial::OnLoadFailed() {
    ++retryAttempt;
    // The count is raised first, so the first failure after a good load asks for the delay of
    // attempt 1 and the third for that of attempt 3.
    StartRoutine(RetryLoad(AdRetryDelaySeconds(retryAttempt)));
}

void Interstitial::OnDisplayed() {
    RunReport::Increment("interstitials");
    Time::SetTimeScale(0);
    RunOnce(_onInterDisplayed);
}

void Interstitial::OnDisplayFailed() {
    Load();
    RunOnce(_onInterDisplayFailed);
}

void Interstitial::OnClicked() { _isClicked = true; }

void Interstitial::OnHidden() {
    // A rewarded ad that is up keeps the game stopped.
    if (!Rewarded::IsDisplayed()) Time::SetTimeScale(1);
    Load();
    // One result is reported per ad: an ad that was clicked counts as clicked, not also as
    // watched. The unused callback is dropped below so that it cannot run for a later ad.
    RunOnce(_isClicked ? _onInterClicked : _onInterHidden);
    _onInterClicked = _onInterHidden = nullptr;
    _isClicked = false;
}

void Interstitial::OnRewardedDisplayed() {
    // An interstitial never follows a rewarded ad closely, and one that was waiting to load is
    // dropped rather than shown over or right after it.
    if (LevelManager* lm = Manager()) lm->AdTimer = 0;
    _showOnLoaded = false;
}

void Interstitial::OnDestroy() {
    // The undo steps point into the service they were made on, so they must not run once another
    // has taken its place.
    if (_ads && Services::AdsIfCreated() == _ads)
        for (auto& u : _unsubscribe) u();
    _unsubscribe.clear();
    _ads = nullptr;
}

void Interstitial::ResetForTesting() { _onInterDisplayed = _onInterDisplayFailed = _onInterClicked = _onInterHidden = nullptr; }

}  // namespace gr
