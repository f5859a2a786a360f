/*
 * Imitates an ad service with timers and a seeded random stream. Each unit goes from idle to
 * loading to ready to showing and back to idle, with failures returning it to idle early. Calls
 * such as LoadAd and ShowAd only change state and queue notifications; Tick moves the timers, runs
 * the overlay and then delivers the queue, so handlers never run inside the call that caused them.
 * At most one overlay exists at a time, an ad or the debugger page, and while it is up it takes
 * the frame's input.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace gr {

const char* AdFormatName(AdFormat format) { return format == AdFormat::Rewarded ? "rewarded" : "interstitial"; }

namespace {

// Any other text becomes Unknown; the settings parser has already limited it to three values.
ConsentDialogState ConsentFromSetting(const std::string& s) {
    if (s == "applies") return ConsentDialogState::Applies;
    if (s == "does_not_apply") return ConsentDialogState::DoesNotApply;
    return ConsentDialogState::Unknown;
}

const char* ConsentName(ConsentDialogState s) {
    switch (s) {
        case ConsentDialogState::Applies: return "applies";
        case ConsentDialogState::DoesNotApply: return "does not apply";
        default: return "unknown";
    }
}

// Only a press that begins this frame counts, by mouse or by any finger, so a button held down
// since before the overlay appeared does not trigger it.
bool Tapped(const InputState& input, const AdOverlay::Rect& r) {
    if (input.GetMouseButtonDown(0) && r.Contains(input.MousePosition())) return true;
    for (const Touch& t : input.Touches())
        if (t.phase == TouchPhase::Began && r.Contains(t.position)) return true;
    return false;
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings, std::uint64_t seed, bool headless)
    : _settings(std::move(settings)), _random(seed), _headless(headless) {}

// Creates the unit on first use. Its format can change only while it is idle: an id that is
// loading as an interstitial stays one even if a rewarded load is asked for.
SimulatedAdNetwork::Unit& SimulatedAdNetwork::UnitFor(AdFormat format, const std::string& id) {
    Unit& u = _units[id];
    if (u.state == UnitState::Idle) u.format = format;
    return u;
}

SimulatedAdNetwork::UnitStats SimulatedAdNetwork::Stats(const std::string& adUnitId) const {
    // Uses find instead of [], so asking about an unknown unit gives zeros and does not create it.
    auto it = _units.find(adUnitId);
    return it == _units.end() ? UnitStats{} : it->second.stats;
}

void SimulatedAdNetwork::Initialize() {
    // Repeated calls are ignored, both during the wait and after it. A missing key sets neither
    // flag, so a later call can still succeed once a key is there.
    if (_initialized || _initializing) return;
    if (_sdkKey.empty()) {
        Log::Error("ads: no SDK key was set; the ad service stays off");
        return;
    }
    _initializing = true;
    _initLeft = _settings.initSeconds;
}

void SimulatedAdNetwork::LoadAd(AdFormat format, const std::string& adUnitId) {
    Unit& u = UnitFor(format, adUnitId);
    // An early load counts as both a load and a failure, and the unit stays idle, so the game can
    // ask again after Initialized.
    if (!_initialized) {
        ++u.stats.loads;
        ++u.stats.failures;
        Queue([this, adUnitId, format] {
            Events(format).LoadFailed.Emit(adUnitId, AdError{kErrorNotInitialized, "the ad service is not initialised"});
        });
        return;
    }
    // A unit that is loading, ready or showing ignores the request: no event follows and the load
    // count stays the same.
    if (u.state != UnitState::Idle) return;
    u.state = UnitState::Loading;
    u.loadLeft = _random.Range(_settings.minLoadSeconds, _settings.maxLoadSeconds);
    ++u.stats.loads;
}

bool SimulatedAdNetwork::IsAdReady(AdFormat format, const std::string& adUnitId) const {
    auto it = _units.find(adUnitId);
    return it != _units.end() && it->second.format == format && it->second.state == UnitState::Ready;
}

void SimulatedAdNetwork::ShowAd(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.format = format;
    info.placement = placement;
    // The queued function runs after ShowAd has returned, so it holds copies of everything it
    // reports. The failure reaches the game through DisplayFailed, not as a return value.
    auto fail = [&](int code, std::string message, const AdInfo& ad) {
        Queue([this, adUnitId, format, code, message, ad] { Events(format).DisplayFailed.Emit(adUnitId, AdError{code, message}, ad); });
    };
    // The debugger page blocks an ad as well. The unit is not touched on this path, so a ready ad
    // stays ready for another try.
    if (_overlay) return fail(kErrorAlreadyShowing, "another ad is on screen", info);
    auto it = _units.find(adUnitId);
    if (it == _units.end() || it->second.format != format || it->second.state != UnitState::Ready)
        return fail(kErrorNotReady, "no ad is ready for this unit", info);
    Unit& u = it->second;
    u.ad.placement = placement;
    const AdInfo ad = u.ad;
    // A ready ad that fails to show is used up, as a real one would be.
    if (_random.Chance(_settings.displayFailRate)) {
        u.state = UnitState::Idle;
        return fail(kErrorDisplay, "the ad could not be displayed", ad);
    }
    u.state = UnitState::Showing;
    ++u.stats.shows;

    Showing s;
    s.unitId = adUnitId;
    s.ad = ad;
    s.length = format == AdFormat::Rewarded ? _settings.rewardedSeconds : _settings.interstitialSeconds;
    AdViewer viewer = _settings.viewer;
    if (viewer == AdViewer::Player && _headless) viewer = AdViewer::Watch;  // nobody at the screen
    // Both draws are made for every ad shown, even if no click follows or a person is watching, so
    // these settings do not change how the stream is used at this point.
    const bool clicks = _random.Chance(_settings.clickRate);
    const float clickFraction = _random.Range(0.2f, 0.8f);
    if (viewer != AdViewer::Player) {
        // With a 10 second rewarded ad, an early closer set to 2 seconds and a click fraction of
        // 0.5, closeAt is 2 and clickAt is 1. An interstitial always runs to its full length here.
        s.closeAt = s.length;
        if (viewer == AdViewer::CloseEarly && format == AdFormat::Rewarded)
            s.closeAt = std::min(_settings.closeEarlyAfterSeconds, s.length);
        if (clicks) s.clickAt = clickFraction * s.closeAt;  // a click comes before leaving
    }
    _showing = s;
    _overlay = AdOverlay{};
    _overlay->kind = AdOverlay::Kind::Ad;
    _overlay->format = format;
    _overlay->title = "Advertisement";
    _overlay->networkName = ad.networkName;
    _overlay->secondsLeft = s.length;
    _overlay->countdown = static_cast<int>(std::ceil(s.length));
    _overlay->closeVisible = s.length <= 0;
    _overlay->skipVisible = format == AdFormat::Rewarded && s.length > 0;
    // Queue order is delivery order: Displayed reaches the handlers before RevenuePaid, and both
    // come with the next Deliver.
    Queue([this, adUnitId, format, ad] { Events(format).Displayed.Emit(adUnitId, ad); });
    Queue([this, adUnitId, format, ad] { Events(format).RevenuePaid.Emit(adUnitId, ad); });
}

void SimulatedAdNetwork::ShowMediationDebugger() {
    if (_overlay) return;
    AdOverlay o;
    o.kind = AdOverlay::Kind::Debugger;
    o.title = "Mediation debugger";
    o.closeVisible = true;
    _overlay = std::move(o);
    FillDebuggerLines();
    if (_headless) {
        // Nobody could close it: its page goes to the log instead.
        for (const auto& line : _overlay->lines) Log::Info("ads debugger: {}", line);
        _overlay.reset();
    }
}

// Needs an overlay to exist. It is called again each frame while the page is open, so the figures
// follow the loads in progress.
void SimulatedAdNetwork::FillDebuggerLines() {
    auto& lines = _overlay->lines;
    lines.clear();
    // The key itself is never shown, only whether one is set.
    lines.push_back(_sdkKey.empty() ? "SDK key: missing" : "SDK key: set (" + std::to_string(_sdkKey.size()) + " characters)");
    lines.push_back(std::string("initialised: ") + (_initialized ? "yes" : _initializing ? "in progress" : "no"));
    lines.push_back(std::string("user consent: ") + (_consent ? "given" : "not given"));
    lines.push_back(std::string("consent dialog: ") + ConsentName(_configuration.consentDialogState));
    lines.push_back("country: " + (_configuration.countryCode.empty() ? std::string("-") : _configuration.countryCode));
    char buf[160];
    std::snprintf(buf, sizeof buf, "fill rate %.0f%%, load %.1f..%.1f s", _settings.fillRate * 100.0, _settings.minLoadSeconds,
                  _settings.maxLoadSeconds);
    lines.push_back(buf);
    for (const auto& [id, u] : _units) {
        // Indexed by the numeric value of UnitState, so the order of the names must match the
        // order of the enum.
        static const char* kStates[] = {"idle", "loading", "ready", "showing"};
        // Unit identifiers are configuration: the page shows their last four digits only.
        const std::string masked = id.size() > 4 ? std::string(id.size() - 4, '*') + id.substr(id.size() - 4) : std::string(id.size(), '*');
        // snprintf cuts a long line to fit the buffer, so a very long identifier shortens the text
        // instead of overrunning it.
        std::snprintf(buf, sizeof buf, "%s %s: %s, loads %d, fills %d, failures %d, shows %d", AdFormatName(u.format), masked.c_str(),
                      kStates[static_cast<int>(u.state)], u.stats.loads, u.stats.fills, u.stats.failures, u.stats.shows);
        lines.push_back(buf);
    }
}

void SimulatedAdNetwork::AdvanceLoads(float dt) {
    // Initialisation finishes only in a tick, even with initSeconds 0. The configuration is filled
    // in before its copy is queued, so handlers and the debugger page see the same values.
    if (_initializing) {
        _initLeft -= dt;
        if (_initLeft <= 0) {
            _initializing = false;
            _initialized = true;
            _configuration.consentDialogState = ConsentFromSetting(_settings.consentDialogState);
            _configuration.countryCode = _settings.countryCode;
            Queue([this, config = _configuration] { Initialized.Emit(config); });
        }
    }
    for (auto& [id, u] : _units) {
        if (u.state != UnitState::Loading) continue;
        u.loadLeft -= dt;
        if (u.loadLeft > 0) continue;
        // Copies for the queued functions, which run after this loop has moved on to other units.
        const std::string unitId = id;
        const AdFormat format = u.format;
        if (_random.Chance(_settings.fillRate)) {
            // The index needs a non-empty list, which the settings parser guarantees by refusing
            // an empty one.
            const auto& net = _settings.networks[static_cast<std::size_t>(_random.Range(0, static_cast<int>(_settings.networks.size())))];
            const double revenue = _random.Range(static_cast<float>(net.minRevenue), static_cast<float>(net.maxRevenue));
            const bool unknown = _random.Chance(_settings.unknownRevenueRate);
            u.state = UnitState::Ready;
            ++u.stats.fills;
            // A revenue the network cannot state as a finite amount is reported as unknown.
            u.ad = AdInfo{unitId, format, net.name, {}, unknown || !std::isfinite(revenue) ? -1.0 : revenue};
            Queue([this, unitId, format, ad = u.ad] { Events(format).Loaded.Emit(unitId, ad); });
        } else {
            // Back to idle, so a handler of LoadFailed can call LoadAd again straight away.
            u.state = UnitState::Idle;
            ++u.stats.failures;
            Queue([this, unitId, format] { Events(format).LoadFailed.Emit(unitId, AdError{kErrorNoFill, "no fill"}); });
        }
    }
}

void SimulatedAdNetwork::LayOut(Vector2Int screen) {
    // The lower limit of 1 keeps the sizes positive for a window with no area. On a 1000 by 500
    // screen, size is 50 and margin 20, so the close button spans (930, 430) to (980, 480) and the
    // action button (200, 60) to (800, 100).
    const float w = static_cast<float>(std::max(1, screen.x));
    const float h = static_cast<float>(std::max(1, screen.y));
    const float size = std::max(32.0f, 0.1f * std::min(w, h));
    const float margin = 0.4f * size;
    auto& o = *_overlay;
    o.screen = {{0, 0}, {w, h}};
    o.closeButton = {{w - margin - size, h - margin - size}, {w - margin, h - margin}};
    o.actionButton = {{0.2f * w, 0.12f * h}, {0.8f * w, 0.12f * h + std::max(40.0f, 0.08f * h)}};
}

void SimulatedAdNetwork::Close() {
    // A copy, because the reset on the next line destroys the original and the queued events still
    // need its data.
    Showing s = *_showing;
    _showing.reset();
    _overlay.reset();
    auto it = _units.find(s.unitId);
    // The unit is idle before Hidden is delivered, so a handler can load the next ad from there.
    if (it != _units.end()) it->second.state = UnitState::Idle;  // used up; the game loads the next
    const AdFormat format = s.ad.format;
    // The reward depends on time watched, not on how the ad was closed: 2 of 10 seconds pays
    // nothing. It is queued ahead of Hidden, so the game knows about the reward by the time the ad
    // is gone.
    if (format == AdFormat::Rewarded && s.elapsed >= s.length) {
        const AdReward reward{_settings.rewardLabel, _settings.rewardAmount};
        Queue([this, id = s.unitId, reward, ad = s.ad] { RewardedEvents.RewardReceived.Emit(id, reward, ad); });
    }
    Queue([this, id = s.unitId, format, ad = s.ad] { Events(format).Hidden.Emit(id, ad); });
}

void SimulatedAdNetwork::AdvanceShow(float dt, InputState& input) {
    if (!_overlay) return;
    LayOut(input.screenSize);
    AdOverlay& o = *_overlay;
    if (o.kind == AdOverlay::Kind::Debugger) {
        FillDebuggerLines();
        if (Tapped(input, o.closeButton) || input.GetKeyDown(Key::Escape)) _overlay.reset();
    } else {
        Showing& s = *_showing;
        s.elapsed += dt;
        o.secondsLeft = std::max(0.0f, s.length - s.elapsed);
        // The small offset stops a remainder of 4.0005 from showing as 5: the ceiling of 3.9995 is
        // 4. At zero the result is still 0.
        o.countdown = static_cast<int>(std::ceil(o.secondsLeft - 1e-3f));  // summed frame times run a hair over
        o.closeVisible = s.elapsed >= s.length;
        o.skipVisible = s.ad.format == AdFormat::Rewarded && !o.closeVisible;
        // Reports at most one click per ad, whether it comes from a person or from the simulated
        // player.
        auto click = [&] {
            if (s.clicked) return;
            s.clicked = true;
            Queue([this, id = s.unitId, format = s.ad.format, ad = s.ad] { Events(format).Clicked.Emit(id, ad); });
        };
        // The same rectangle serves as skip and close button. A tap there wins over the action
        // button, so one press cannot both leave and click.
        const bool closeTapped = (o.closeVisible || o.skipVisible) && Tapped(input, o.closeButton);
        if (!closeTapped && Tapped(input, o.actionButton)) click();
        // Tested before closing, so a long frame that passes both times still reports the click,
        // and reports it before Hidden.
        if (s.clickAt >= 0 && s.elapsed >= s.clickAt) click();
        // Close destroys what s and o refer to, so neither may be used after this call.
        if (closeTapped || (s.closeAt >= 0 && s.elapsed >= s.closeAt)) Close();
    }
    // The overlay was up this frame: nothing below it sees the frame's input.
    input.Clear();
}

void SimulatedAdNetwork::Deliver() {
    // Handlers run from a separate list, so whatever they queue waits for the next Tick. This
    // keeps the loop's iterators valid and stops a handler that reloads on every failure from
    // looping forever within one frame.
    _delivering.swap(_queue);
    for (auto& n : _delivering) n();
    _delivering.clear();
}

void SimulatedAdNetwork::Tick(float realDeltaTime, InputState& input) {
    // A negative, infinite or NaN frame time counts as zero, so timers never run backwards or get
    // stuck on NaN.
    const float dt = std::isfinite(realDeltaTime) ? std::max(0.0f, realDeltaTime) : 0.0f;
    // Delivery comes last, so events produced by loads and by the overlay in this tick are heard
    // in the same frame.
    AdvanceLoads(dt);
    AdvanceShow(dt, input);
    Deliver();
}

}  // namespace gr
