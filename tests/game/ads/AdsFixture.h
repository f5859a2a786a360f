/*
 * Puts the ad controllers in a world where a test plays the ad network's part and reads back what
 * the game did. SetUp starts the services with real settings and then replaces ads, events and
 * purchases by recorders, before a test creates any controller. MakeManager and MakeAds add the
 * components under test. After that a test calls the notification methods of ScriptedAds, which
 * emit on the events the controllers listen to, and inspects the recorded loads, shows, events and
 * purchases.
 */
#pragma once
// The ads tests' world: a scripted ad service whose notifications the test sends by hand, an
// event analytics recorder, a purchase recorder, a level manager for the timers, and a light
// sector for a road of fields.
#include "../core/CoreTestSupport.h"

#include "content/ServiceData.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "engine/services/Services.h"
#include "game/ads/Interstitial.h"
#include "game/ads/Rewarded.h"
#include "game/ads/UIBoosterHandler.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassGenerator.h"
#include "support/TestWorld.h"

#include <map>

namespace gr::test {

// The overrides are what the game calls, and they mostly just record. The methods from Init on are
// what a test calls to act as the network. Nothing follows by itself: a recorded ShowAd leads to
// no display, reward or close until the test sends it.
class ScriptedAds : public AdMediation {
public:
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void Initialize() override { ++initializeCalls; }
    bool IsInitialized() const override { return initialized; }
    const SdkConfiguration& Configuration() const override { return config; }
    void SetHasUserConsent(bool c) override {
        consent = c;
        ++consentCalls;
    }
    bool HasUserConsent() const override { return consent; }
    // Stamped with unscaled time, so retry waits can be measured even while the game is stopped.
    void LoadAd(AdFormat f, const std::string& id) override { loads.push_back({f, id, Time::UnscaledTime()}); }
    // A format that never loaded has no entry; count() is asked first because at() would throw for
    // it. The unit id is ignored.
    bool IsAdReady(AdFormat f, const std::string&) const override { return ready.count(f) && ready.at(f); }
    void ShowAd(AdFormat f, const std::string&, const std::string&) override { shows.push_back(f); }
    // Stays false even between Displayed and Hidden, so a test sees only what the game worked out
    // from the notifications.
    bool IsShowing() const override { return false; }
    void ShowMediationDebugger() override {}
    void Tick(float, InputState&) override {}

    // The flag and the configuration are set before the event goes out, so a listener that queries
    // the service from its handler sees the finished state.
    void Init(ConsentDialogState state) {
        initialized = true;
        config.consentDialogState = state;
        config.countryCode = "DE";
        Initialized.Emit(config);
    }
    int LoadsOf(AdFormat f) const {
        int n = 0;
        for (auto& l : loads) n += l.format == f;
        return n;
    }
    // Every format other than Rewarded gets the interstitial's unit id.
    AdInfo Info(AdFormat f, double revenue = 0.01) const {
        AdInfo a;
        a.format = f;
        a.adUnitIdentifier = f == AdFormat::Rewarded ? Rewarded::adUnitId() : Interstitial::adUnitId();
        a.networkName = "Meadow Ads";
        a.revenue = revenue;
        return a;
    }
    // Ready is set before the event, because a listener may show the ad from inside the handler,
    // as a pending interstitial does.
    void Loaded(AdFormat f) {
        ready[f] = true;
        Events(f).Loaded.Emit(Info(f).adUnitIdentifier, Info(f));
    }
    // Leaves the ready flag alone: a failed load neither adds an ad nor takes one away.
    void LoadFailed(AdFormat f) { Events(f).LoadFailed.Emit(Info(f).adUnitIdentifier, AdError{204, "no fill"}); }
    // Displaying uses the ad up, so Loaded has to be sent again before the next show.
    void Displayed(AdFormat f) {
        ready[f] = false;
        Events(f).Displayed.Emit(Info(f).adUnitIdentifier, Info(f));
    }
    void Clicked(AdFormat f) { Events(f).Clicked.Emit(Info(f).adUnitIdentifier, Info(f)); }
    void Reward() { RewardedEvents.RewardReceived.Emit(Rewarded::adUnitId(), AdReward{"coins", 1}, Info(AdFormat::Rewarded)); }
    // Does not touch the ready flag; that was already cleared by Displayed.
    void Hidden(AdFormat f) { Events(f).Hidden.Emit(Info(f).adUnitIdentifier, Info(f)); }
    // The ad is spent although it never appeared, just as with Displayed.
    void DisplayFailed(AdFormat f) {
        ready[f] = false;
        Events(f).DisplayFailed.Emit(Info(f).adUnitIdentifier, AdError{-4205, "failed"}, Info(f));
    }
    void Revenue(AdFormat f, double revenue) { Events(f).RevenuePaid.Emit(Info(f).adUnitIdentifier, Info(f, revenue)); }

