/*
 * Drives the interstitial and rewarded ad controllers through whole ad lifecycles and checks what
 * they load, show, report and pay. A test sends notifications through the scripted service and
 * steps the world for whatever depends on time, such as retries and the interstitial schedule.
 * Handlers run inside the notification call, so many checks follow it without a step. Both formats
 * share the global time scale and must not show over each other, which is why several tests
 * interleave them.
 */
#include "AdsFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/ads/UIAdCheck.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace gr::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(AdsTest, LoadFailuresRetryWithBackOffAndALoadResetsIt) {
    MakeAds();
    // Initialising the units already asked for one ad, so the retries below are counted from
    // there.
    ASSERT_EQ(ads->LoadsOf(AdFormat::Interstitial), 1);
    // Seven failures in a row: each retry waits 2^min(6, n) seconds of real time.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (double wait : expected) {
        const int before = ads->LoadsOf(AdFormat::Interstitial);
        const double failedAt = Time::UnscaledTime();
        ads->LoadFailed(AdFormat::Interstitial);
        // One step short of the wait: for 2 s that is 19 steps of 0.1 s, or 1.9 s, and no retry
        // may have come. Two more steps reach 2.1 s, by which time it must have.
        Step(world, static_cast<int>(wait * 10) - 1, 0.1f);
        EXPECT_EQ(ads->LoadsOf(AdFormat::Interstitial), before) << "retry after " << wait << " s came early";
        Step(world, 2, 0.1f);
        ASSERT_EQ(ads->LoadsOf(AdFormat::Interstitial), before + 1) << "no retry after " << wait << " s";
        // The request can only fall on a step, so the measured wait may be off by a step of 0.1 s;
        // 0.15 leaves room for that and for rounding.
        EXPECT_NEAR(ads->loads.back().at - failedAt, wait, 0.15);
    }
    // The count goes on to 7 although the wait stopped growing at 2^6 = 64 s.
    EXPECT_EQ(controller->RetryAttempt(), 7);
    ads->Loaded(AdFormat::Interstitial);
    EXPECT_EQ(controller->RetryAttempt(), 0);
    // The rewarded unit keeps its own count.
    ads->LoadFailed(AdFormat::Rewarded);
    EXPECT_EQ(rewarded->RetryAttempt(), 1);
    EXPECT_EQ(controller->RetryAttempt(), 0);
}

