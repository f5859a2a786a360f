#pragma once
// Services: the one place the game reaches its outside services. Start takes the program's
// settings and puts the local implementations in place: the simulated ad network, the analytics
// services writing <data folder>/analytics.jsonl, reachability from the settings, and the system
// browser. Used before Start (tests), each service is made on first use from default settings:
// empty identifiers, an unreachable network and AdNetworkSettings' own defaults.
//
// The ad service is driven by the current world: the first use of Ads() in a world adds the
// ServicesSystem, which ticks the service right after input in every frame.
#include "engine/core/Result.h"
#include "engine/scene/World.h"
#include "engine/services/AdCardView.h"
#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"
#include "engine/services/BrowserOpener.h"
#include "engine/services/ServiceSettings.h"

#include <memory>
#include <string>

namespace gr {

class Services {
public:
    // Starts every service afresh (the program may run more than once in a process) with the
    // settings the program read.
    static void Start(ServiceSettings settings, AdNetworkSettings ads);
    // Sends every analytics buffer (at exit; also safe to call more than once).
    static void Shutdown();

    // Adds the ServicesSystem to a new world before its first frame (Ads() adds it on first
    // use otherwise, which must not happen inside another system's step).
    static void Attach(World& world);

    static const ServiceSettings& Settings();
    static AdMediation& Ads();
    // The ad service when one was made, else nullptr (never makes one).
    static AdMediation* AdsIfCreated();
    static EventAnalytics& Events();
    static PurchaseAnalytics& Purchases();
    static NetworkReachability& Network();
    static BrowserOpener& Browser();

    // Tests put their own implementations in place; ResetForTesting drops every service
    // (analytics are flushed first).
    static void SetAds(std::unique_ptr<AdMediation> ads);
    static void SetEvents(std::unique_ptr<EventAnalytics> events);
    static void SetPurchases(std::unique_ptr<PurchaseAnalytics> purchases);
    static void SetNetwork(std::unique_ptr<NetworkReachability> network);
    static void SetBrowser(std::unique_ptr<BrowserOpener> browser);
    static void SetSettings(ServiceSettings settings, AdNetworkSettings ads);
    static void ResetForTesting();
};

// Ticks the ad service once a frame, right after input (see World.h), and after LateUpdate
// brings the simulated network's card to the screen.
class ServicesSystem : public WorldSystem {
public:
    explicit ServicesSystem(World& world);
    ~ServicesSystem() override;
    void AfterInput() override;
    void AfterLateUpdate() override;
    int SystemOrder() const override { return -100; }
    const AdCardView& View() const { return _view; }

private:
    World* _world;
    AdCardView _view;
};

}  // namespace gr
