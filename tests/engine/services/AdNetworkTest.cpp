/*
 * Drives a simulated ad network through whole ad lifetimes and checks which notifications come
 * out, in what order and on which frame. AdsFixture installs the network in Services, subscribes
 * to its signals and turns each notification into a log line, while stepping the World moves
 * loading, showing and delivery along. Use() comes first, then Ready(), which initialises, then
 * LoadBoth(); the last two clear the log so that a test compares just what follows. The signal,
 * retry and same-seed tests do without the fixture, and the last of these ticks a network of its
 * own.
 */
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

// The debugger test searches the log for this identifier in full and for its last four digits,
// ccdd, so a change here must be carried over there.
const std::string kInter = "00112233aabbccdd";
const std::string kRewarded = "ffeeddcc44332211";

// Leaves no outcome to chance: the rates are 0 or 1, and the shortest and longest load are equal.
// At 1/60 s a frame, initialising takes about 6 frames, a load 30, an interstitial 120 and a
// rewarded ad 180. The step counts in the tests rely on these figures.
AdNetworkSettings Quick() {
    AdNetworkSettings s;
    s.fillRate = 1;
    s.minLoadSeconds = s.maxLoadSeconds = 0.5f;
    s.initSeconds = 0.1f;
    s.interstitialSeconds = 2;
    s.rewardedSeconds = 3;
    s.clickRate = 0;
    s.displayFailRate = 0;
    return s;
}

// Records every notification of both units as "unit.event" lines, with the frame it came in.
class AdsFixture : public test::Fixture {
protected:
    void Use(AdNetworkSettings settings, bool headless = true) {
        // Starting from a reset lets one test call Use() several times. Handlers sit on the
        // network's own signals, so each call has to subscribe them again.
        Services::ResetForTesting();
        auto net = std::make_unique<SimulatedAdNetwork>(std::move(settings), 7, headless);
        // The pointer is taken before the move, because Services owns the network from then on.
        // Both network and ads are good only until the next Use() replaces it.
        network = net.get();
        Services::SetAds(std::move(net));
        ads = &Services::Ads();
        ads->Initialized.Subscribe([this](const SdkConfiguration& c) {
            config = c;
            Add("initialized");
        });
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
            // The handlers outlive this loop, so [=, this] gives each its own copy of the prefix;
            // a reference to u would dangle by the time a signal is emitted.
            const std::string u = AdFormatName(f);
            auto& e = ads->Events(f);
            e.Loaded.Subscribe([=, this](const std::string&, const AdInfo&) { Add(u + ".loaded"); });
            e.LoadFailed.Subscribe([=, this](const std::string&, const AdError& err) {
                Add(u + ".loadFailed");
                lastError = err;
            });
            e.Displayed.Subscribe([=, this](const std::string&, const AdInfo&) { Add(u + ".displayed"); });
            e.DisplayFailed.Subscribe([=, this](const std::string&, const AdError& err, const AdInfo&) {
                Add(u + ".displayFailed");
                lastError = err;
            });
            e.Clicked.Subscribe([=, this](const std::string&, const AdInfo&) { Add(u + ".clicked"); });
            e.Hidden.Subscribe([=, this](const std::string&, const AdInfo&) { Add(u + ".hidden"); });
            // Holds the latest payment only, so a test has to look at it before the next ad is
            // shown.
            e.RevenuePaid.Subscribe([=, this](const std::string&, const AdInfo& a) {
                Add(u + ".revenue");
                revenue = a;
            });
            e.RewardReceived.Subscribe([=, this](const std::string&, const AdReward&, const AdInfo&) { Add(u + ".reward"); });
        }
    }
    void Add(const std::string& s) { log.Add(s); }
    void Ready() {
        ads->SetSdkKey(std::string(86, 'k'));
        ads->Initialize();
        // Ten frames are about 0.17 s, past the 0.1 s that Quick() sets. The "initialized" line
        // has arrived by then and is cleared below.
        test::Step(world, 10);
        ASSERT_TRUE(ads->IsInitialized());
        log.Clear();
    }
    void LoadBoth() {
        ads->LoadInterstitial(kInter);
        ads->LoadRewardedAd(kRewarded);
        // Forty frames are about 0.67 s, enough for a 0.5 s load. With a longer load or a fill
        // rate below 1 the assertions below could fail.
        test::Step(world, 40);
        ASSERT_TRUE(ads->IsInterstitialReady(kInter));
        ASSERT_TRUE(ads->IsRewardedAdReady(kRewarded));
        log.Clear();
    }
    // Runs frames until the card is gone (at most 20 s).
    void RunUntilClosed() {
        test::StepUntil(world, [&] { return !ads->IsShowing(); }, 20);
        // Notifications are delivered on a tick and not inside a call, so one more frame lets
        // through whatever was queued as the ad closed.
        test::Step(world);
    }

    World world;
    SimulatedAdNetwork* network = nullptr;
    AdMediation* ads = nullptr;
    test::CallLog log;
    SdkConfiguration config;
    AdError lastError;
    AdInfo revenue;
};