TEST_F(AdsTest, RewardRunsAtTheRewardNotificationAndNeverWhenClosedEarly) {
    MakeAds();
    ads->Loaded(AdFormat::Rewarded);
    ASSERT_TRUE(Rewarded::IsReady());
    struct Case {
        const char* name;
        bool reward, click;
        const char* watch;
    } cases[] = {{"watched", true, false, "watched"}, {"clicked", true, true, "clicked"}, {"closed early", false, false, "canceled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with an empty list, so the fixed indices below refer to this show
        // alone.
        events.clear();
        int paid = 0;
        Rewarded::ShowAd([&] { ++paid; }, "Booster");
        // Checked with ASSERT because the lines below index into the list; showing reports first
        // the availability and then the start.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "video_ads_available");
        EXPECT_EQ(Result(0), "success");
        EXPECT_EQ(events[1].name, "video_ads_started");
        EXPECT_EQ(Result(1), "start");
        // The placement is reported in lower case, although \"Booster\" was passed.
        EXPECT_EQ(std::get<std::string>(events[1].Get("placement")->Get()), "booster");
        ads->Displayed(AdFormat::Rewarded);
        EXPECT_EQ(Time::TimeScale(), 0.0f) << "the game stands still while the ad is up";
        if (c.click) ads->Clicked(AdFormat::Rewarded);
        if (c.reward) {
            ads->Reward();
            EXPECT_EQ(paid, 1) << "paid at the reward, before the close";
            ads->Reward();  // a repeated notification pays nothing more
        }
        const int loadsBefore = ads->LoadsOf(AdFormat::Rewarded);
        ads->Hidden(AdFormat::Rewarded);
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(ads->LoadsOf(AdFormat::Rewarded), loadsBefore + 1) << "closing loads the next ad at once";
        EXPECT_EQ(paid, c.reward ? 1 : 0);
        // Just one event was added since the start, so the click and the reward report nothing on
        // their own. They decide the result sent at the close: a click wins over a plain watch,
        // and no reward means canceled.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2].name, "video_ads_watch");
        EXPECT_EQ(Result(2), c.watch);
        // Displaying used the ad up, so the next round needs a fresh one.
        ads->Loaded(AdFormat::Rewarded);
    }
}

TEST_F(AdsTest, DisplayFailureReportsCancelReloadsAndPaysNothing) {
    MakeAds();
    ads->Loaded(AdFormat::Rewarded);
    int paid = 0;
    Rewarded::ShowAd([&] { ++paid; }, "offer");
    // Drops the events of the show itself, so that only those caused by the failure remain.
    events.clear();
    const int loads = ads->LoadsOf(AdFormat::Rewarded);
    ads->DisplayFailed(AdFormat::Rewarded);
    EXPECT_EQ(ads->LoadsOf(AdFormat::Rewarded), loads + 1);
    ASSERT_THAT(Names(), ElementsAre("video_ads_started"));
    EXPECT_EQ(Result(0), "cancel");
    // A reward that arrives after the failure must find no callback left to run.
    ads->Reward();
    EXPECT_EQ(paid, 0);
    // If the request still counted as in flight, it would go on holding back interstitials.
    EXPECT_FALSE(Rewarded::IsInFlight());
}

TEST_F(AdsTest, InterstitialsStartFromTheSecondFieldAndWaitForTheCoolDown) {
    MakeManager();
    MakeAds();
    ads->Loaded(AdFormat::Interstitial);
    ASSERT_NEAR(manager->AdTimer, 30.0f, 0.1f);
    controller->OnLevelCompleted(1);
    // 300 steps are 5 s, enough to take the timer from 30 past the 33 s cool-down, so it is the
    // missing schedule and not the timer that prevents a show.
    Step(world, 300);
    EXPECT_TRUE(ads->shows.empty()) << "the first field starts no schedule";
    EXPECT_FALSE(controller->IsScheduleRunning());

    controller->OnLevelCompleted(2);
    EXPECT_TRUE(controller->IsScheduleRunning());
    // AdTimer started 3 s short and the 5 s above counted: due now.
    Step(world, 1);
    ASSERT_EQ(ads->shows.size(), 1u);
    // The timer went back to 0 and may have counted one step since, about 0.017 s.
    EXPECT_LT(manager->AdTimer, 0.02f) << "restarted at the show";
    ads->Displayed(AdFormat::Interstitial);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    ads->Hidden(AdFormat::Interstitial);
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    // The next one waits 33 s of unfrozen play; frozen timers do not count.
    ads->Loaded(AdFormat::Interstitial);
    manager->IsTimersFrozen = true;
    // Longer than the whole cool-down, so a timer that ignored the freeze would show an ad here.
    StepSeconds(world, 40);
    EXPECT_EQ(ads->shows.size(), 1u);
    manager->IsTimersFrozen = false;
    // 32 s stays below the 33 s limit, and two more seconds pass it.
    StepSeconds(world, 32);
    EXPECT_EQ(ads->shows.size(), 1u);
    StepSeconds(world, 2);
    EXPECT_EQ(ads->shows.size(), 2u);
}

TEST_F(AdsTest, ADueInterstitialThatIsNotLoadedShowsTheMomentItLoads) {
    MakeManager();
    MakeAds();
    controller->OnLevelCompleted(2);
    // The timer starts at 30, so 4 s take it to 34, past the cool-down, while no ad is loaded.
    StepSeconds(world, 4);
    EXPECT_TRUE(ads->shows.empty());
    EXPECT_TRUE(controller->IsShowPending());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "video_ads_available");
    EXPECT_EQ(Result(events.size() - 1), "not_available");
    ads->Loaded(AdFormat::Interstitial);
    // No step lies between the load and this check: the pending ad is shown from inside the load
    // handler.
    EXPECT_EQ(ads->shows.size(), 1u);
    EXPECT_FALSE(controller->IsShowPending());
}

