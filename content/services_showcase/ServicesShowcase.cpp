/*
 * Runs an endless ad cycle over a small animated sound demo. Start subscribes to the ad signals
 * before it initialises the ad service, and the initialised callback requests the first two ads.
 * From then on control passes back and forth: Update polls the clock and starts a show, the signal
 * handlers record how it went, and closing an ad requests the next one of that format. The two
 * sides meet in _showing, _lastAdEnd and the retryAt of the two loaders. OnDestroy has to undo the
 * subscriptions and report fields, because their callbacks hold this.
 */
#include "content/services_showcase/ServicesShowcase.h"

#include "content/sounds/GameSounds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace gr::content {

// Unscaled time keeps running while an ad holds the time scale at 0, so retry deadlines and the
// gap between ads don't freeze with the game.
double ServicesShowcase::Now() const { return Time::UnscaledTime(); }

void ServicesShowcase::Start() {
    World& world = GetWorld();
    SynthesizeSounds(world);
    // The ids must be in place before Initialize, because the callbacks load ads with them.
    _interstitial.id = Services::Settings().interstitialAdUnitId;
    _rewarded.id = Services::Settings().rewardedAdUnitId;

    // A source gets its own child node and stays silent until asked to play.
    auto source = [&](const char* name, Node* parent) {
        Node* n = world.CreateNode(name, parent);
        auto* s = n->AddComponent<AudioSource>();
        s->PlayOnAwake = false;
        return s;
    };
    // One-shots, jingle and saw loop use separate sources, so stopping the saw leaves ringing
    // coins or pops alone.
    _sfx = source("Effects", GetNode());
    _jingle = source("Ad jingle", GetNode());
    _saw = source("Saw", GetNode());
    _saw->SetClip(FindSound(world, "saw_loop"));
    _saw->SetLoop(true);
    _saw->SetVolume(0.35f);
    // The hum sits on the truck's own node, so the spatial sound moves with it. Without a bound
    // truck there is no hum.
    if (Node* truck = _truckNode.Get()) {
        auto* hum = truck->AddComponent<AudioSource>();
        hum->Spatial = true;
        hum->MinDistance = 3;
        hum->SetClip(FindSound(world, "engine_hum"));
        hum->SetLoop(true);
        hum->SetVolume(0.8f);
        hum->Play();
        _truck = hum;
    }
    _saw->Play();
    _soundsPlayed += 2;

    // Subscribing comes first so that an Initialized signal raised during Initialize still reaches
    // OnInitialized.
    Subscribe();
    AdMediation& ads = Services::Ads();
    ads.SetSdkKey(Services::Settings().sdkKey);
    ads.Initialize();
    // Counting from here makes the first ad wait adGap seconds too.
    _lastAdEnd = Now();
    RunReport::AddSummaryField("ads_shown", [this] { return std::to_string(_adsShown); });
    RunReport::AddSummaryField("rewards", [this] { return std::to_string(_rewards); });
    RunReport::AddSummaryField("ad_load_failures", [this] { return std::to_string(_loadFailures); });
    RunReport::AddSummaryField("sounds", [this] { return std::to_string(_soundsPlayed); });
}

// Both the signal handlers and the report fields capture this, so they must be gone before the
// component is. The names listed here have to match those added in Start.
void ServicesShowcase::OnDestroy() {
    for (auto& u : _unsubscribe) u();
    _unsubscribe.clear();
    for (const char* f : {"ads_shown", "rewards", "ad_load_failures", "sounds"}) RunReport::RemoveSummaryField(f);
}

