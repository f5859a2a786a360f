// Loot boxes: the iterator's order, when a box can be cut, and the reward window's payment.
#include "../ads/AdsFixture.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/collectables/LootBoxIterator.h"
#include "game/collectables/SlicingLootBox.h"
#include "game/collectables/UILootBoxView.h"
#include "game/core/Layers.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/GrassMower.h"
#include "game/player/CharacterControll.h"
#include "game/ui/UIDialogueHandler.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::ElementsAre;

TEST(LootBoxIterator, CyclesFromItsStartAndAnEmptyListYieldsNothing) {
    LootBoxIterator<int> it({0, 1, 2, 3}, false);
    // The iterator moves first and returns afterwards, so starting at index 2 the first result is
    // 3. Five moves over four items also cross the end of the list once.
    it.SetCurrentIndex(2);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(*it.MoveNext());
    EXPECT_THAT(got, ElementsAre(3, 0, 1, 2, 3));
    it.SetCurrentIndex(0);
    EXPECT_EQ(*it.MovePrevious(), 3) << "stepping back from the first wraps to the last";
    // An index below zero wraps round as a step back does: -1 becomes 3, the last of four.
    it.SetCurrentIndex(-1);
    EXPECT_EQ(it.CurrentIndex(), 3);

    // With no items there is no index to wrap to, so both moves and Current() give a null pointer,
    // and RandomCurrent() has to return without picking anything.
    LootBoxIterator<int> empty({}, true);
    EXPECT_EQ(empty.MoveNext(), nullptr);
    EXPECT_EQ(empty.MovePrevious(), nullptr);
    EXPECT_EQ(empty.Current(), nullptr);
    empty.RandomCurrent();

    // A fixed seed makes the twenty shuffled iterators the same on each run. Only the range of the
    // starting index is checked, since its value depends on the random draw.
    Random::SetGlobalSeed(5);
    for (int i = 0; i < 20; ++i) {
        LootBoxIterator<int> mixed({0, 1, 2, 3}, true);
        EXPECT_GE(mixed.CurrentIndex(), 0);
        EXPECT_LT(mixed.CurrentIndex(), 4);
    }
}

// A road of light sectors, a player and a pet each with a cutter, and loot boxes to cut.
class LootBoxTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        Application::SetVersionForTesting("2.0.0");
        auto* t = world.Assets().Create<Template>("Sector");
        t->build = [](Node& root) { BuildLightSector(root, 0); };
        settings.sectorPrefabsList = {Ref<Template>(t)};
        opened = world.Assets().Create<VoidEvent>("opened");
        // The recorder hears each request to open the reward window, so the number of its values
        // is the number of windows asked for.
        opened->RegisterListener(&openedRec);
        player = world.CreateNode("Character");
        player->AddComponent<CharacterControll>();
        playerCutter = Cutter(player);
        pet = world.CreateNode("Pet");
        petCutter = Cutter(pet);
        MakeManager();
        Step(world, 1);
    }
    // Hangs a trigger sphere on the cutting layer under `owner`. The player's and the pet's
    // cutters are built alike, so a box can tell them apart only by whom they belong to, not by
    // layer or shape.
    Node* Cutter(Node* owner) {
        Node* c = world.CreateNode("Cutter", owner);
        c->SetLayer(Layers::kCutting);
        auto* s = c->AddComponent<SphereCollider>();
        s->SetTrigger(true);
        s->SetRadius(1.0f);
        c->AddComponent<GrassMower>();
        return c;
    }
    template <class Box>
    Box* MakeBox(Node* sector) {
        Box* box = nullptr;
        // The box gets its objects, layer mask and event inside the builder, so they are in place
        // before it wakes. The burst object starts switched off, which lets a test read its active
        // state as proof of the burst.
        world.Construct("Box", [&](Node& n) {
            auto* mover = n.AddComponent<CharacterController>();
            mover->SetRadius(0.7f);
            Node* model = world.CreateNode("Model", &n);
            Node* burst = world.CreateNode("Burst", &n);
            burst->SetActive(false);
            box = n.AddComponent<Box>();
            box->_defaultObject = Ref<Node>(model);
            box->_destroyObject = Ref<Node>(burst);
            box->_sawLayer = Layers::Mask(Layers::kCutting);
            box->_eventViewOpen = Ref<VoidEvent>(opened);
            // A speed of zero keeps the box where it was put; a test about running sets its own
            // speed afterwards.
            box->_speedMove = 0;
        }, sector);
        // The middle of a sector's field lies 20 along the road from the sector's origin, so the
        // box starts in the middle.
        box->node().SetPosition(sector->Position() + Vector3(20, 0, 0));
        return box;
    }
    // Puts `cutter` on the box (the other far away) and runs a frame.
    void Touch(SlicingLootBox* box, Node* cutter) {
        // Both cutters are sent away first, so the box meets just the one passed in, and a null
        // `cutter` leaves it untouched.
        for (Node* c : {playerCutter, petCutter}) c->SetPosition(Vector3(-500, 0, -500));
        if (cutter) cutter->SetPosition(box->node().Position());
        Step(world, 1);
    }

    VoidEvent* opened = nullptr;
    Recorder<Void> openedRec;
    Node* player = nullptr;
    Node* pet = nullptr;
    Node* playerCutter = nullptr;
    Node* petCutter = nullptr;
};