// Emitting 1 runs the first handler, which removes itself and the second and adds a third. The
// second must then stay silent although it was subscribed when delivery began, and the third must
// wait for the next Emit.
TEST(ServiceSignal, HandlersMayUnsubscribeDuringDelivery) {
    ServiceSignal<int> signal;
    std::vector<std::string> heard;
    int second = 0;
    // The lambda refers to first and second before either has its identifier. That works because
    // both are read during Emit, after the two assignments are done.
    const int first = signal.Subscribe([&](int v) {
        heard.push_back("first " + std::to_string(v));
        signal.Unsubscribe(first);   // a one-shot listener
        signal.Unsubscribe(second);  // and it takes another one with it
        signal.Subscribe([&](int w) { heard.push_back("late " + std::to_string(w)); });
    });
    second = signal.Subscribe([&](int v) { heard.push_back("second " + std::to_string(v)); });
    signal.Emit(1);
    signal.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "late 2"}));
    EXPECT_EQ(signal.Count(), 1u);
}

// Attempts count from 1 and the delay is 2 to the power of the attempt, held at 64: attempt 3
// waits 8 s, and attempt 7 would give 128 but stays at 64.
TEST(AdRetry, DelaysDoubleUpToSixtyFourSeconds) {
    const float expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (int attempt = 1; attempt <= 8; ++attempt) EXPECT_EQ(AdRetryDelaySeconds(attempt), expected[attempt - 1]) << attempt;
}

TEST_F(AdsFixture, InitialisesWithConsentStateAndCountryOnTheFrameTick) {
    auto s = Quick();
    s.consentDialogState = "does_not_apply";
    s.countryCode = "NL";
    Use(s);
    ads->LoadInterstitial(kInter);  // before initialisation: fails
    ads->SetSdkKey(std::string(86, 'k'));
    ads->Initialize();
    EXPECT_TRUE(log.Lines().empty()) << "nothing is delivered inside a call";
    // A single frame delivers the failure of the early load, well before the 0.1 s of initialising
    // are over.
    test::Step(world);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"interstitial.loadFailed"}));
    EXPECT_EQ(lastError.code, SimulatedAdNetwork::kErrorNotInitialized);
    // With the frame above this makes 7 frames, about 0.117 s, just past the 0.1 s set in Quick().
    test::Step(world, 6);
    EXPECT_EQ(log.Lines().back(), "initialized");
    EXPECT_EQ(config.consentDialogState, ConsentDialogState::DoesNotApply);
    EXPECT_EQ(config.countryCode, "NL");
    // A consent dialog that does not apply is no consent: the flag stays false until the game sets
    // it.
    EXPECT_FALSE(ads->HasUserConsent());
    ads->SetHasUserConsent(true);
    EXPECT_TRUE(ads->HasUserConsent());
}