TEST_F(AdsTest, NoInterstitialDuringARewardedAdAndTheRewardedAdDropsAPendingOne) {
    MakeManager();
    MakeAds();
    ads->Loaded(AdFormat::Rewarded);
    controller->OnLevelCompleted(2);
    StepSeconds(world, 4);
    // Makes sure that an interstitial is really waiting; otherwise the checks below would pass for
    // the wrong reason.
    ASSERT_TRUE(controller->IsShowPending());

    // From this call on the rewarded ad is in flight, even though nothing is displayed yet.
    Rewarded::ShowAd([] {}, "booster");
    // The interstitial finishes loading between the request and the display: it waits.
    ads->Loaded(AdFormat::Interstitial);
    ads->Displayed(AdFormat::Rewarded);
    EXPECT_FALSE(controller->IsShowPending()) << "the rewarded ad clears the pending interstitial";
    // The rewarded ad restarts the cool-down as well, so an interstitial does not follow straight
    // after it.
    EXPECT_EQ(manager->AdTimer, 0.0f);
    manager->AdTimer = 100;  // even a long overdue one does not show over the rewarded ad
    Step(world, 5);
    // The only show is the rewarded one, although an interstitial was pending, then loaded, then
    // overdue.
    EXPECT_TRUE(ads->shows.size() == 1u && ads->shows[0] == AdFormat::Rewarded);

    // An interstitial closing while the rewarded ad is up leaves the game stopped.
    ads->Hidden(AdFormat::Interstitial);
    // Closing the interstitial must not undo the stop that the rewarded ad still needs.
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    ads->Reward();
    ads->Hidden(AdFormat::Rewarded);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Step(world, 1);
    // The timer still reads at least 100 and the interstitial loaded earlier was never displayed,
    // so one step is enough to show it.
    EXPECT_EQ(ads->shows.back(), AdFormat::Interstitial) << "after the rewarded ad the schedule goes on";
}

TEST_F(AdsTest, ConsentIsAskedOnceAndAConfirmationInitialisesTheUnitsOnce) {
    MakeManager();
    Step(world, 1);
    // Leaves Init to the test, so the consent state can be chosen after the controller has
    // started.
    MakeAds(false);
    EXPECT_EQ(ads->sdkKey, Services::Settings().sdkKey);
    EXPECT_EQ(ads->initializeCalls, 1);
    ads->Init(ConsentDialogState::Applies);
    EXPECT_TRUE(controller->_gdprWindow->ActiveSelf());
    // The units wait for the confirmation, which is why neither format has asked for an ad.
    EXPECT_EQ(ads->loads.size(), 0u) << "nothing loads before consent";

    controller->OnConfirmGDPR();
    controller->OnConfirmGDPR();  // a double tap on the confirm button
    EXPECT_TRUE(ads->consent);
    EXPECT_TRUE(manager->IsGDPRConfirmed);
    // The answer is also written to the stored settings, which is what lets a later start skip the
    // window.
    EXPECT_EQ(StoredSettings::GetInt("IsGDPRConfirmed", 0), 1);
    EXPECT_EQ(ads->LoadsOf(AdFormat::Interstitial), 1);
    EXPECT_EQ(ads->LoadsOf(AdFormat::Rewarded), 1);
    // Counts the listeners. A second confirmation that subscribed again would handle every load
    // twice, which the load counts above might not reveal.
    EXPECT_EQ(ads->InterstitialEvents.Loaded.Count(), 1u) << "every notification is handled once";
    EXPECT_EQ(ads->RewardedEvents.Loaded.Count(), 1u);
}

