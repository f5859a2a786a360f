#pragma once
// SimulatedAdNetwork: the local ad mediation service. Loads take a random time and find an ad
// with the settings' fill rate, so the game's retry back-off gets exercised. Showing an ad puts
// a full-screen ad card over the game that counts down on real time and then offers a close
// button; a rewarded card also has a skip button during the countdown, which forfeits the
// reward. While the card (or the mediation debugger) is up it takes every input of the frame,
// so nothing below it sees a touch, click or key.
//
// The simulated player (AdViewer) watches to the end, skips early, or leaves it to a person;
// the card also answers real taps (close or skip button, and the call-to-action button, which
// counts as a click). Every random draw comes from a source seeded with the run's seed.
//
// Order of one show: displayed and revenue paid when the card comes up; clicked when the ad is
// tapped; at close the reward (when it was earned) and then hidden, in one delivery.
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/services/AdMediation.h"
#include "engine/services/ServiceSettings.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gr {

// What is on screen, for whoever draws it (pixels, origin bottom-left).
struct AdOverlay {
    enum class Kind { Ad, Debugger };
    struct Rect {
        Vector2 min{0}, max{0};
        bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };
    Kind kind = Kind::Ad;
    AdFormat format = AdFormat::Interstitial;
    std::string title;        // "Advertisement" or "Mediation debugger"
    std::string networkName;
    float secondsLeft = 0;    // of the countdown
    int countdown = 0;        // whole seconds shown on the card
    bool closeVisible = false;
    bool skipVisible = false; // rewarded ads, during the countdown
    Rect screen, closeButton, actionButton;
    std::vector<std::string> lines;  // the debugger's text
};

class SimulatedAdNetwork : public AdMediation {
public:
    SimulatedAdNetwork(AdNetworkSettings settings, std::uint64_t seed, bool headless);

    void SetSdkKey(const std::string& key) override { _sdkKey = key; }
    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    const SdkConfiguration& Configuration() const override { return _configuration; }
    void SetHasUserConsent(bool consent) override { _consent = consent; }
    bool HasUserConsent() const override { return _consent; }
    void LoadAd(AdFormat format, const std::string& adUnitId) override;
    bool IsAdReady(AdFormat format, const std::string& adUnitId) const override;
    void ShowAd(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) override;
    bool IsShowing() const override { return _overlay.has_value(); }
    void ShowMediationDebugger() override;
    void Tick(float realDeltaTime, InputState& input) override;

    const AdOverlay* Overlay() const { return _overlay ? &*_overlay : nullptr; }
    AdNetworkSettings& Settings() { return _settings; }

    // Counts for the debugger and tests.
    struct UnitStats {
        int loads = 0, fills = 0, failures = 0, shows = 0;
    };
    UnitStats Stats(const std::string& adUnitId) const;
    std::size_t PendingNotifications() const { return _queue.size(); }

    // Error codes of the notifications.
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNotInitialized = -5;
    static constexpr int kErrorNotReady = -24;
    static constexpr int kErrorAlreadyShowing = -23;
    static constexpr int kErrorDisplay = -4205;

private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        float loadLeft = 0;
        AdInfo ad;
        UnitStats stats;
    };
    struct Showing {
        std::string unitId;
        AdInfo ad;
        float elapsed = 0;
        float length = 0;
        bool clicked = false;
        // What the simulated player will do (negative: never).
        float clickAt = -1;
        float closeAt = -1;
    };

    Unit& UnitFor(AdFormat format, const std::string& id);
    void Queue(std::function<void()> notification) { _queue.push_back(std::move(notification)); }
    void Deliver();
    void AdvanceLoads(float dt);
    void AdvanceShow(float dt, InputState& input);
    void Close();
    void LayOut(Vector2Int screen);
    void FillDebuggerLines();

    AdNetworkSettings _settings;
    Random _random;
    bool _headless;
    std::string _sdkKey;
    bool _initializing = false;
    bool _initialized = false;
    float _initLeft = 0;
    bool _consent = false;
    SdkConfiguration _configuration;
    std::map<std::string, Unit> _units;
    std::optional<Showing> _showing;
    std::optional<AdOverlay> _overlay;
    std::vector<std::function<void()>> _queue, _delivering;
};

}  // namespace gr