// The game's loader: after each failure it waits AdRetryDelaySeconds(attempt) and loads again.
TEST_F(AdsFixture, BackOffThroughFailingLoadsUntilAnAdFills) {
    auto s = Quick();
    s.fillRate = 0;
    Use(s);
    Ready();
    int retryAttempt = 0;
    // A negative value means that no retry is due. The failure handler just notes the time, and
    // the frame loop below makes the call, so a load is not started from inside a notification.
    double retryAt = -1;
    std::vector<double> failedAt, loadedAt;
    ads->InterstitialEvents.LoadFailed.Subscribe([&](const std::string&, const AdError& e) {
        EXPECT_EQ(e.code, SimulatedAdNetwork::kErrorNoFill);
        failedAt.push_back(world.GetTime().unscaledTime);
        ++retryAttempt;
        retryAt = world.GetTime().unscaledTime + AdRetryDelaySeconds(retryAttempt);
    });
    ads->InterstitialEvents.Loaded.Subscribe([&](const std::string&, const AdInfo&) {
        loadedAt.push_back(world.GetTime().unscaledTime);
        retryAttempt = 0;
    });
    const double start = world.GetTime().unscaledTime;
    ads->LoadInterstitial(kInter);
    const float dt = 0.05f;
    while (failedAt.size() < 7) {
        test::Step(world, 1, dt);
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // push a retry one frame later.
        if (retryAt >= 0 && world.GetTime().unscaledTime + 1e-6 >= retryAt) {
            retryAt = -1;
            ads->LoadInterstitial(kInter);
        }
        // Stops a loop that makes no progress. Seven failures need 7 loads of 0.5 s and waits of 2
        // + 4 + ... + 64 = 126 s, so about 130 s in all.
        ASSERT_LT(world.GetTime().unscaledTime - start, 400);
    }
    // Each load takes 0.5 s; the waits between a failure and the next failure grow 2, 4, ... 64.
    const double gaps[] = {2, 4, 8, 16, 32, 64};
    // The first gap is 2 + 0.5 = 2.5 s and the last 64 + 0.5 = 64.5 s. The margin of two frames is
    // there because both the retry and the end of the load fall on frame boundaries.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(failedAt[i + 1] - failedAt[i], gaps[i] + 0.5, 2 * dt) << i;
    EXPECT_EQ(retryAttempt, 7);
    EXPECT_FALSE(ads->IsInterstitialReady(kInter));

    // The network fills again: the next retry loads and the count starts over.
    network->Settings().fillRate = 1;
    while (loadedAt.empty()) {
        test::Step(world, 1, dt);
        if (retryAt >= 0 && world.GetTime().unscaledTime + 1e-6 >= retryAt) {
            retryAt = -1;
            ads->LoadInterstitial(kInter);
        }
        ASSERT_LT(world.GetTime().unscaledTime - start, 600);
    }
    // The seventh failure asked for the seventh delay, which is the capped 64 s, and the load adds
    // 0.5 s.
    EXPECT_NEAR(loadedAt[0] - failedAt.back(), 64.5, 2 * dt);
    EXPECT_EQ(retryAttempt, 0);
    EXPECT_TRUE(ads->IsInterstitialReady(kInter));
    auto st = network->Stats(kInter);
    // Seven loads failed and the eighth filled, so loads equal failures plus fills.
    EXPECT_EQ(st.loads, 8);
    EXPECT_EQ(st.failures, 7);
    EXPECT_EQ(st.fills, 1);
}

