#include "engine/services/Services.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/AnalyticsLog.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/ui/UISystem.h"

#include <filesystem>

namespace gr {
namespace {

// A null or empty member means "not made yet", and the accessors rely on that. log is shared
// because both analytics services are built on the same one.
struct State {
    std::optional<ServiceSettings> settings;
    std::optional<AdNetworkSettings> adSettings;
    std::unique_ptr<AdMediation> ads;
    std::shared_ptr<AnalyticsLog> log;
    std::unique_ptr<EventAnalytics> events;
    std::unique_ptr<PurchaseAnalytics> purchases;
    std::unique_ptr<NetworkReachability> network;
    std::unique_ptr<BrowserOpener> browser;
    World* tickedWorld = nullptr;  // the world whose ServicesSystem ticks the ad service
};

State& S() {
    static State s;
    return s;
}

const ServiceSettings& SettingsOrDefault() {
    auto& s = S();
    if (!s.settings) {
        s.settings = ServiceSettings{};
    }
    return *s.settings;
}

const AdNetworkSettings& AdSettingsOrDefault() {
    auto& s = S();
    if (!s.adSettings) {
        s.adSettings = AdNetworkSettings{};
    }
    return *s.adSettings;
}

std::shared_ptr<AnalyticsLog> SharedLog() {
    auto& s = S();
    if (!s.log) {
        // The data path is read once, when the log is made; with none set, the log goes to the
        // working directory.
        std::filesystem::path dir = Application::DataPath().empty() ? std::filesystem::path(".") : std::filesystem::path(Application::DataPath());
        s.log = std::make_shared<AnalyticsLog>(dir / "analytics.jsonl");
    }
    return s.log;
}

}  // namespace

void Services::Start(ServiceSettings settings, AdNetworkSettings ads) {
    ResetForTesting();
    SetSettings(std::move(settings), std::move(ads));
}

void Services::Shutdown() {
    auto& s = S();
    // Touches only services that exist, so shutting down never creates one. The flush comes last,
    // after both services have sent their buffers.
    if (s.events) s.events->SendBufferNow();
    if (s.purchases) s.purchases->SendBufferNow();
    if (s.log) s.log->Flush();
}

void Services::SetSettings(ServiceSettings settings, AdNetworkSettings ads) {
    auto& s = S();
    // The identifier has to be read before settings is moved from on the next line.
    Application::SetIdentifier(settings.applicationIdentifier);
    s.settings = std::move(settings);
    s.adSettings = std::move(ads);
}

void Services::Attach(World& world) {
    world.System<ServicesSystem>();
    S().tickedWorld = &world;
}

const ServiceSettings& Services::Settings() { return SettingsOrDefault(); }

AdMediation& Services::Ads() {
    auto& s = S();
    if (!s.ads) {
        // Its own stream, so that ads draw the same numbers whatever else the game draws.
        const std::uint64_t seed = Random::GlobalSeed() * 0x9E3779B97F4A7C15ULL + 0xAD5EEDULL;
        // The settings are copied into the service, so a later SetSettings does not reach it until
        // it is dropped and made again.
        s.ads = std::make_unique<SimulatedAdNetwork>(AdSettingsOrDefault(), seed, Application::IsHeadless());
    }
    World* w = World::Current();
    // Comparing with the last ticked world makes repeated calls cheap, and after Attach on the
    // current world nothing is added here.
    if (w != s.tickedWorld) {
        w->System<ServicesSystem>();
        s.tickedWorld = w;
    }
    return *s.ads;
}

AdMediation* Services::AdsIfCreated() { return S().ads.get(); }

EventAnalytics& Services::Events() {
    auto& s = S();
    if (!s.events) s.events = std::make_unique<LocalEventAnalytics>(SharedLog());
    return *s.events;
}

PurchaseAnalytics& Services::Purchases() {
    auto& s = S();
    if (!s.purchases) s.purchases = std::make_unique<LocalPurchaseAnalytics>(SharedLog());
    return *s.purchases;
}

NetworkReachability& Services::Network() {
    auto& s = S();
    if (!s.network) s.network = std::make_unique<SettingReachability>(SettingsOrDefault().networkReachable);
    return *s.network;
}

BrowserOpener& Services::Browser() {
    auto& s = S();
    if (!s.browser) s.browser = std::make_unique<SystemBrowser>(Application::IsHeadless());
    return *s.browser;
}

// Passing nullptr to one of these setters drops the service, and its accessor then makes the local
// one again on next use.
void Services::SetAds(std::unique_ptr<AdMediation> ads) { S().ads = std::move(ads); }
void Services::SetEvents(std::unique_ptr<EventAnalytics> events) { S().events = std::move(events); }
void Services::SetPurchases(std::unique_ptr<PurchaseAnalytics> purchases) { S().purchases = std::move(purchases); }
void Services::SetNetwork(std::unique_ptr<NetworkReachability> network) { S().network = std::move(network); }
void Services::SetBrowser(std::unique_ptr<BrowserOpener> browser) { S().browser = std::move(browser); }

void Services::ResetForTesting() {
    Shutdown();
    auto& s = S();
    World* ticked = s.tickedWorld;
    // Settings are dropped along with the services, so without a SetSettings the next use loads
    // the built-in ones.
    s = State{};
    s.tickedWorld = ticked;  // that world keeps its system; it ticks whatever service is current
}

ServicesSystem::ServicesSystem(World& world) : _world(&world) {
    // The card's canvas needs the UI system; it is made now rather than in the middle of a
    // frame's system steps, where adding a system is not safe.
    world.System<UISystem>();
}

ServicesSystem::~ServicesSystem() {
    // Another world may have taken over by now, and its entry must stay. Clearing our own matters:
    // a later world at the same address would otherwise look as if it already had the system.
    if (S().tickedWorld == _world) S().tickedWorld = nullptr;
}

void ServicesSystem::AfterInput() {
    auto& s = S();
    // Unscaled time keeps ad countdowns running when the game slows or pauses its clock. Without
    // an ad service the frame does nothing here.
    if (s.ads) s.ads->Tick(_world->GetTime().unscaledDeltaTime, _world->GetInput());
}

}  // namespace gr

namespace gr {

void ServicesSystem::AfterLateUpdate() {
    // The cast gives null both when no service exists and when another implementation was set, and
    // the view then gets no overlay.
    auto* net = dynamic_cast<SimulatedAdNetwork*>(S().ads.get());
    _view.Sync(*_world, net ? net->Overlay() : nullptr);
}

}  // namespace gr
