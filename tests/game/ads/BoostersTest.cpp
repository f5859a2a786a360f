// Boosters and offers: the money offer, the booster countdown, the energy badge, the
// extra-money dialogue and the rate-us answers.
#include "AdsFixture.h"

#include "engine/core/Application.h"
#include "engine/services/BrowserOpener.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/UIBoosterHandler.h"
#include "game/collectables/UILootBoxView.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::ElementsAre;

class UrlRecorder : public BrowserOpener {
public:
    explicit UrlRecorder(std::vector<std::string>* out) : _out(out) {}
    Result<void> OpenUrl(std::string_view url) override {
        // Makes a string of its own, because the view need not stay valid after the call.
        _out->emplace_back(url);
        return {};
    }

private:
    // Not owned: it points at the fixture's list, which must exist for as long as the browser can
    // be called.
    std::vector<std::string>* _out;
};

class BoostersTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        Services::SetBrowser(std::make_unique<UrlRecorder>(&urls));
        MakeManagerAndAds();
        // A rewarded ad has to be ready before a panel asks for one; Watch loads the next at its
        // end, so a test can ask again.
        ads->Loaded(AdFormat::Rewarded);
        money = world.Assets().Create<IntEvent>("money");
        money->RegisterListener(&moneyRec);
        booster = world.Assets().Create<BoolEvent>("booster");
        booster->RegisterListener(&boosterRec);
        answers = world.Assets().Create<IntEvent>("answers");
        answers->RegisterListener(&answersRec);
    }
    // Watches the requested rewarded ad to its reward, or closes it early.
    void Watch(bool toTheEnd) {
        ads->Displayed(AdFormat::Rewarded);
        // The reward comes while the ad is still on screen, before it is hidden. Leaving it out is
        // how an early close looks to the panels.
        if (toTheEnd) ads->Reward();
        ads->Hidden(AdFormat::Rewarded);
        ads->Loaded(AdFormat::Rewarded);
    }
    Text* MakeText(Node* parent) {
        Node* n = world.CreateNode("Text", parent);
        n->AddComponent<RectTransform>();
        return n->AddComponent<Text>();
    }

    std::vector<std::string> urls;
    IntEvent* money = nullptr;
    Recorder<int> moneyRec;
    BoolEvent* booster = nullptr;
    Recorder<bool> boosterRec;
    IntEvent* answers = nullptr;
    Recorder<int> answersRec;
};

TEST_F(BoostersTest, TheMoneyOfferIsAtLeastAHundredAndPaysWhatWasConfirmed) {
    UIRewardedOfferHandler* offer = nullptr;
    world.Construct("Offer", [&](Node& n) {
        // The position set here is the shown one. The panel hides at its mirror in x, so 300
        // becomes -300 while y stays 40.
        n.AddComponent<RectTransform>()->anchoredPosition = Vector2(300, 40);
        n.AddComponent<CanvasGroup>();
        offer = n.AddComponent<UIRewardedOfferHandler>();
        offer->_amount = Ref<Text>(MakeText(&n));
        offer->_moneyReceiving = Ref<IntEvent>(money);
    });
    Step(world, 1);
    EXPECT_EQ(offer->GetComponent<RectTransform>()->anchoredPosition, Vector2(-300, 40)) << "hidden at the mirror position";
    // A shortage of 40 is raised to the minimum of 100, while 250 is above it and offered as it
    // is.
    for (auto [shortage, shown] : {std::pair{40, 100}, std::pair{250, 250}}) {
        offer->OnReceiveOffer(shortage);
        // At 60 steps a second this is a little over two seconds, by which the panel must be fully
        // in place.
        Step(world, 140);
        EXPECT_EQ(offer->OfferAmount(), shown);
        EXPECT_EQ(offer->_amount->text, std::to_string(shown));
        EXPECT_FALSE(offer->IsHidden());
    }
    EXPECT_EQ(offer->GetComponent<RectTransform>()->anchoredPosition, Vector2(300, 40));

    // Closed early: nothing; the panel stays untouchable until a new offer.
    offer->OnConfirm();
    Watch(false);
    EXPECT_TRUE(moneyRec.values.empty());
    EXPECT_FALSE(offer->GetComponent<CanvasGroup>()->interactable);

    // A shortage of 60 is offered as 100, and that is the amount confirmed. The offer of 500
    // arriving during the ad must not change the payment, so exactly one 100 is recorded.
    offer->OnReceiveOffer(60);
    Step(world, 200);
    offer->OnConfirm();
    offer->OnReceiveOffer(500);  // a new shortage while the ad plays
    Watch(true);
    EXPECT_THAT(moneyRec.values, ElementsAre(100));
    Step(world, 200);
    EXPECT_TRUE(offer->IsHidden());

    // A negative shortage is no offer, so the panel stays hidden.
    offer->OnReceiveOffer(-1);
    Step(world, 70);
    EXPECT_TRUE(offer->IsHidden());
}