void ServicesShowcase::Subscribe() {
    AdMediation& ads = Services::Ads();
    // Stores an undo step per subscription. It holds the signal by reference, so the signal must
    // still exist when OnDestroy runs. The generic parameter lets one helper serve signals with
    // different arguments.
    auto keep = [this](auto& signal, int id) { _unsubscribe.push_back([&signal, id] { signal.Unsubscribe(id); }); };
    keep(ads.Initialized, ads.Initialized.Subscribe([this](const SdkConfiguration& c) { OnInitialized(c); }));
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        AdUnitEvents& e = ads.Events(f);
        // A successful load ends the back-off: the next failure counts as attempt 1 again.
        keep(e.Loaded, e.Loaded.Subscribe([this, f](const std::string&, const AdInfo&) { Loader(f).retryAttempt = 0; }));
        keep(e.LoadFailed, e.LoadFailed.Subscribe([this, f](const std::string&, const AdError&) { OnLoadFailed(Loader(f)); }));
        keep(e.Displayed, e.Displayed.Subscribe([this, f](const std::string&, const AdInfo& ad) {
            // Counted when the ad appears, not when ShowAd is called, so a failed display isn't
            // included.
            ++_adsShown;
            Time::SetTimeScale(0);  // the game stands still under the card
            Play(_jingle.Get(), f == AdFormat::Rewarded ? "jingle_rewarded" : "jingle_interstitial", 0.8f);
            RunReport::Progress(std::string("ad card shown: ") + AdFormatName(f) + " from " + ad.networkName);
        }));
        // Ends the show without a Hidden signal: the gap restarts and this format is reloaded.
        // Update has already switched _next, so the other format has its turn first.
        keep(e.DisplayFailed, e.DisplayFailed.Subscribe([this, f](const std::string&, const AdError&, const AdInfo&) {
            _showing = false;
            _lastAdEnd = Now();
            Services::Ads().LoadAd(f, Loader(f).id);
        }));
        keep(e.Clicked, e.Clicked.Subscribe([this](const std::string&, const AdInfo&) { _clicked = true; }));
        keep(e.RevenuePaid, e.RevenuePaid.Subscribe([this](const std::string& unit, const AdInfo& ad) {
            // Negative revenue isn't logged; a revenue of zero is.
            if (ad.revenue < 0) return;
            Services::Purchases().LogPurchase({{"adUnitIdentifier", unit}, {"currency", "USD"}, {"networkName ", ad.networkName},
                                              {"value", ad.revenue}, {"location", _country}});
        }));
        keep(e.Hidden, e.Hidden.Subscribe([this, f](const std::string&, const AdInfo&) { OnHidden(f); }));
    }
    keep(ads.RewardedEvents.RewardReceived,
         ads.RewardedEvents.RewardReceived.Subscribe([this](const std::string&, const AdReward&, const AdInfo&) {
             // Remembered until the ad closes, where OnHidden reads it to tell a watched ad from a
             // canceled one.
             _rewardEarned = true;
             ++_rewards;
             // A shower of coins: three one-shots overlapping.
             for (int i = 1; i <= 3; ++i) Play(_sfx.Get(), "coin_" + std::to_string(i), 0.7f);
             RunReport::Progress("reward received");
         }));
}

void ServicesShowcase::OnInitialized(const SdkConfiguration& config) {
    _country = config.countryCode;
    // Consent is passed on before the two load requests below, so they are made with it already
    // set.
    AdMediation& ads = Services::Ads();
    // The showcase stands in for the consent window: where consent applies, it is given.
    if (config.consentDialogState == ConsentDialogState::Applies) ads.SetHasUserConsent(true);
    RunReport::Progress("ads initialised, country " + config.countryCode);
    _adsReady = true;
    ads.LoadInterstitial(_interstitial.id);
    ads.LoadRewardedAd(_rewarded.id);
}

// Only sets a deadline; the load itself is made by Update once Now() reaches it. The attempt is
// raised first, so the delay after a first failure is computed for attempt 1.
void ServicesShowcase::OnLoadFailed(UnitLoader& unit) {
    ++_loadFailures;
    ++unit.retryAttempt;
    unit.retryAt = Now() + AdRetryDelaySeconds(unit.retryAttempt);
}

// Resumes the game and reports the outcome. A rewarded ad closed without its reward is "canceled"
// even if it was clicked; an interstitial is either "clicked" or "watched". The flags are cleared
// after the report has used them, ready for the next ad.
void ServicesShowcase::OnHidden(AdFormat f) {
    Time::SetTimeScale(1);
    const char* result = f == AdFormat::Rewarded ? (_rewardEarned ? (_clicked ? "clicked" : "watched") : "canceled")
                                                 : (_clicked ? "clicked" : "watched");
    Services::Events().ReportEvent("video_ads_watch", {{"ad_type", AdFormatName(f)}, {"placement", "showcase"}, {"result", result},
                                                       {"connection", Services::Network().IsReachable()}});
    Services::Events().SendBufferNow();
    _showing = false;
    _rewardEarned = _clicked = false;
    _lastAdEnd = Now();
    Services::Ads().LoadAd(f, Loader(f).id);
}

// A missing source or clip is skipped silently and isn't counted.
void ServicesShowcase::Play(AudioSource* source, const std::string& clip, float volume) {
    AudioClip* c = FindSound(GetWorld(), clip);
    if (!source || !c) return;
    source->PlayOneShot(c, volume);
    ++_soundsPlayed;
}