TEST_F(AdsTest, StoredConsentOrConsentThatDoesNotApplySkipsTheWindow) {
    // One reason to skip at a time: consent already given where it applies, and no consent given
    // where it does not apply.
    for (auto [confirmed, state] : {std::pair{true, ConsentDialogState::Applies}, std::pair{false, ConsentDialogState::DoesNotApply}}) {
        SCOPED_TRACE(confirmed);
        // Runs the fixture's teardown and setup by hand, so each case gets a new scripted service
        // with empty records.
        TearDown();
        SetUp();
        MakeManager();
        Step(world, 1);
        // Set before the service reports its state, because that is when the choice between window
        // and no window is made.
        manager->IsGDPRConfirmed = confirmed;
        MakeAds(false);
        ads->Init(state);
        EXPECT_FALSE(controller->_gdprWindow->ActiveSelf());
        EXPECT_TRUE(controller->IsUnitsInitialized());
        // The world is a member of the fixture and outlives the manual setup, so the controllers
        // and the manager have to be removed before the next case adds its own.
        world.Destroy(&controller->node());
        world.Destroy(&manager->node());
        Step(world, 1);
    }
}

TEST_F(AdsTest, RevenueGoesToPurchasesWithItsParameterNamesAndTheLogMasksTheUnit) {
    MakeAds();
    // Created after MakeAds, so messages from the start-up do not count towards the four lines
    // expected below.
    LogRecorder log;
    ads->Revenue(AdFormat::Interstitial, 0.0125);
    // Of the four amounts only the first, 0.0125, is a usable sum; a negative number, NaN and
    // infinity must not reach the purchase report.
    ads->Revenue(AdFormat::Rewarded, -1);
    ads->Revenue(AdFormat::Rewarded, std::numeric_limits<double>::quiet_NaN());
    ads->Revenue(AdFormat::Rewarded, std::numeric_limits<double>::infinity());
    ASSERT_EQ(purchases.size(), 1u) << "negative or non-finite revenue is never reported";
    std::vector<std::string> keys;
    for (auto& p : purchases[0]) keys.push_back(p.first);
    // The trailing space in \"networkName \" is part of the key, so trimming it in the game code
    // would break this check.
    EXPECT_THAT(keys, ElementsAre("adUnitIdentifier", "currency", "networkName ", "value", "location"));
    EXPECT_EQ(std::get<std::string>(purchases[0][0].second.Get()), Interstitial::adUnitId());
    EXPECT_EQ(std::get<std::string>(purchases[0][1].second.Get()), "USD");
    EXPECT_EQ(std::get<double>(purchases[0][3].second.Get()), 0.0125);
    // The location is the country code that ScriptedAds::Init put into the configuration.
    EXPECT_EQ(std::get<std::string>(purchases[0][4].second.Get()), "DE");
    const auto lines = log.Of(LogLevel::Info);
    ASSERT_EQ(lines.size(), 4u) << "every revenue notification is logged";
    // The first 12 characters of the unit id become asterisks and the rest stays readable.
    EXPECT_EQ(lines[0], "Ad paid event. adUnitIdentifier: ************" + Interstitial::adUnitId().substr(12) +
                            ", currency: USD, networkName Meadow Ads, value: 0.0125, location: DE");
    for (const auto& l : lines) {
        EXPECT_THAT(l, Not(HasSubstr(Interstitial::adUnitId())));
        EXPECT_THAT(l, Not(HasSubstr(Rewarded::adUnitId())));
    }
}

