// The inventory screen as the game builds it: opening tabs, buying with each currency, pieces
// bought one at a time, locks and price tags.
#include "content/inventory/InventoryContent.h"
#include "engine/scene/Node.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/UIInventoryHandler.h"
#include "game/inventory/UIUpgradeWindowView.h"
#include "game/player/Saw.h"
#include "game/inventory/UITruckSlotHandler.h"
#include "game/player/SawInventory.h"
#include "tests/game/inventory/InventoryScreenFixture.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Tab 0 holds the outfits and tab 2 the saws. The test passes through the states in which a tab's
// forced click could equip something: grids half built, grids complete, and a second opening that
// still carries the selection of the first.
TEST_F(InventoryScreenTest, OpeningAndSwitchingTabsNeverChangesWhatIsEquipped) {
    SawInventory& saws = *character->SawInventory();
    CharacterInventory& outfits = *character->Inventory.Get();
    // Owned but not equipped: the forced click of a tab must not put them on.
    saws.GainItem(sawA, 1);
    // Gaining an item that becomes owned also equips it, so the default saw has to be put back in
    // hand. Without this the later check would find sawA equipped by the setup itself.
    saws.ChangeItem(defaultSaw);
    outfits.GainItem(outfitB, 1);
    // The holder ends up owning outfitB with nothing on. A forced click that equipped the grid's
    // selection would then show as an outfit that is not null.
    outfits.ChangeItem(outfitA);
    outfits.ChangeItem(nullptr);
    Open();
    // Switch while grids are still being built, then again once they are.
    selector->OnTabSelected(2);
    selector->OnTabSelected(0);
    selector->OnTabSelected(2);
    Settle();
    selector->OnTabSelected(1);
    Settle();
    selector->OnTabSelected(0);
    Settle();
    EXPECT_EQ(saws.CurrentItem(), defaultSaw);
    EXPECT_EQ(outfits.CurrentItem(), nullptr);
    // With no outfit worn the no-outfit entry is the selected one.
    EXPECT_EQ(Handler()->Items()[Handler()->SelectedIndex()].Get(), nullptr);
    // A player's click on an owned item equips it at once.
    selector->OnTabSelected(2);
    Settle();
    // sawA is already owned, so the click alone puts it in hand and no OnBuy() follows. The same
    // call on an unowned item selects it for buying.
    Handler()->OnClick(IndexOf(sawA), false);
    EXPECT_EQ(saws.CurrentItem(), sawA);
    // The saw changes elsewhere; the next opening's click on the tab, made while its grid is
    // half built with the last opening's selection, puts nothing on.
    saws.ChangeItem(defaultSaw);
    window->SetActive(false);
    Step(2);
    window->SetActive(true);
    selector->Activate();
    selector->OnTabSelected(2);
    // Checked before Settle() as well as after it, since the wrong saw could be equipped by the
    // click on the half-built grid or later, when the last buttons are made.
    EXPECT_EQ(saws.CurrentItem(), defaultSaw);
    Settle();
    EXPECT_EQ(saws.CurrentItem(), defaultSaw);
    // The selection has to follow the holder too: it stood on sawA at the last opening and must
    // now be back on the default saw.
    EXPECT_EQ(Handler()->Items()[Handler()->SelectedIndex()].Get(), defaultSaw);
}

TEST_F(InventoryScreenTest, TheNamePlateShowsOnlyForAnItemWithAName) {
    // Puts the outfits tab on its null entry, the one case here of a selected entry without a
    // name.
    character->Inventory.Get()->ChangeItem(nullptr);
    Open();
    // The no-outfit entry is selected: it has no name, and no empty plate stands on the stage.
    Node* plate = window->Find("Stage/Info");
    ASSERT_TRUE(plate);
    ASSERT_EQ(Handler()->Items()[Handler()->SelectedIndex()].Get(), nullptr);
    EXPECT_FALSE(plate->ActiveSelf());
    // The equipped saw has its name on the plate; back on the outfits, the plate goes again.
    selector->OnTabSelected(2);
    Settle();
    EXPECT_TRUE(plate->ActiveSelf());
    EXPECT_EQ(plate->GetComponentInChildren<Text>()->text, defaultSaw->Name);
    selector->OnTabSelected(0);
    Settle();
    EXPECT_FALSE(plate->ActiveSelf());
}