void ServicesShowcase::Update() {
    const double now = Now();
    AdMediation& ads = Services::Ads();

    for (UnitLoader* u : {&_interstitial, &_rewarded}) {
        if (u->retryAt >= 0 && now >= u->retryAt) {
            // Cleared before the load, so a deadline leads to one request, and a failure signalled
            // during LoadAd can set a new deadline that isn't overwritten.
            u->retryAt = -1;
            ads.LoadAd(u->format, u->id);
        }
    }
    // If the format whose turn it is isn't ready, the show waits rather than falling back to the
    // other. With adGap 3, an ad closed at 10 s allows the next from 13 s.
    if (_adsReady && !_showing && now - _lastAdEnd >= adGap && ads.IsAdReady(_next, Loader(_next).id)) {
        // Set before ShowAd, so a display failure signalled inside that call can clear it for
        // good.
        _showing = true;
        Services::Events().ReportEvent("video_ads_started",
                                       {{"ad_type", AdFormatName(_next)}, {"placement", "showcase"}, {"result", "start"},
                                        {"connection", Services::Network().IsReachable()}});
        ads.ShowAd(_next, Loader(_next).id);
        _next = _next == AdFormat::Interstitial ? AdFormat::Rewarded : AdFormat::Interstitial;
    }

    // The little world goes on under the sounds (and stands still while an ad is up).
    const double t = Time::TimeSinceStart();
    if (Node* truck = _truckNode.Get()) {
        const float a = static_cast<float>(t * 0.6);
        // Circles the point (0, 0.5, 5) at radius 3.5. At 0.6 radians per second a lap takes about
        // 10.5 s.
        truck->SetPosition({3.5f * std::sin(a), 0.5f, 3.5f * std::cos(a) + 5});
        truck->SetRotation(Math::AngleAxis(glm::degrees(a) + 90, Math::kUp));
    }
    if (t >= _nextPop) {
        // Scheduled from the current time, so a long frame yields one late pop, not a burst of
        // missed ones.
        _nextPop = t + 1.5;
        Play(_sfx.Get(), "pop_" + std::to_string(1 + _popIndex++ % 3), 0.6f);
    }
    if (t >= _nextStep) {
        _nextStep = t + 0.4;
        // The surface changes every 8 steps: 0 to 7 are grass, 8 to 15 concrete. It's read before
        // the index is advanced below, while the clip number cycles through 1 to 4.
        const bool grass = (_stepIndex / 8) % 2 == 0;
        Play(_sfx.Get(), std::string(grass ? "step_grass_" : "step_concrete_") + std::to_string(1 + _stepIndex++ % 4), 0.5f);
    }
    if (t >= _nextSawSwitch) {
        _nextSawSwitch = t + 4;
        if (AudioSource* saw = _saw.Get()) {
            // Start leaves the saw running, so the first switch stops it. Restarts count as
            // sounds, stops don't.
            if (saw->isPlaying()) saw->Stop();
            else {
                saw->Play();
                ++_soundsPlayed;
            }
        }
    }

    if (Input::GetKeyDown(Key::M)) Audio::SetSoundOn(!Audio::SoundOn());
    if (Input::GetKeyDown(Key::D)) ads.ShowMediationDebugger();
    if (Input::GetKeyDown(Key::P)) (void)Services::Browser().OpenUrl(Services::Settings().privacyPolicyUrl);
    if (Input::GetKeyDown(Key::S))
        (void)Services::Browser().OpenUrl("market://details?id=" + Services::Settings().applicationIdentifier);
    UpdateStatus();
}

void ServicesShowcase::UpdateStatus() {
    Text* status = _status.Get();
    if (!status) return;
    AdMediation& ads = Services::Ads();
    // Readiness wins over a pending retry. The rest shows as "loading", including the time before
    // the service is initialised. Rounding up shows 2.3 s as "3 s", so the countdown doesn't reach
    // 0 early.
    auto state = [&](const UnitLoader& u) {
        if (ads.IsAdReady(u.format, u.id)) return std::string("ready");
        if (u.retryAt >= 0) return "retry in " + std::to_string(static_cast<int>(std::ceil(u.retryAt - Now()))) + " s";
        return std::string("loading");
    };
    status->text = "Services showcase\n\nsound: " + std::string(Audio::SoundOn() ? "on" : "off") + "\ninterstitial: " +
                   state(_interstitial) + "\nrewarded: " + state(_rewarded) + "\nads shown: " + std::to_string(_adsShown) +
                   "   rewards: " + std::to_string(_rewards) + "\n\nM sound  D debugger  P privacy  S store";
}

// Call this before Start, which attaches the hum to the truck bound here. Either pointer may be
// null: its users check first.
void ServicesShowcase::Bind(Node* truck, Text* status) {
    _truckNode = truck;
    _status = status;
}

// Returns the text component so the scene builder can pass it to Bind; UpdateStatus then rewrites
// its text each frame.
Text* BuildShowcaseLabel(World& world) {
    Node* ui = world.CreateNode("Showcase UI");
    ui->AddComponent<Canvas>();
    ui->AddComponent<CanvasScaler>();
    Node* label = world.CreateNode("Status", ui);
    auto* rt = label->AddComponent<RectTransform>();
    rt->Stretch({60, 60}, {60, 60});
    auto* text = label->AddComponent<Text>();
    text->fontSize = 44;
    text->effect = Text::Effect::Outline;
    return text;
}

}  // namespace gr::content