// A pay button with two parts and its loading button: while no rewarded ad is ready the loading
// button covers it and its parts are see-through and untouchable.
TEST_F(AdsTest, APayButtonWaitsForAnAdUnderItsLoadingButton) {
    MakeAds();
    UIAdCheck* check = nullptr;
    std::vector<CanvasGroup*> parts;
    Node* loading = nullptr;
    world.Construct("PayButton", [&](Node& n) {
        for (const char* name : {"Face", "Label"}) parts.push_back(world.CreateNode(name, &n)->AddComponent<CanvasGroup>());
        loading = world.CreateNode("Loading", &n);
        // Mixed case on purpose: the click below has to report it as \"pet_buy\".
        loading->AddComponent<UIButtonLoadingAds>()->_sourcePlacement = "Pet_Buy";
        auto* label = world.CreateNode("Label", loading)->AddComponent<Text>();
        label->text = "Loading...";
        check = n.AddComponent<UIAdCheck>();
        check->_loadingBtn = Ref<Node>(loading);
        check->_loadingLbl = Ref<Text>(label);
        for (CanvasGroup* g : parts) check->_toggleCanvases.emplace_back(g);
        loading->SetActive(false);
    });
    // Hidden and shown are worked out separately, so a half-changed button, with one part at alpha
    // 0 and the other at 1, counts as neither and fails. Each call also checks that the loading
    // button is active exactly when the parts are hidden, and returns whether they are.
    auto loadingShown = [&] {
        bool hidden = true;
        for (CanvasGroup* g : parts) hidden = hidden && g->alpha == 0 && !g->blocksRaycasts && !g->interactable;
        const bool shown = std::all_of(parts.begin(), parts.end(), [](CanvasGroup* g) { return g->alpha == 1 && g->blocksRaycasts && g->interactable; });
        EXPECT_TRUE(hidden || shown) << "the parts change together";
        EXPECT_EQ(loading->ActiveSelf(), hidden) << "the loading button covers exactly the hidden parts";
        return hidden;
    };
    ASSERT_EQ(check->LoadingButton(), loading->GetComponent<UIButtonLoadingAds>());

    check->SetIsProcessRewarded(true);
    EXPECT_TRUE(check->IsProcessRewarded());
    EXPECT_TRUE(loadingShown()) << "no ad is ready yet";
    events.clear();
    check->LoadingButton()->Click();
    // The click starts no show; a start would have added a second event.
    ASSERT_EQ(events.size(), 1u) << "a tap on the loading button only reports availability";
    EXPECT_EQ(events[0].name, "video_ads_available");
    EXPECT_EQ(std::get<std::string>(events[0].Get("placement")->Get()), "pet_buy");
    EXPECT_EQ(Result(0), "not_available");
    check->SetLoadingText("1/3 GET IT");
    EXPECT_EQ(check->_loadingLbl->text, "1/3 GET IT");

    ads->Loaded(AdFormat::Rewarded);
    EXPECT_FALSE(loadingShown()) << "a loaded ad ends the loading state";

    check->SetIsProcessRewarded(false);
    // Uses up the loaded ad while the check is switched off, so switching it on again finds none
    // ready.
    ads->Displayed(AdFormat::Rewarded);
    check->SetIsProcessRewarded(true);
    EXPECT_TRUE(loadingShown()) << "the ad in hand was used up";
    check->SetIsProcessRewarded(false);
    EXPECT_FALSE(loadingShown());
    // The dimmed alpha is a marker: a load handler still subscribed would set it back to 1.
    check->_toggleCanvases[0]->alpha = 0.5f;  // a part some other effect dims
    ads->Loaded(AdFormat::Rewarded);
    EXPECT_EQ(parts[0]->alpha, 0.5f) << "switched off, it no longer listens for loads";

    // Also brings the dimmed part back to 1, since loadingShown accepts only fully shown or fully
    // hidden parts.
    check->SetIsProcessRewarded(true);
    EXPECT_FALSE(loadingShown()) << "with an ad ready the loading state ends at once";

    // Disabled while loading, it stops listening: a later load leaves it as it is.
    ads->Displayed(AdFormat::Rewarded);
    // With the ad spent the button is in its loading state again, which is the state it has to
    // keep once disabled.
    check->SetIsProcessRewarded(true);
    check->SetEnabled(false);
    ads->Loaded(AdFormat::Rewarded);
    EXPECT_TRUE(loadingShown());

    // A label without text keeps its emptiness (the button shows no loading words).
    check->_loadingLbl->text.clear();
    check->SetLoadingText("GET IT");
    EXPECT_EQ(check->_loadingLbl->text, "");
}

TEST_F(AdsTest, NothingIsReadyBeforeTheServiceExists) {
    // Undoes what SetUp installed, so the questions below meet no ad service at all.
    Services::ResetForTesting();
    EXPECT_FALSE(Rewarded::IsReady());
    EXPECT_FALSE(Interstitial::IsReady());
    // Asked last on purpose: had either IsReady call created the service on demand, it would exist
    // by now.
    EXPECT_EQ(Services::AdsIfCreated(), nullptr) << "asking must not start the service";
}

}  // namespace
}  // namespace gr::test