TEST_F(InventoryScreenTest, TheCheckBadgeMarksOnlyWhatIsOwned) {
    // Created before the screen opens, so that the grid built by Open() has a button for it. With
    // 150 held and a cost of 100, the purchase below goes through.
    InventoryUpgradedItem* offered = Saw("offered", ItemRarity::Common, CollectableType::Money, 100);
    manager->SetMoneysCount(150);
    Open(2);
    UIInventoryHandler* h = Handler();
    ASSERT_GE(IndexOf(defaultSaw), 0);
    ASSERT_GE(IndexOf(offered), 0);
    // The button is looked up at each call and not kept, so a check after a purchase sees what the
    // grid holds at that moment. Null means that the button or its badge child is absent, and each
    // use asserts against it first.
    auto badge = [&](InventoryItem* item) -> Node* {
        Node* button = h->Buttons()[IndexOf(item)].Get();
        return button ? button->FindChild("InventoryFrameBadge") : nullptr;
    };
    ASSERT_TRUE(badge(defaultSaw));
    EXPECT_TRUE(badge(defaultSaw)->ActiveSelf()) << "the saw in hand";
    // Looked at, not owned: framed, with no check beside its price.
    h->OnClick(IndexOf(offered), false);
    ASSERT_TRUE(badge(offered));
    EXPECT_FALSE(badge(offered)->ActiveSelf());
    // OnBuy() takes no item: it buys the one selected by the last OnClick(), here the offered saw.
    h->OnBuy();
    ASSERT_EQ(character->SawInventory()->CurrentItem(), offered);
    ASSERT_TRUE(badge(offered));
    EXPECT_TRUE(badge(offered)->ActiveSelf()) << "bought and in hand";
    Step(20);  // the selected button's growth ends
    h->OnClick(IndexOf(defaultSaw), false);
    // The default saw is no longer in hand at this point, only owned. Its badge must still show,
    // which tells an owned item from an equipped one.
    ASSERT_TRUE(badge(defaultSaw));
    EXPECT_TRUE(badge(defaultSaw)->ActiveSelf());
}

TEST_F(InventoryScreenTest, BuysWithEachCurrencyAndRefusesWhenShort) {
    // `have` is the amount held of the case's own currency. Vegetables at 5 for 5 show that the
    // exact price is enough, and money at 199 for 200 that one short is refused.
    struct Case {
        CollectableType currency;
        int cost, have;
        bool bought;
    };
    int n = 0;
    // Only the first element names Case. The type of the braced list is deduced from it, and the
    // other elements are converted to that type.
    for (const Case& c : {Case{CollectableType::Star, 30, 40, true}, {CollectableType::Money, 200, 250, true}, {CollectableType::Vegetable, 5, 5, true},
                          {CollectableType::Money, 200, 199, false}, {CollectableType::Star, 30, 0, false}}) {
        // Each pass needs a new item id, because saws from earlier passes stay in the catalogue
        // and may be owned by now. The number is raised here, so the messages below print 1 for
        // the first case.
        InventoryUpgradedItem* item = Saw("buy" + std::to_string(n++), ItemRarity::Common, c.currency, c.cost);
        // The two currencies that the case does not use are set to 0, so a purchase that looked at
        // the wrong one would be refused and fail the test.
        manager->SetStarsCount(c.currency == CollectableType::Star ? c.have : 0);
        manager->SetMoneysCount(c.currency == CollectableType::Money ? c.have : 0);
        manager->SetVegetableCount(c.currency == CollectableType::Vegetable ? c.have : 0);
        Open(2);
        UIInventoryHandler* h = Handler();
        ASSERT_GE(IndexOf(item), 0);
        h->OnClick(IndexOf(item), false);
        Button* buy = h->_buyBtn.Get();
        ASSERT_TRUE(buy->node().ActiveSelf());
        EXPECT_EQ(buy->interactable, c.bought);
        EXPECT_EQ(h->_buyBtnLbl->text, "BUY IT");
        // Called even where the button is greyed. The refusal must come from the handler itself
        // and not depend on the button blocking the click.
        h->OnBuy();
        SawInventory& saws = *character->SawInventory();
        EXPECT_EQ(saws.IsItemOwned(item), c.bought) << n;
        EXPECT_EQ(saws.CurrentItem() == item, c.bought) << n;
        // Reads back the currency of the case: 40 - 30 leaves 10 stars and 250 - 200 leaves 50
        // money, while a refused purchase leaves the 199 untouched.
        const int left = c.currency == CollectableType::Star ? manager->StarsCount()
                         : c.currency == CollectableType::Money ? manager->MoneysCount()
                                                                : manager->VegetableCount();
        EXPECT_EQ(left, c.bought ? c.have - c.cost : c.have) << n;
        if (c.bought) {
            // The bought saw is now owned and in hand, so there is nothing left to buy and the
            // button goes away.
            EXPECT_FALSE(buy->node().ActiveSelf());
            EXPECT_EQ(h->Buttons()[IndexOf(item)]->GetComponent<UITruckSlotHandler>()->TruckSlot(), nullptr) << "the price tag is gone";
        }
        // Brings the screen back to its starting state for the next case: first tab, window closed
        // for two frames, default saw in hand. What was bought remains owned.
        selector->OnTabSelected(0);
        window->SetActive(false);
        Step(2);
        saws.ChangeItem(defaultSaw);
    }
}