TEST_F(AdsFixture, RewardedNotificationsComeInOrderAndTheRewardNeedsTheWholeAd) {
    struct Case {
        const char* what;
        AdViewer viewer;
        float clickRate;
        std::vector<std::string> expected;
    } cases[] = {
        {"watched", AdViewer::Watch, 0, {"rewarded.displayed", "rewarded.revenue", "rewarded.reward", "rewarded.hidden"}},
        {"watched and clicked", AdViewer::Watch, 1,
         {"rewarded.displayed", "rewarded.revenue", "rewarded.clicked", "rewarded.reward", "rewarded.hidden"}},
        {"closed early", AdViewer::CloseEarly, 0, {"rewarded.displayed", "rewarded.revenue", "rewarded.hidden"}},
        {"clicked, closed early", AdViewer::CloseEarly, 1, {"rewarded.displayed", "rewarded.revenue", "rewarded.clicked", "rewarded.hidden"}},
    };
    // Each round builds a fresh network, and Ready() and LoadBoth() clear the log, so no lines
    // carry over from the case before.
    for (auto& c : cases) {
        auto s = Quick();
        s.viewer = c.viewer;
        s.clickRate = c.clickRate;
        // One second is well inside the 3 s of the rewarded ad, so CloseEarly ends it before the
        // reward is earned. The Watch cases ignore this value.
        s.closeEarlyAfterSeconds = 1;
        Use(s);
        Ready();
        LoadBoth();
        ads->ShowRewardedAd(kRewarded, "booster");
        EXPECT_TRUE(ads->IsShowing()) << c.what;
        // The ad is used up at the moment it is shown, not when it closes.
        EXPECT_FALSE(ads->IsRewardedAdReady(kRewarded)) << c.what;
        RunUntilClosed();
        EXPECT_EQ(log.Lines(), c.expected) << c.what;
        EXPECT_EQ(revenue.placement, "booster") << c.what;
        EXPECT_EQ(revenue.adUnitIdentifier, kRewarded) << c.what;
        EXPECT_FALSE(revenue.networkName.empty()) << c.what;
        EXPECT_GE(revenue.revenue, 0.0) << c.what;
        EXPECT_FALSE(ads->IsRewardedAdReady(kRewarded)) << "an ad shows once: " << c.what;
        // The two units are independent: showing the rewarded ad leaves the loaded interstitial
        // ready.
        EXPECT_TRUE(ads->IsInterstitialReady(kInter)) << c.what;
    }
}

TEST_F(AdsFixture, APersonAtTheScreenSkipsOrClosesWithTaps) {
    auto s = Quick();
    s.viewer = AdViewer::Player;
    Use(s, /*headless*/ false);
    Ready();
    SyntheticInput in(world.GetInput());
    // Press and release fall in separate frames, so each tap takes two frames of the ad's time.
    auto tap = [&](AdOverlay::Rect r) {
        Vector2 p = (r.min + r.max) * 0.5f;
        in.MouseDown(p);
        test::Step(world);
        in.MouseUp(p);
        test::Step(world);
    };

    // Skip during the countdown: no reward.
    LoadBoth();
    ads->ShowRewardedAd(kRewarded);
    test::Step(world, 30);
    ASSERT_NE(network->Overlay(), nullptr);
    EXPECT_TRUE(network->Overlay()->skipVisible);
    // After 30 frames 2.5 s are left, and the number shown is still 3.
    EXPECT_EQ(network->Overlay()->countdown, 3 - 0);  // 0.5 s seen of 3 s: "3" still
    tap(network->Overlay()->actionButton);
    // The tap on the action button reported a click but left the card up. Some 34 of the ad's 180
    // frames have passed here, so closing now hides it without a reward.
    tap(network->Overlay()->closeButton);
    test::Step(world);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"rewarded.displayed", "rewarded.revenue", "rewarded.clicked", "rewarded.hidden"}));

    // An interstitial has no skip: a tap on the close spot does nothing until the countdown ends.
    log.Clear();
    ads->ShowInterstitial(kInter);
    test::Step(world, 6);
    EXPECT_FALSE(network->Overlay()->closeVisible);
    // The button has a rectangle even while it is not visible, which is what lets the test tap
    // that spot.
    tap(network->Overlay()->closeButton);
    EXPECT_TRUE(ads->IsShowing());
    // With the 6 frames and the tap before, 128 frames have run, past the 120 of the interstitial.
    // With AdViewer::Player the card still waits for a tap.
    test::Step(world, 120);
    EXPECT_TRUE(network->Overlay()->closeVisible);
    EXPECT_EQ(network->Overlay()->countdown, 0);
    tap(network->Overlay()->closeButton);
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"interstitial.displayed", "interstitial.revenue", "interstitial.hidden"}));
}