TEST_F(LootBoxTest, OnlyThePlayersSawInTheBoxsOwnCurrentSectorBurstsIt) {
    Node* current = manager->CurrentSector();
    Node* ahead = manager->NextSector();
    ASSERT_TRUE(current && ahead);
    // A negative hopHeight asks for a money box, which has no hop to set; zero or more asks for a
    // star box with its model at that height. The other two flags vary one condition at a time
    // from the first row, which bursts.
    struct Case {
        const char* name;
        bool inCurrent;
        bool byPlayer;
        float hopHeight;  // star boxes: the intact model's height
        bool bursts;
    } cases[] = {
        {"player's saw in the current sector", true, true, -1, true},
        {"box in a sector ahead", false, true, -1, false},
        {"pet's cutter", true, false, -1, false},
        {"star box at the top of its hop", true, true, 2.4f, false},
        {"star box on the ground", true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, so a window opened by an earlier burst would
        // otherwise count here.
        openedRec.values.clear();
        SlicingLootBox* box = nullptr;
        if (c.hopHeight >= 0) {
            auto* star = MakeBox<SlicingLootBoxStar>(c.inCurrent ? current : ahead);
            star->_durationDelayFly = 1000;  // no hop of its own during the test
            box = star;
        } else {
            box = MakeBox<SlicingLootBoxMoney>(c.inCurrent ? current : ahead);
        }
        Step(world, 1);
        // Only the model is lifted, while the box's own node stays on the ground where the cutter
        // is put. At 2.4 the saw therefore passes under the model and must not burst the box,
        // though it touches the box itself.
        if (c.hopHeight >= 0) box->_defaultObject->SetLocalPosition(Vector3(0, c.hopHeight, 0));
        Touch(box, c.byPlayer ? playerCutter : petCutter);
        // The second touch gives a refused cut another chance to go wrong, and a box that already
        // burst must not start over: just one window is expected below.
        Touch(box, c.byPlayer ? playerCutter : petCutter);
        EXPECT_EQ(box->IsBursting(), c.bursts);
        // Whether the sector is unlocked depends on the sector alone, so it also holds for the
        // pet's cutter and the hopping star box, which do not burst.
        EXPECT_EQ(box->IsUnlockSector(), c.inCurrent);
        // The box may destroy itself below. The reference then reads as empty, while the plain
        // pointer `box` would dangle, so the last check goes through `alive`.
        const Ref<SlicingLootBox> alive(box);
        if (c.bursts) {
            EXPECT_FALSE(box->_defaultObject->ActiveSelf());
            EXPECT_TRUE(box->_destroyObject->ActiveSelf());
            Touch(box, nullptr);
            // Nothing after 110 frames and exactly one event after 12 more hold the delay from
            // both sides: a window that opens early fails the first check, and a late or doubled
            // one the second.
            Step(world, 110);
            EXPECT_TRUE(openedRec.values.empty()) << "the window opens two seconds after the burst";
            Step(world, 12);
            EXPECT_EQ(openedRec.values.size(), 1u);
            Step(world, 130);
            EXPECT_FALSE(alive) << "the box is gone two seconds later";
        } else {
            EXPECT_TRUE(box->_defaultObject->ActiveSelf());
            // A box that did not burst would stay on the spot where the next case puts its own, so
            // it is removed and a frame is run before going on.
            world.Destroy(&box->node());
            Step(world, 1);
        }
    }
}

TEST_F(LootBoxTest, ABoxLeftBehindRunsHomeAndVanishesNearItsSectorsCentre) {
    Node* sector = manager->CurrentSector();
    auto* box = MakeBox<SlicingLootBoxMoney>(sector);
    box->_speedMove = 7;
    // Away from the middle of its field (which lies 20 along the road from the sector's origin).
    const Vector3 centre = sector->Position() + Vector3(20, 0, 0);
    // The offset of 12 and 9 puts the box sqrt(144 + 81) = 15 from the middle on the ground, far
    // enough to be seen running before it vanishes.
    box->node().SetPosition(centre + Vector3(12, 0, 9));
    Touch(box, nullptr);
    ASSERT_TRUE(box->IsUnlockSector());
    const Ref<SlicingLootBox> alive(box);
    // Height is left out, so settling or falling does not pass for progress. The lambda reads
    // through `alive`, so it may be called only while the box exists; the asserts before its later
    // use see to that.
    auto distance = [&] {
        Vector3 d = alive->node().Position() - centre;
        d.y = 0;
        return Math::Magnitude(d);
    };
    const float before = distance();
    // Clearing the level moves the current sector on, which turns this box's sector into one left
    // behind. The check on CurrentSector() makes sure that really happened.
    manager->ForceClearLevel();
    Step(world, 2);
    ASSERT_NE(manager->CurrentSector(), sector);
    ASSERT_TRUE(alive) << "a box left behind runs home before it vanishes";
    EXPECT_TRUE(alive->IsLegacySector());
    Step(world, 60);
    ASSERT_TRUE(alive);
    EXPECT_LT(distance(), before - 2) << "it runs toward its field's middle";
    StepSeconds(world, 4);
    EXPECT_FALSE(alive) << "and is gone once near it";
}

// The reward window, built by hand: two panels, the dialogue and the advertisement logic.
class LootBoxWindowTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        MakeManagerAndAds();
        world.Construct("Window", [&](Node& n) {
            n.AddComponent<RectTransform>();
            n.AddComponent<Canvas>();
            auto* group = n.AddComponent<CanvasGroup>();
            dialogue = n.AddComponent<UIDialogueHandler>();
            dialogue->_canvasGroup = Ref<CanvasGroup>(group);
            view = n.AddComponent<UILootBoxView>();
            view->_handler = Ref<UIDialogueHandler>(dialogue);
            reward = n.AddComponent<UILootBoxRewardHandler>();
            reward->_handler = Ref<UIDialogueHandler>(dialogue);
            reward->_lootboxHandler = Ref<UILootBoxView>(view);
            // The two amounts differ, so the sum paid at the end also shows which panel paid it:
            // 150 can come only from the Money panel.
            for (auto [type, amount] : {std::pair{CollectableType::Star, 25}, std::pair{CollectableType::Money, 150}}) {
                Node* p = world.CreateNode("Panel", &n);
                auto* panel = p->AddComponent<UILootBoxCollectable>();
                panel->_collectableType = type;
                panel->_rewardAmount = amount;
                panel->_normalIconBtn = Ref<Node>(world.CreateNode("Button", p));
                panel->_loadingIcon = Ref<Node>(world.CreateNode("Loading", p));
                view->_collectablePanel.emplace_back(panel);
            }
        }, nullptr, false);
    }
    UIDialogueHandler* dialogue = nullptr;
    UILootBoxView* view = nullptr;
    UILootBoxRewardHandler* reward = nullptr;
};