TEST_F(InventoryScreenTest, LockedSlotsShowTheirLevelAndPriceTagsTheirPrice) {
    InventoryUpgradedItem* offered = Saw("offered", ItemRarity::Common, CollectableType::Money, 120);
    InventoryUpgradedItem* later = Saw("later", ItemRarity::Common, CollectableType::Money, 500);
    // A saw is locked only from a stored offer level.
    StoredSettings::SetInt(std::string("#default") + later->ItemID, 12);
    outfitA->RequiredLevel = 7;
    Open(2);
    ASSERT_GE(IndexOf(offered), 0);
    ASSERT_GE(IndexOf(later), 0);
    auto* tag = Handler()->Buttons()[IndexOf(offered)]->GetComponent<UITruckSlotHandler>();
    ASSERT_NE(tag->TruckSlot(), nullptr);
    EXPECT_EQ(tag->TruckSlot()->PriceText(), "120");
    // A locked slot shows its level in place of a price, so it has no price tag although the saw
    // costs 500.
    auto* locked = Handler()->Buttons()[IndexOf(later)]->GetComponent<UITruckSlotHandler>();
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_EQ(locked->TruckSlot(), nullptr);
    bool found = false;
    // Looks through every text of the button, since the test does not fix which label carries the
    // level. The stored 12 must come out as "Level 12".
    for (Text* t : Handler()->Buttons()[IndexOf(later)]->GetComponentsInChildren<Text>(true)) found = found || t->text == "Level 12";
    EXPECT_TRUE(found);
    // The owned default saw shows only its icon.
    auto* owned = Handler()->Buttons()[IndexOf(defaultSaw)]->GetComponent<UITruckSlotHandler>();
    EXPECT_FALSE(owned->IsLocked());
    EXPECT_EQ(owned->TruckSlot(), nullptr);
    // A locked slot cannot be clicked.
    const int before = Handler()->SelectedIndex();
    // Goes through the Button component and not through Handler()->OnClick(), because it is the
    // button of a locked slot that has to refuse the click.
    Handler()->Buttons()[IndexOf(later)]->GetComponent<Button>()->Click();
    EXPECT_EQ(Handler()->SelectedIndex(), before);
}