TEST_F(BoostersTest, TheBoosterRunsThirtySecondsOfUnfrozenPlayAndTheFreeOneKeepsCounting) {
    UIBoosterHandler* panel = nullptr;
    UIBoosterFree* free = nullptr;
    Text* label = nullptr;
    Text* freeLabel = nullptr;
    world.Construct("Boosters", [&](Node& n) {
        n.AddComponent<RectTransform>();
        panel = n.AddComponent<UIBoosterHandler>();
        panel->_boosterEvent = Ref<BoolEvent>(booster);
        label = MakeText(&n);
        panel->_text = Ref<Text>(label);
        for (int i = 0; i < 2; ++i) {
            Node* b = world.CreateNode("Button", &n);
            b->AddComponent<RectTransform>();
            panel->_buttons[i] = Ref<Button>(b->AddComponent<Button>());
        }
        free = n.AddComponent<UIBoosterFree>();
        free->_boosterEvent = Ref<BoolEvent>(booster);
        freeLabel = MakeText(&n);
        free->_text = Ref<Text>(freeLabel);
    });
    Step(world, 1);
    EXPECT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition.x, 200.0f) << "moved aside before the first tick";
    // The second button is the one shown while no booster runs, and the first takes its place
    // during a run.
    EXPECT_TRUE(panel->_buttons[1]->node().ActiveSelf());

    panel->OnBoosterActivate();
    Watch(false);
    EXPECT_TRUE(boosterRec.values.empty()) << "an ad closed early grants no booster";
    panel->OnBoosterActivate();
    Watch(true);
    ASSERT_THAT(boosterRec.values, ElementsAre(true));
    EXPECT_TRUE(panel->_buttons[0]->node().ActiveSelf());
    // 570 steps are 9.5 seconds, and this label drops the fraction of the 20.5 left.
    Step(world, 570);  // 20.5 s left
    EXPECT_EQ(label->text, "20");

    // The free booster starts without an ad. Its 30 seconds begin now, so after 270 steps (4.5
    // seconds) it has 25.5 left although the timers are frozen.
    free->OnBoosterActivate();
    manager->IsTimersFrozen = true;
    Step(world, 270);
    EXPECT_EQ(label->text, "20") << "frozen timers hold the booster";
    EXPECT_EQ(freeLabel->text, "26") << "the free booster counts on (25.5 s left, shown plus one)";
    manager->IsTimersFrozen = false;
    // Long enough for both: the paid booster still has 20.5 seconds to run and the free one 25.5.
    StepSeconds(world, 26);
    // The two boosters overlapped: the mower was taken once and given back once both had ended.
    EXPECT_THAT(boosterRec.values, ElementsAre(true, false));
    EXPECT_FALSE(panel->IsRunning());
    EXPECT_TRUE(panel->_buttons[1]->node().ActiveSelf());
}