    // One request as the game made it; `at` is in unscaled seconds.
    struct Load {
        AdFormat format;
        std::string id;
        double at;
    };
    std::string sdkKey;
    int initializeCalls = 0, consentCalls = 0;
    bool initialized = false, consent = false;
    SdkConfiguration config;
    std::vector<Load> loads;
    std::vector<AdFormat> shows;
    std::map<AdFormat, bool> ready;
};

// Every event as "name(key=value,...)"; `names` keeps the names alone, in order.
class EventRecorder : public EventAnalytics {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
        // Keeps the order in which the parameters were passed, so tests can check the order as
        // well as the names.
        std::vector<std::string> Keys() const {
            std::vector<std::string> k;
            for (auto& p : params) k.push_back(p.first);
            return k;
        }
        // Returns the first match, or null when the key is absent. The pointer leads into this
        // event, so it dies when the event list is cleared.
        const AnalyticsValue* Get(const std::string& key) const {
            for (auto& p : params)
                if (p.first == key) return &p.second;
            return nullptr;
        }
    };
    // The recorder writes to storage it does not own. Services takes over the recorder itself,
    // while the fixture keeps the vector and the counter and can read them directly.
    explicit EventRecorder(std::vector<Event>* out, int* sends) : _out(out), _sends(sends) {}
    void ReportEvent(std::string_view name) override { _out->push_back({std::string(name), {}}); }
    void ReportEvent(std::string_view name, const AnalyticsParams& params) override { _out->push_back({std::string(name), params}); }
    void SendBufferNow() override { ++*_sends; }

private:
    std::vector<Event>* _out;
    int* _sends;
};

// Keeps a copy of each purchase's parameters; flush requests are ignored.
class PurchaseRecorder : public PurchaseAnalytics {
public:
    explicit PurchaseRecorder(std::vector<AnalyticsParams>* out) : _out(out) {}
    void LogPurchase(const AnalyticsParams& p) override { _out->push_back(p); }
    void SendBufferNow() override {}

private:
    std::vector<AnalyticsParams>* _out;
};

// A light sector: a field 20 units in with a 4 x 4 patch of grass from cell (`patch`, `patch`),
// its camera (off), and its end 46 units on.
inline void BuildLightSector(Node& root, int patch) {
    // The texture is N x N with one pixel per cell, so `patch` + 4 must not exceed N.
    constexpr int N = FieldParams::TEXTURE_SIZE;
    World& w = root.GetWorld();
    w.CreateNode("End", &root)->SetLocalPosition({46, 0, 0});
    Node* grass = w.CreateNode("Grass", &root);
    grass->SetLocalPosition({0, 0, -20});
    grass->AddComponent<MeshFilter>();
    grass->AddComponent<MeshRenderer>();
    Node* cam = w.CreateNode("FieldCamera", grass);
    cam->AddComponent<Camera>();
    cam->SetActive(false);
    auto* gen = grass->AddComponent<GrassGenerator>();
    // Only the 16 pixels of the patch are painted; column c is the x coordinate and row r the y.
    auto shape = Texture2D::Create(N, N);
    for (int r = patch; r < patch + 4; ++r)
        for (int c = patch; c < patch + 4; ++c) shape->SetPixel(c, r, Color(0.3f, 0.7f, 0.3f, 1));
    gen->_grassTextures = {shape};
}

class AdsTest : public CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        // The game's own settings: the unit ids the revenue reports and masks.
        Services::Start(*content::LoadServiceSettings(), *content::LoadAdNetworkSettings());
        // The time scale is global and ads set it to 0, so a test that ended during an ad would
        // otherwise leave the next one standing still.
        Time::SetTimeScale(1);
        Services::Attach(world);
        auto fake = std::make_unique<ScriptedAds>();
        // The raw pointer is taken before the move hands ownership to Services; afterwards `fake`
        // is empty.
        ads = fake.get();
        Services::SetAds(std::move(fake));
        Services::SetEvents(std::make_unique<EventRecorder>(&events, &sends));
        Services::SetPurchases(std::make_unique<PurchaseRecorder>(&purchases));
        settings.fieldColors = {Color(1, 0, 0, 1)};
    }

    LevelManager* MakeManager() { return manager = AddLevelManager(world, settings); }
    // A level manager that has started, then the ad controller as MakeAds makes it.
    void MakeManagerAndAds() {
        MakeManager();
        Step(world, 1);
        MakeAds();
    }
    // The ad controller with its consent window; started and its units initialised unless
    // `consent` is false.
    Interstitial* MakeAds(bool initialise = true) {
        // The components and the window reference are put in place together, before the step below
        // lets the controllers run.
        world.Construct("Ads", [&](Node& n) {
            controller = n.AddComponent<Interstitial>();
            rewarded = n.AddComponent<Rewarded>();
            Node* window = world.CreateNode("Consent");
            // Starts closed, so a test can tell whether the controller opened it.
            window->SetActive(false);
            controller->_gdprWindow = Ref<Node>(window);
        });
        Step(world, 1);
        // Consent that does not apply lets the units initialise without anyone confirming. With
        // `initialise` false the test sends Init itself and picks the state.
        if (initialise) ads->Init(ConsentDialogState::DoesNotApply);
        return controller;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto& e : events) n.push_back(e.name);
        return n;
    }
    // Gives an empty string when the event has no \"result\". An index past the end throws, which
    // fails the test instead of reading stray memory.
    std::string Result(std::size_t i) const {
        const AnalyticsValue* v = events.at(i).Get("result");
        return v ? std::get<std::string>(v->Get()) : "";
    }

    World world;
    ScriptedAds* ads = nullptr;
    std::vector<EventRecorder::Event> events;
    std::vector<AnalyticsParams> purchases;
    int sends = 0;
    LevelManager::Settings settings;
    LevelManager* manager = nullptr;
    // Both controllers stay null until MakeAds has run.
    Interstitial* controller = nullptr;
    Rewarded* rewarded = nullptr;
};

}  // namespace gr::test