TEST_F(InventoryScreenTest, PiecesAreBoughtOneAtATimeUntilTheLastOwnsTheItem) {
    // The last argument is the number of pieces. The cost of 10 is the price of one piece, not of
    // the whole saw.
    InventoryUpgradedItem* item = Saw("pieces", ItemRarity::Common, CollectableType::Money, 10, 3);
    manager->SetMoneysCount(100);
    Open(2);
    UIInventoryHandler* h = Handler();
    h->OnClick(IndexOf(item), false);
    SawInventory& saws = *character->SawInventory();
    // The item is clicked once before the loop and stays selected after each piece, so three
    // OnBuy() calls in a row all go to it. IsItemOwned() turns true at piece 3 and not before.
    for (int piece = 1; piece <= 3; ++piece) {
        h->OnBuy();
        EXPECT_EQ(saws.GetOwnedShardsCount(item), piece);
        EXPECT_EQ(saws.IsItemOwned(item), piece == 3);
    }
    EXPECT_EQ(saws.CurrentItem(), item);
    // Three pieces at 10 each: 100 - 3 * 10 = 70.
    EXPECT_EQ(manager->MoneysCount(), 70);
}


// Adds the saw upgrade window to the inventory fixture. The default saw gets a price curve in
// money, and each test opens the window when its own amount of money is set.
class UpgradeWindowTest : public InventoryScreenTest {
protected:
    void SetUp() override {
        InventoryScreenTest::SetUp();
        auto* price = world->Assets().Create<CurveData>("price");
        // A straight line from 20 at level 0 to 400 at level 10, so each level adds 38 to the
        // price.
        price->Curve = Curve::Linear(0, 20, 10, 400);
        defaultSaw->UpgradeCost = Ref<CurveData>(price);
        defaultSaw->UpgradeCurrency = CollectableType::Money;
        content::inventory::AddUpgradeWindows(*world);
        window = world->FindNode("SawUpgrade", true);
        view = window->GetComponent<UISawUpgradeWindowView>();
    }
    // The view works out its labels and its button as the window opens. A test therefore sets the
    // money first, or calls UpdateUpgradeBtnStatus() after changing it later.
    void OpenWindow() {
        window->SetActive(true);
        Step();
    }
    // The type is written gr::Saw because the fixture has a method named Saw() that hides it. The
    // component must exist, as the pointer is dereferenced unchecked.
    gr::Saw& TheSaw() { return *character->SawInventory()->SawComponent(); }
    // Hides the member of the same name in InventoryScreenTest: in these tests `window` is the
    // upgrade window, not the inventory screen.
    Node* window = nullptr;
    UISawUpgradeWindowView* view = nullptr;
};

TEST_F(UpgradeWindowTest, PricesFromTheCurveAndOneFreeUpgradeBetweenPaidOnes) {
    ASSERT_NE(character->SawInventory()->SawComponent(), nullptr);
    manager->SetMoneysCount(1000);
    OpenWindow();
    // The label counts from 1 while CurrentLevel counts from 0. The price of 20 just below is the
    // curve's value at level 0.
    EXPECT_EQ(view->_itemLevelLbl->text, "Level 1");
    EXPECT_EQ(view->_statFromPercent[0]->text, "100%");
    EXPECT_EQ(view->_statToPercent[0]->text, "101%");
    EXPECT_EQ(view->UpgradeCost(), 20);
    EXPECT_EQ(view->_currencyAmount->text, "20");
    view->OnUpgrade();
    EXPECT_EQ(TheSaw().UpgradeInfo().CurrentLevel, 1);
    EXPECT_EQ(manager->MoneysCount(), 980);
    EXPECT_EQ(view->UpgradeCost(), 58);  // 20 + 380 / 10, truncated
    // Clicks during the button's animation upgrade nothing.
    view->OnUpgrade();
    EXPECT_EQ(TheSaw().UpgradeInfo().CurrentLevel, 1);
    // Lets the animation of the button end, after which it reacts to upgrades again.
    Step(60);
    // Short of money: the free upgrade is offered once (the advertisement pays for it)...
    manager->SetMoneysCount(0);
    // A change of the money does not reach the open window by itself, so the button's state is
    // asked for again after each one.
    view->UpdateUpgradeBtnStatus();
    EXPECT_TRUE(view->IsRewardedBoost());
    EXPECT_EQ(view->_currencyAmount->text, "FREE");
    EXPECT_TRUE(view->_upgradeBtn->interactable);
    // ...and after a free one the next is greyed until one has been paid.
    manager->IsUpgradedByRewarded = true;
    view->UpdateUpgradeBtnStatus();
    EXPECT_FALSE(view->IsRewardedBoost());
    EXPECT_FALSE(view->_upgradeBtn->interactable);
    manager->SetMoneysCount(1000);
    view->UpdateUpgradeBtnStatus();
    view->OnUpgrade();
    EXPECT_EQ(TheSaw().UpgradeInfo().CurrentLevel, 2);
    EXPECT_FALSE(manager->IsUpgradedByRewarded) << "a paid upgrade allows the free one again";
}