TEST_F(BoostersTest, TheFirstBoosterIsOfferedOnceFromTheThirdFieldOn) {
    UIBoosterHandler* panel = nullptr;
    int clicks = 0;
    world.Construct("Booster", [&](Node& n) {
        n.AddComponent<RectTransform>();
        panel = n.AddComponent<UIBoosterHandler>();
        for (int i = 0; i < 2; ++i) {
            Node* b = world.CreateNode("Button", &n);
            b->AddComponent<RectTransform>();
            panel->_buttons[i] = Ref<Button>(b->AddComponent<Button>());
        }
        // Nothing in the test presses the button, so each click counted here was made by the panel
        // itself.
        panel->_buttons[1]->onClick.AddListener([&] { ++clicks; });
    });
    Step(world, 1);
    // The index counts from zero: 1 is the second field, too early for the offer, and 2 is the
    // third.
    manager->CurrentFieldIndex = 1;
    panel->OnFieldCompleted(2);
    EXPECT_EQ(clicks, 0);
    manager->CurrentFieldIndex = 2;
    panel->OnFieldCompleted(3);
    // The second completion on the third field must not click again; the manager's IsFirstBooster
    // flag has been cleared by then.
    panel->OnFieldCompleted(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(manager->IsFirstBooster);
}

TEST_F(BoostersTest, TheEnergyBadgeShowsSecondsLeftAndZeroWhenNothingDrains) {
    // Energy divided by the drain rate, with the fraction dropped: 90 / 2 is 45, and 89.9 / 2 is
    // 44.95, shown as 44. A rate of zero or below gives 0, which also avoids dividing by zero.
    EXPECT_EQ(UITimerHandler::SecondsLeft(90, 2), 45);
    EXPECT_EQ(UITimerHandler::SecondsLeft(89.9f, 2), 44);
    EXPECT_EQ(UITimerHandler::SecondsLeft(90, 0), 0);
    EXPECT_EQ(UITimerHandler::SecondsLeft(90, -1), 0);
    EXPECT_EQ(UITimerHandler::SecondsLeft(0, 2), 0);
}

TEST_F(BoostersTest, TheCarBoosterRunsThirtySecondsAfterItsAdAndIsOfferedOnceAtATime) {
    UIBoosterCarHandler* car = nullptr;
    Text* label = nullptr;
    world.Construct("CarBooster", [&](Node& n) {
        n.AddComponent<RectTransform>();
        car = n.AddComponent<UIBoosterCarHandler>();
        car->_boosterEvent = Ref<BoolEvent>(booster);
        label = MakeText(&n);
        car->_text = Ref<Text>(label);
    });
    Step(world, 1);
    EXPECT_EQ(car->GetComponent<RectTransform>()->anchoredPosition, Vector2(200, 0)) << "off the edge until the car runs";

    // Closed before the reward: no ride.
    car->OnBoosterActivate();
    Watch(false);
    EXPECT_TRUE(boosterRec.values.empty());
    EXPECT_FALSE(UIBoosterCarHandler::isCarEnabled);

    // Cleared so that the indexes below count only the events of this second request.
    events.clear();
    car->OnBoosterActivate();
    ads->Displayed(AdFormat::Rewarded);
    ads->Reward();
    // At least three events must exist before events[1] and the last one are read; otherwise the
    // test stops here.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::get<std::string>(events[1].Get("placement")->Get()), "boostercar");
    EXPECT_EQ(events.back().name, "video_ads_watch") << "the reward is reported as watched at once";
    EXPECT_EQ(Result(events.size() - 1), "watched");
    ads->Hidden(AdFormat::Rewarded);
    ads->Loaded(AdFormat::Rewarded);
    EXPECT_THAT(boosterRec.values, ElementsAre(true));
    EXPECT_TRUE(UIBoosterCarHandler::isCarEnabled);
    EXPECT_EQ(label->text, "31") << "the whole seconds left, plus one";
    // The number of ads shown so far; it must not grow when the car is asked for again during its
    // ride.
    const std::size_t shows = ads->shows.size();
    car->OnBoosterActivate();
    EXPECT_EQ(ads->shows.size(), shows) << "no second ride while one runs";

    StepSeconds(world, 3);
    EXPECT_EQ(car->GetComponent<RectTransform>()->anchoredPosition, car->_zeroPosition) << "slid in";
    manager->IsTimersFrozen = true;
    // One step after freezing lets the label settle, so the five seconds that follow are compared
    // with the text as it stands when frozen.
    Step(world, 1);
    const std::string frozen = label->text;
    StepSeconds(world, 5);
    EXPECT_EQ(label->text, frozen) << "a covering dialogue stops the car's clock";
    manager->IsTimersFrozen = false;
    // Three seconds ran before the freeze, so these 26 bring the ride to about 29 of its 30 and
    // the mower is still lent. The two seconds after that pass the end, and the channel gets its
    // single false.
    StepSeconds(world, 26);
    EXPECT_THAT(boosterRec.values, ElementsAre(true));
    StepSeconds(world, 2);
    EXPECT_THAT(boosterRec.values, ElementsAre(true, false));
    EXPECT_FALSE(UIBoosterCarHandler::isCarEnabled);
    StepSeconds(world, 3);
    EXPECT_EQ(car->GetComponent<RectTransform>()->anchoredPosition, Vector2(200, 0)) << "and out again";
}

TEST_F(BoostersTest, TheEnergyBadgeComesWithThePetCountsDownAndGoesWhenTheEnergyIsSpent) {
    UITimerHandler* badge = nullptr;
    Text* label = nullptr;
    auto* shown = world.Assets().Create<BoolEvent>("shown");
    Recorder<bool> shownRec;
    shown->RegisterListener(&shownRec);
    world.Construct("Badge", [&](Node& n) {
        n.AddComponent<RectTransform>();
        badge = n.AddComponent<UITimerHandler>();
        badge->_activateUpgradeAction = Ref<BoolEvent>(shown);
        label = MakeText(&n);
        badge->_text = Ref<Text>(label);
    });
    int hided = 0;
    // The badge only announces that its countdown has ended; this listener is what hides it, and
    // that raises the final false.
    badge->OnTimerHided.Add([&] {
        ++hided;
        badge->HideTimer(true);
    });
    Step(world, 1);
    // The drain rate and the energy together give the label: 90 / 2 shows 45, and later 30 / 2
    // shows 15.
    manager->SetEnergyConsumptionRate(2);
    manager->SetCurrentPetEnergy(90);
    badge->ShowTimer();
    EXPECT_THAT(shownRec.values, ElementsAre(true)) << "raised as it starts to slide in";
    EXPECT_EQ(label->text, "45");
    StepSeconds(world, 3);
    EXPECT_FALSE(badge->IsHidden());
    manager->SetCurrentPetEnergy(30);
    badge->ShowTimer();  // shown again (a fed pet): one countdown, started afresh
    Step(world, 1);
    EXPECT_EQ(label->text, "15");
    StepSeconds(world, 3);
    manager->SetCurrentPetEnergy(0);
    // The badge was shown twice, so a first countdown left running beside the second would make
    // the count 2 here.
    Step(world, 2);
    EXPECT_EQ(hided, 1) << "spent energy ends the countdown once";
    // One true for each ShowTimer call, the second although the badge was already visible, and one
    // false when it hides.
    EXPECT_THAT(shownRec.values, ElementsAre(true, true, false));
    StepSeconds(world, 3);
    EXPECT_TRUE(badge->IsHidden());
}

TEST_F(BoostersTest, ExtraMoneyPaysTheConfirmedAmountAndContinuesThePurchaseOnce) {
    UIGetExtraMoneyHandler* extra = nullptr;
    int closes = 0;
    world.Construct("Extra", [&](Node& n) {
        n.AddComponent<RectTransform>();
        extra = n.AddComponent<UIGetExtraMoneyHandler>();
        extra->_moneyReceiving = Ref<IntEvent>(money);
        extra->_amountLabel = Ref<Text>(MakeText(&n));
        Node* b = world.CreateNode("Close", &n);
        b->AddComponent<RectTransform>();
        extra->_closeButton = Ref<Button>(b->AddComponent<Button>());
        extra->_closeButton->onClick.AddListener([&] { ++closes; });
    });
    int purchases = 0;
    // Two overloads share this name: one takes the purchase to continue after the ad, the other
    // the missing amount. The panel needs both before the player confirms.
    extra->OnNotEmoughMoney([&] { ++purchases; });
    extra->OnNotEmoughMoney(70);
    EXPECT_EQ(extra->_amountLabel->text, "+70");
    // Confirming fixes the amount at 70, asks for the ad and presses the close button, all before
    // the ad is watched. The 999 that follows must not change the payout.
    extra->OnGetDiscount();
    EXPECT_EQ(closes, 1) << "the dialogue closes at once";
    extra->OnNotEmoughMoney(999);  // changed while the ad plays
    Watch(true);
    EXPECT_THAT(moneyRec.values, ElementsAre(70));
    EXPECT_EQ(purchases, 1);
    // Watching again without a new purchase continues nothing.
    extra->OnGetDiscount();
    Watch(true);
    EXPECT_EQ(purchases, 1);
}

TEST_F(BoostersTest, RatingReportsTheStarsAndOnlyFiveOpenTheStorePage) {
    // The application identifier becomes the last part of the store address checked below.
    Application::SetIdentifier("com.grassroad.game");
    UIRateUsDialogueHandler* rate = nullptr;
    world.Construct("RateUs", [&](Node& n) {
        n.AddComponent<RectTransform>();
        rate = n.AddComponent<UIRateUsDialogueHandler>();
        rate->_rateEvent = Ref<IntEvent>(answers);
        rate->_button = Ref<Node>(world.CreateNode("Rate", &n));
        for (int i = 0; i < 5; ++i) {
            Node* s = world.CreateNode("Star", &n);
            s->AddComponent<RectTransform>();
            rate->_stars.emplace_back(s->AddComponent<Image>());
        }
    });
    // Rating is not possible until a star has been chosen, so the button starts inactive.
    EXPECT_FALSE(rate->_button->ActiveSelf());
    rate->OnStarClick(4);
    EXPECT_TRUE(rate->_button->ActiveSelf());
    // Stars are indexed from zero: a choice of 4 lights indexes up to 3 and leaves index 4
    // transparent.
    EXPECT_EQ(rate->_stars[3]->color.a, 1.0f);
    EXPECT_EQ(rate->_stars[4]->color.a, 0.0f);
    rate->OnRate();
    // Four stars are reported and mark the game as rated, but the store page stays closed.
    EXPECT_TRUE(urls.empty());
    EXPECT_TRUE(manager->IsAlreadyRate);
    rate->OnStarClick(5);
    rate->OnRate();
    EXPECT_THAT(urls, ElementsAre("market://details?id=" + Application::Identifier()));
    LogRecorder log;
    rate->OnRefuse();
    // One answer for each call: four stars, five stars, then 0 for the refusal.
    EXPECT_THAT(answersRec.values, ElementsAre(4, 5, 0));
    EXPECT_THAT(log.Of(LogLevel::Info), ElementsAre("Refuse"));
    // An identifier that would change the address opens nothing.
    Application::SetIdentifier("com.x&evil=1");
    rate->OnStarClick(5);
    rate->OnRate();
    // Still the one address from the earlier five-star rating, so the bad identifier added none.
    EXPECT_EQ(urls.size(), 1u);
}

}  // namespace
}  // namespace gr::test
