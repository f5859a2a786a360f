// Money packs, counter labels and the counter panel.
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/collectables/UICollectableCounter.h"
#include "game/collectables/UICounterHandler.h"
#include "game/collectables/UIFlyingMoneysHandler.h"
#include "game/core/LevelManager.h"
#include "game/core/Singleton.h"
#include "game/core/CoreTestSupport.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

constexpr float kDt = 0.02f;

class CountersTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        manager = AddDisabledLevelManager(world);
    }
    void Run(float seconds) { test::StepSeconds(world, seconds, kDt); }

    // Each call builds its own canvas, handler and five inactive packs, so one case does not
    // inherit the packs of another. The number of packs decides the split that the tests expect.
    UIFlyingMoneysHandler* Packs() {
        Node* canvas = world.CreateNode("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        Node* n = world.CreateNode("Packs", canvas);
        n->AddComponent<RectTransform>();
        auto* h = n->AddComponent<UIFlyingMoneysHandler>();
        for (int i = 0; i < 5; ++i) {
            Node* p = world.CreateNode("Pack", n);
            h->_moneysPacks.emplace_back(p->AddComponent<RectTransform>());
            p->SetActive(false);
        }
        return h;
    }

    World world;
    LevelManager* manager = nullptr;
};

TEST_F(CountersTest, MoneyPacksCarryTheWholeAward) {
    struct Case {
        int amount;
        std::vector<int> packs;
    };
    // The award is split in whole numbers and the remainder rides on the first pack: 23 / 5 gives
    // 4 each with 3 left over, so the first carries 7, and 7 + 4 * 4 is 23 again. For 3 / 5 the
    // share is 0 and the first pack carries it all.
    for (const Case& c : {Case{23, {7, 4, 4, 4, 4}}, Case{3, {3, 0, 0, 0, 0}}}) {
        // Both cases pay into one manager; without this reset the second check would see 26
        // instead of 3.
        manager->SetMoneysCount(0);
        UIFlyingMoneysHandler* h = Packs();
        h->OnMoneyReceived(c.amount);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(h->PackAmount(i), c.packs[i]) << c.amount << " pack " << i;
        Run(2.0f);
        EXPECT_EQ(manager->MoneysCount(), c.amount);
        EXPECT_EQ(h->PacksFlying(), 0);
        EXPECT_FALSE(h->node().ActiveSelf());
    }
}

TEST_F(CountersTest, ASecondAwardInFlightIsCreditedToo) {
    UIFlyingMoneysHandler* h = Packs();
    h->OnMoneyReceived(23);
    // The next award comes 0.3 s into the flight of the one before, so the amounts must add up, 23
    // + 10 + 5 = 38, rather than replace one another.
    Run(0.3f);
    h->OnMoneyReceived(10);
    Run(0.3f);
    h->OnMoneyReceived(5);
    Run(2.0f);
    EXPECT_EQ(manager->MoneysCount(), 38);
    EXPECT_FALSE(h->node().ActiveSelf());
    // And once more after it switched itself off.
    h->OnMoneyReceived(4);
    Run(2.0f);
    EXPECT_EQ(manager->MoneysCount(), 42);
}

TEST_F(CountersTest, CounterLabelShowsTheValueAndPulsesOnlyForGains) {
    Node* n = world.CreateNode("Stars");
    n->AddComponent<RectTransform>();
    Node* label = world.CreateNode("Label", n);
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>()->text = "x";
    auto* counter = n->AddComponent<UICollectableCounter>();
    // A negative value is shown by its size alone, x5, and starts no pulse; the gain of 12 that
    // follows does start one.
    counter->OnCollected(-5);
    EXPECT_EQ(counter->Label()->text, "x5");
    EXPECT_FALSE(counter->IsPulsing());
    counter->OnCollected(12);
    EXPECT_EQ(counter->Label()->text, "x12");
    EXPECT_TRUE(counter->IsPulsing());
    world.Frame(kDt);
    EXPECT_GT(n->LocalScale().x, 1.1f);
    // Half a second outlasts the pulse. The scale has to come back to 1, or repeated gains would
    // leave the node a little larger each time.
    Run(0.5f);
    EXPECT_FALSE(counter->IsPulsing());
    EXPECT_FLOAT_EQ(n->LocalScale().x, 1);
}

TEST_F(CountersTest, PanelComesBackForAPickupAtAnyMoment) {
    Node* n = world.CreateNode("Panel");
    auto* rect = n->AddComponent<RectTransform>();
    // This is the place where the panel is shown. It hides at the mirrored x, so after its first
    // frame it stands at -200 with y unchanged.
    rect->anchoredPosition = Vector2(200, -50);
    auto* panel = n->AddComponent<UICounterHandler>();
    world.Frame(kDt);
    EXPECT_EQ(rect->anchoredPosition, Vector2(-200, -50));

    // Pickups every second keep it in; it leaves 5 s after the last.
    for (int i = 0; i < 4; ++i) {
        panel->OnCollectableInteract();
        Run(1.0f);
    }
    EXPECT_EQ(panel->CurrentPhase(), UICounterHandler::Phase::Shown);
    // The loop has already run 1 s since the last pickup, so this reaches 5.2 s: just past the 5 s
    // stay and still within the slide-out.
    Run(4.2f);
    EXPECT_EQ(panel->CurrentPhase(), UICounterHandler::Phase::SlidingOut);
    // A pickup during the slide-out brings it back.
    panel->OnCollectableInteract();
    Run(0.6f);
    EXPECT_EQ(panel->CurrentPhase(), UICounterHandler::Phase::Shown);
    EXPECT_EQ(rect->anchoredPosition, Vector2(200, -50));
    Run(6.0f);
    EXPECT_EQ(panel->CurrentPhase(), UICounterHandler::Phase::Off);
    EXPECT_EQ(rect->anchoredPosition, Vector2(-200, -50));

    // A pickup during a requested slide shows it as well.
    panel->OnShowCollectable(true);
    Run(0.2f);
    panel->OnCollectableInteract();
    Run(0.7f);
    EXPECT_EQ(panel->CurrentPhase(), UICounterHandler::Phase::Shown);
    Run(6.0f);
    EXPECT_EQ(panel->CurrentPhase(), UICounterHandler::Phase::Off);
}

}  // namespace
}  // namespace gr::test