TEST_F(UpgradeWindowTest, AtLevelZeroShortOfMoneyTheButtonIsGreyedAndAtTheTopReplaced) {
    manager->SetMoneysCount(0);
    OpenWindow();
    EXPECT_FALSE(view->IsRewardedBoost()) << "never offered at level 0";
    EXPECT_FALSE(view->_upgradeBtn->interactable);
    manager->SetMoneysCount(100000);
    // Read from the saw, so the loop makes exactly as many upgrades as there are levels above 0,
    // whatever the top level is.
    const int max = TheSaw().UpgradeInfo().MaxLevel;
    for (int i = 0; i < max; ++i) {
        view->UpdateUpgradeBtnStatus();
        view->OnUpgrade();
        // Without this wait the next OnUpgrade() would fall into the running animation and be
        // ignored, and the loop would end below the top level.
        Step(60);
    }
    EXPECT_EQ(TheSaw().UpgradeInfo().CurrentLevel, max);
    EXPECT_FALSE(view->_upgradeBtn->node().ActiveSelf());
    EXPECT_TRUE(view->_inactiveUpgradeBtn->ActiveSelf());
    // At the top there is no next level to compare with, so the target value and its arrow
    // disappear along with the upgrade button.
    EXPECT_FALSE(view->_statToLayout[0]->ActiveSelf());
    EXPECT_FALSE(view->_arrows[0]->ActiveSelf());
    EXPECT_FLOAT_EQ(view->_levelBar->fillAmount, 1.0f);
}

TEST_F(UpgradeWindowTest, OpensFromTheFloatingButtonAndClosesFromTheCloseButtonOrTheBackground) {
    Node* sawButton = world->FindNode(content::inventory::kSawUpgradeButton, true);
    Node* backdrop = window->FindChild("Backdrop");
    Button* close = nullptr;
    // The close button is found by its node name among all buttons of the window, which is still
    // closed at this point.
    for (Button* b : window->GetComponentsInChildren<Button>(true))
        if (b->node().Name() == "CloseButton") close = b;
    ASSERT_NE(close, nullptr);
    // Runs the same opening and closing twice, once for each way to close. The second pass also
    // shows that the window can be opened again after it has faded out.
    for (Button* closer : {close, backdrop->GetComponent<Button>()}) {
        SCOPED_TRACE(closer->node().Name());
        sawButton->GetComponent<Button>()->Click();
        EXPECT_TRUE(window->ActiveSelf());
        EXPECT_TRUE(backdrop->ActiveSelf());
        Step(30);
        EXPECT_EQ(view->_itemLevelLbl->text, "Level 1") << "filled when it opened";
        closer->Click();
        // No frame passes between the click and these two checks. They catch the moment when the
        // background is already gone but the window is still fading.
        EXPECT_FALSE(backdrop->ActiveSelf()) << "the background goes at once";
        EXPECT_TRUE(window->ActiveSelf()) << "the window fades out";
        Step(30);
        EXPECT_FALSE(window->ActiveSelf());
    }
}

TEST_F(UpgradeWindowTest, TheFloatingSawButtonSlideEnds) {
    Node* button = world->FindNode(content::inventory::kSawUpgradeButton, true);
    auto* handler = button->GetComponent<UISawUpgradeBtnHandler>();
    Step(2);
    handler->MoveOverBtn(true);
    int frames = 0;
    // The limit of 2000 frames turns a slide that does not end into a failed test instead of a
    // hanging one.
    while (handler->IsSliding() && frames < 2000) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(handler->IsSliding());
    EXPECT_LT(frames, 2000);
}

}  // namespace
}  // namespace gr::test