// A component that records what input it sees.
struct InputSpy : Component {
    // Touches and the key count on every frame they are held, a click only on the frame the button
    // goes down. A held touch that got through would thus raise its count frame after frame.
    int touchFrames = 0, clicks = 0, keys = 0;
    void Update() override {
        if (Input::TouchCount() > 0) ++touchFrames;
        if (Input::GetMouseButtonDown(0)) ++clicks;
        if (Input::GetKey(Key::Space)) ++keys;
    }
};

TEST_F(AdsFixture, TheCardSwallowsAllInputWhileItIsUp) {
    auto s = Quick();
    Use(s);
    Ready();
    LoadBoth();
    auto* spy = world.CreateNode("spy")->AddComponent<InputSpy>();
    SyntheticInput in(world.GetInput());
    // The touch and the key begin before the ad and are not released, so the 60 frames under the
    // card would raise both counts from 1 if input still got through.
    in.TouchBegan(1, {100, 100});
    in.KeyDown(Key::Space);
    test::Step(world);
    EXPECT_EQ(spy->touchFrames, 1);
    EXPECT_EQ(spy->keys, 1);

    ads->ShowInterstitial(kInter);
    in.MouseDown({270, 480});
    in.TouchMoved(1, {120, 100});
    test::Step(world, 30);
    in.MouseUp({270, 480});
    test::Step(world, 30);
    EXPECT_EQ(spy->touchFrames, 1);
    EXPECT_EQ(spy->clicks, 0);
    EXPECT_EQ(spy->keys, 1);

    // The card is drawn on top of every canvas, counting down (2 s ad, 1 s seen).
    const auto& view = world.GetSystem<ServicesSystem>()->View();
    ASSERT_NE(view.Root(), nullptr);
    EXPECT_TRUE(view.Root()->ActiveSelf());
    EXPECT_EQ(view.CountdownText(), "1");
    const auto& batches = UISystem::Of(world).Batches();
    ASSERT_FALSE(batches.empty());
    // Batches are in drawing order, so the last one is on top, and its canvas must carry the
    // card's sorting order.
    EXPECT_EQ(batches.back().canvas->sortingOrder, AdCardView::kSortingOrder);

    RunUntilClosed();
    EXPECT_FALSE(view.Root()->ActiveSelf());
    in.MouseDown({10, 10});
    test::Step(world);
    EXPECT_EQ(spy->clicks, 1) << "input reaches the game again once the card is gone";
}

TEST_F(AdsFixture, ShowingWithoutAReadyAdFailsToDisplayAndAFailedDisplayUsesTheAdUp) {
    auto s = Quick();
    Use(s);
    Ready();
    ads->ShowRewardedAd(kRewarded, "offer");
    // The refusal is visible at once, while its notification waits for the next frame.
    EXPECT_FALSE(ads->IsShowing());
    test::Step(world);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"rewarded.displayFailed"}));
    EXPECT_EQ(lastError.code, SimulatedAdNetwork::kErrorNotReady);

    // Settings() gives access to the values of the running network, so a test can change its
    // behaviour without another Use().
    network->Settings().displayFailRate = 1;
    LoadBoth();
    ads->ShowInterstitial(kInter);
    test::Step(world);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"interstitial.displayFailed"}));
    EXPECT_EQ(lastError.code, SimulatedAdNetwork::kErrorDisplay);
    EXPECT_FALSE(ads->IsInterstitialReady(kInter));

    // A second ad while one is up fails too.
    network->Settings().displayFailRate = 0;
    LoadBoth();
    ads->ShowInterstitial(kInter);
    // LoadBoth() made sure that this ad is ready, so the open interstitial is the one reason left
    // for the failure.
    ads->ShowRewardedAd(kRewarded);
    test::Step(world);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"interstitial.displayed", "interstitial.revenue", "rewarded.displayFailed"}));
    EXPECT_EQ(lastError.code, SimulatedAdNetwork::kErrorAlreadyShowing);
}