TEST_F(LootBoxWindowTest, ATapAfterACancelledAdStillPaysOnceOneSecondAfterTheReward) {
    view->SetMoneyCollectable();
    Step(world, 2);
    EXPECT_TRUE(UILootBoxView::UIEnabled());
    UILootBoxCollectable* money = view->CurrentCollectable();
    ASSERT_EQ(money->GetCollectableType(), CollectableType::Money);
    // The panel swaps its two icons with the state of the ad: loading until a rewarded ad is
    // ready, then the button.
    EXPECT_TRUE(money->LoadingIcon()->ActiveSelf()) << "no ad is ready yet";
    ads->Loaded(AdFormat::Rewarded);
    EXPECT_TRUE(money->NormalIconBtn()->ActiveSelf());
    EXPECT_FALSE(money->LoadingIcon()->ActiveSelf());

    // First tap: the ad is closed early. Second tap: watched to the reward.
    reward->OnRewardShow();
    ads->Displayed(AdFormat::Rewarded);
    ads->Hidden(AdFormat::Rewarded);
    // The closed ad is used up, so another must be loaded before the second tap can show one.
    ads->Loaded(AdFormat::Rewarded);
    reward->OnRewardShow();
    // Two taps must leave one listener. If the one from the cancelled ad stayed, the single reward
    // below would pay 150 twice.
    EXPECT_EQ(reward->RewardListeners(), 1);
    ads->Displayed(AdFormat::Rewarded);
    // Events from showing the ad are dropped here, so events[0] is the first one the reward itself
    // sends.
    events.clear();
    ads->Reward();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].name, "video_ads_watch");
    EXPECT_EQ(std::get<std::string>(events[0].Get("placement")->Get()), "lootbox");
    ads->Hidden(AdFormat::Rewarded);
    // Still nothing after 55 frames and the full amount after 65 bracket the one-second wait; the
    // 120 frames that follow would reveal a second payment.
    Step(world, 55);
    EXPECT_EQ(manager->MoneysCount(), 0);
    Step(world, 10);
    EXPECT_EQ(manager->MoneysCount(), 150) << "paid once";
    Step(world, 120);
    EXPECT_EQ(manager->MoneysCount(), 150);
    EXPECT_FALSE(view->node().ActiveSelf()) << "the window fades out after the reward";
    EXPECT_FALSE(UILootBoxView::UIEnabled());
}

}  // namespace
}  // namespace gr::test