TEST(SimulatedAdNetwork, TheSameSeedGivesTheSameAds) {
    auto run = [](std::uint64_t seed) {
        World world;
        AdNetworkSettings s = Quick();
        // Half the loads fail, load times range from 0.1 to 2 s and two networks compete, so a
        // different seed has many places to show up in the output.
        s.fillRate = 0.5f;
        s.minLoadSeconds = 0.1f;
        s.maxLoadSeconds = 2;
        s.networks = {{"A", 0.001, 0.01}, {"B", 0.002, 0.02}};
        SimulatedAdNetwork net(s, seed, true);
        std::vector<std::string> out;
        net.InterstitialEvents.Loaded.Subscribe([&](const std::string&, const AdInfo& a) {
            // Frame, network and revenue go into one string, so a difference in timing or in
            // choice makes the lists unequal.
            out.push_back(std::to_string(world.GetTime().frameCount) + " " + a.networkName + " " + std::to_string(a.revenue));
        });
        net.InterstitialEvents.LoadFailed.Subscribe([&](const std::string&, const AdError&) {
            out.push_back(std::to_string(world.GetTime().frameCount) + " fail");
        });
        net.SetSdkKey(std::string(86, 'k'));
        net.Initialize();
        for (int frame = 0; frame < 600; ++frame) {
            world.Frame(1.0f / 60);
            net.Tick(1.0f / 60, world.GetInput());
            if (!net.IsInterstitialReady("u")) net.LoadInterstitial("u");
            else net.ShowInterstitial("u");
            // A tick of 10 s carries the ad past its 2 s end within the same frame, leaving more
            // of the 600 frames for loads.
            if (net.IsShowing()) net.Tick(10, world.GetInput());  // watched at once
        }
        return out;
    };
    const auto a = run(3), b = run(3), c = run(4);
    // Guards the comparison below, since two empty or very short lists would be equal without
    // proving anything.
    EXPECT_GT(a.size(), 10u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(AdsFixture, DebuggerShowsStateButNeverTheKey) {
    std::vector<std::string> lines;
    // Set before the key is handed over, so lines logged while initialising are searched as well.
    Log::SetObserver([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
    // 2 + 84 = 86 characters. The rare opening "Zq" lets the search for "Zqxxxx" below also catch
    // a key that was printed only in part.
    const std::string key = "Zq" + std::string(84, 'x');
    Use(Quick());
    ads->SetSdkKey(key);
    ads->Initialize();
    test::Step(world, 10);
    ads->LoadInterstitial(kInter);
    test::Step(world, 40);
    ads->ShowMediationDebugger();  // headless: to the log
    // The observer refers to the local lines, so it is removed before that vector goes away.
    Log::SetObserver({});
    ASSERT_FALSE(lines.empty());
    std::string all;
    for (auto& l : lines) all += l + "\n";
    EXPECT_NE(all.find("SDK key: set (86 characters)"), std::string::npos) << all;
    // Unit identifiers show their last four digits only.
    EXPECT_NE(all.find("interstitial ************ccdd: ready, loads 1, fills 1"), std::string::npos) << all;
    EXPECT_EQ(all.find(kInter), std::string::npos);
    EXPECT_EQ(all.find(key), std::string::npos);
    EXPECT_EQ(all.find("Zqxxxx"), std::string::npos);

    // With a screen it stays up, takes the input, and Escape closes it.
    Use(Quick(), /*headless*/ false);
    // Neither a key nor Initialize() is needed for the debugger to open, and while open it counts
    // as showing.
    ads->ShowMediationDebugger();
    ASSERT_TRUE(ads->IsShowing());
    EXPECT_EQ(network->Overlay()->kind, AdOverlay::Kind::Debugger);
    SyntheticInput(world.GetInput()).KeyDown(Key::Escape);
    test::Step(world);
    EXPECT_FALSE(ads->IsShowing());
}

}  // namespace
}  // namespace gr
