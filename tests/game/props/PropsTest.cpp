// Cuttable props, chests and shards, garages, the shop van and the trade dialogue, in small
// worlds stepped by hand.
#include "content/props/PropsContent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "engine/scene/Node.h"
#include "engine/services/Services.h"
#include "engine/storage/StoredSettings.h"
#include "game/collectables/LootBoxField.h"
#include "game/core/Layers.h"
#include "game/core/LevelManager.h"
#include "game/grass/CutInteruction.h"
#include "game/grass/GrassMower.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/player/CuttableProps.h"
#include "game/vehicles/BusShop.h"
#include "game/vehicles/Garages.h"
#include "tests/game/ads/AdsFixture.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

class PropsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Layers are configured before the cutter is created and put on one of them.
        content::props::ConfigurePropLayers();
        manager = AddDisabledLevelManager(*world);
        // The manager hands out the same catalogue that the tests fill, so items added later with
        // AddSaw or AddOutfit are seen through it too.
        manager->InventoryCollection = Ref<InventoryCollection>(catalogue);
        // A channel of the tests' own. It counts the shrinks of props that are given it by hand,
        // as MakeFence does; props built from the content templates use another one.
        shrink = world->Assets().Create<VoidEvent>("Shrink");
        shrink->RegisterListener(&shrinks);
        // Tests pass this node's collider straight to the trigger methods, so a touch happens at a
        // chosen moment and does not depend on the physics step.
        cutter = world->CreateNode("Cutter");
        cutter->SetLayer(Layers::kCutting);
        cutter->AddComponent<SphereCollider>()->SetTrigger(true);
        cutter->AddComponent<GrassMower>();
    }
    void TearDown() override {
        // The listener is a member of the fixture and the channel belongs to the world, so they
        // are parted while both exist.
        shrink->UnregisterListener(&shrinks);
        // A class-wide reference into this world's objects; left set, it would carry over into the
        // next test.
        BusShop::CurrentInventory = Ref<ItemInventory>();
        PlayerTest::TearDown();
    }
    Collider& CutterCollider() { return *cutter->GetComponent<Collider>(); }

    struct Counter : IGameEventListener<Void> {
        int count = 0;
        void OnEventRaised(const Void&) override { ++count; }
    };

    LevelManager* manager = nullptr;
    VoidEvent* shrink = nullptr;
    Counter shrinks;
    Node* cutter = nullptr;
};

// A fence segment as the road builds it: the trigger on the segment, the loose rails on a body.
CutInteruction* MakeFence(World& w, VoidEvent* shrink) {
    Node* seg = w.CreateNode("Fence");
    auto* cut = seg->AddComponent<CutInteruction>();
    seg->AddComponent<BoxCollider>()->SetTrigger(true);
    // The rail has to exist before the segment is fitted, since the fitting works on the segment's
    // children. Its height of 0.5 is the rest position that the fence test measures against.
    w.CreateNode("Rail", seg)->SetLocalPosition(Vector3(0, 0.5f, 0));
    content::props::FitFenceSegment(*seg, w, false);
    cut->_sawShrink = Ref<VoidEvent>(shrink);
    return cut;
}

TEST_F(PropsTest, FenceReactsOnlyOnceArmedSinksAndARestoreStopsTheSinking) {
    CutInteruction* fence = MakeFence(*world, shrink);
    Step();
    fence->Setup();
    fence->DisableCollider();
    // Not armed: the volume is off and a touch does nothing.
    EXPECT_FALSE(fence->GetComponent<Collider>()->Enabled());
    fence->OnTriggerEnter(CutterCollider());
    EXPECT_FALSE(fence->IsCut());
    EXPECT_EQ(shrinks.count, 0);

    fence->EnableCollider();
    // The first touch cuts the fence and raises the shrink once. The second finds it already cut,
    // so the count stays at 1.
    fence->OnTriggerEnter(CutterCollider());
    fence->OnTriggerEnter(CutterCollider());  // the same step may report it twice
    EXPECT_TRUE(fence->IsCut());
    EXPECT_EQ(shrinks.count, 1);
    Rigidbody* part = fence->FlyingPart();
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->IsKinematic());
    // One second at 60 frames a second. The 150 frames further down bring it to 3.5 seconds, by
    // which time the part is kinematic again and sinking.
    Step(60);
    EXPECT_GT(part->node().LocalPosition().y, 0.5f) << "the rails fly up";

    // Mid-sinking the field is reset: the part goes back and stays back.
    Step(150);
    EXPECT_TRUE(part->IsKinematic());
    fence->Restore();
    fence->DisableCollider();
    // Four more seconds give a sinking that was still running time to show itself: it would pull
    // the part below the 0.5 that Restore put it back to.
    Step(240);
    EXPECT_NEAR(part->node().LocalPosition().y, 0.5f, 1e-4f);
    EXPECT_FALSE(fence->IsCut());
}

TEST_F(PropsTest, CrateBurstsOnceAndNotWhileAnotherCrateOfThePileShakes) {
    // Template 1 is the garage with the booster and its crates, template 2 the one with the loot
    // field.
    Template& garageTemplate = *content::props::GarageTemplate(*world, 1);
    Node* garage = world->Instantiate(garageTemplate);
    auto* booster = garage->GetComponent<GarageBoosterHandler>();
    ASSERT_NE(booster, nullptr);
    ASSERT_GE(booster->Garbage().size(), 3u);
    Step();
    // The crates are copied out first because a burst one leaves Garbage(), and indices into the
    // live list would then point at other crates.
    std::vector<CrateInteruction*> crates;
    for (auto& c : booster->Garbage()) crates.push_back(c.Get());

    crates[0]->OnTriggerStay(CutterCollider());
    // The touch has already burst this crate, so the direct call must change nothing. The size
    // check at the end, two fewer after two crates, would show a second removal.
    crates[0]->Burst();
    EXPECT_EQ(shrinks.count, 0);  // the pile's crates shrink the game's own channel
    // The flag is class-wide: while it is down a touch on any crate is ignored, which is why
    // crates[1] stays whole until the shaking is over.
    EXPECT_FALSE(GarageBoosterHandler::CanDestroyGarbage) << "the others shake";
    crates[1]->OnTriggerStay(CutterCollider());
    EXPECT_FALSE(crates[1]->IsBurst());
    // Ten frames, a sixth of a second, are longer than the shake.
    Step(10);
    EXPECT_TRUE(GarageBoosterHandler::CanDestroyGarbage);
    crates[1]->OnTriggerStay(CutterCollider());
    EXPECT_TRUE(crates[1]->IsBurst());
    EXPECT_EQ(booster->Garbage().size(), crates.size() - 2);
}

TEST_F(PropsTest, BoosterGarageGoingMidShakeFreesTheCratesAndStopsListening) {
    Node* garage = world->Instantiate(*content::props::GarageTemplate(*world, 1));
    auto* booster = garage->GetComponent<GarageBoosterHandler>();
    Step();
    AdUnitEvents& ads = Services::Ads().RewardedEvents;
    // Taken before the pile is cleared, so the checks below compare with whatever listeners the
    // service already had.
    const std::size_t before = ads.RewardReceived.Count();
    // The last crates go: the door falls and the garage waits for a rewarded advertisement.
    std::vector<CrateInteruction*> crates;
    for (auto& c : booster->Garbage()) crates.push_back(c.Get());
    for (CrateInteruction* c : crates) {
        while (!GarageBoosterHandler::CanDestroyGarbage) Step();
        c->OnTriggerStay(CutterCollider());
    }
    EXPECT_TRUE(booster->IsListeningForReward());
    // One listener for the whole garage, added when the pile is gone, and not one for each crate.
    EXPECT_EQ(ads.RewardReceived.Count(), before + 1);
    ASSERT_NE(booster->Car(), nullptr);
    ads.RewardReceived.Emit("rewarded", AdReward{}, AdInfo{});
    EXPECT_EQ(booster->Car(), nullptr) << "the player rides the car booster now";

    // A new pile shakes and its garage is recycled in the middle of it.
    Node* second = world->Instantiate(*content::props::GarageTemplate(*world, 1));
    auto* other = second->GetComponent<GarageBoosterHandler>();
    Step();
    other->Garbage()[0]->OnTriggerStay(CutterCollider());
    EXPECT_FALSE(GarageBoosterHandler::CanDestroyGarbage);
    // The garage goes while its shake still holds the flag down. It has to raise it on the way
    // out, or the crates of other garages could not be burst afterwards.
    second->SetActive(false);
    EXPECT_TRUE(GarageBoosterHandler::CanDestroyGarbage);

    world->Destroy(garage);
    Step();
    // Back at the starting count: neither the garage that used its reward nor the one recycled in
    // mid-shake leaves a handler behind.
    EXPECT_EQ(ads.RewardReceived.Count(), before);
    ads.RewardReceived.Emit("rewarded", AdReward{}, AdInfo{});  // nothing left to answer, nothing breaks
}

TEST_F(PropsTest, CarrotKeepsItsZInRangeAndGivesExactlyOneVegetable) {
    Node* field = world->CreateNode("Grass");
    Node* carrotNode = world->Instantiate(*content::props::CarrotTemplate(*world), field);
    // The carrot lies 1.5 short of the far edge at 22 and the character stands behind it at 18, so
    // the cutting drives it toward that edge and the limit is really reached.
    carrotNode->SetLocalPosition(Vector3(10, 0, 20.5f));
    CharacterControll* c = MakeCharacter();
    c->node().SetPosition(Vector3(10, 0, 18));
    Step();
    auto* carrot = carrotNode->GetComponent<SlicingCarrot>();
    ASSERT_EQ(carrot->SliceCount(), 5);
    // The reference turns false when the node is destroyed. The loop tests it before using the raw
    // carrot pointer, and again after the touch, which may end the carrot.
    Ref<Node> alive(carrotNode);
    float highest = 0;
    int slicedAt = -1;
    for (int frame = 0; frame < 600 && alive; ++frame) {
        // Touches on every frame, although a slice comes off just once each half second; the
        // touches between are ignored. Once the carrot assembles, the touching stops and the first
        // such frame is kept.
        if (!carrot->IsAssembling()) carrot->OnTriggerStay(CutterCollider());
        else if (slicedAt < 0) slicedAt = frame;
        if (alive) {
            const float z = carrotNode->LocalPosition().z;
            EXPECT_GE(z, 0.0f);
            EXPECT_LE(z, 22.0f);
            highest = std::max(highest, z);
        }
        Step();
    }
    EXPECT_FLOAT_EQ(highest, 22.0f) << "pushed against the far edge";
    // Five slices, one each half second.
    EXPECT_NEAR(slicedAt, 4 * 30, 3);
    EXPECT_FALSE(alive) << "the carrot flew to the counter";
    EXPECT_EQ(manager->VegetableCount(), 1);
}

// --- chest and shards ------------------------------------------------------------------------

class ChestTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        bee = AddOutfit("bee", 4);
        fox = AddOutfit("fox", 4);
        // The order matters: shards go to the first outfit in this list that is not complete, so
        // bee is filled before fox. Both need four pieces.
        catalogue->AllShardOutfits = {Ref<InventoryOutfit>(bee), Ref<InventoryOutfit>(fox)};
        character = MakeCharacter();
        manager->Character = Ref<CharacterControll>(character);
        Step();
        // Takes the channel if the content has already made it and creates it otherwise, so that
        // the tests and the loot fields share one channel.
        paid = world->Assets().Find<VoidEvent>(content::props::kChestPaid);
        if (!paid) paid = world->Assets().Create<VoidEvent>(content::props::kChestPaid);
    }
    LootBoxField* MakeLootGarage(Vector3 at) {
        Node* g = world->Instantiate(*content::props::GarageTemplate(*world, 2));
        g->SetPosition(at);
        // The garage gets one frame before its field is asked for.
        Step();
        return g->GetComponent<GarageLootHandler>()->Field();
    }
    Collider& CharacterCollider() {
        // Added at the first call and reused after that, so repeated calls return the same
        // collider.
        if (!character->GetComponent<Collider>()) character->node().AddComponent<CapsuleCollider>();
        return *character->GetComponent<Collider>();
    }
    InventoryOutfit* bee = nullptr;
    InventoryOutfit* fox = nullptr;
    CharacterControll* character = nullptr;
    VoidEvent* paid = nullptr;
};

TEST_F(ChestTest, AChestOpensOnlyWhenPaidAndOnlyTheFieldThatOpenedTheOffer) {
    LootBoxField* first = MakeLootGarage(Vector3(0, 0, 0));
    LootBoxField* second = MakeLootGarage(Vector3(50, 0, 0));
    UIChestHandler offer;
    offer.OnRewardReceivedLootBox = Ref<VoidEvent>(paid);

    // Stepped on the first, then on the second: both listened once, only the second answers.
    first->OnTriggerEnter(CharacterCollider());
    second->OnTriggerEnter(CharacterCollider());
    // One star short of the price of 30: the payment is refused and the stars stay. With 45 the
    // same call succeeds and leaves 15.
    manager->SetStarsCount(29);
    EXPECT_FALSE(offer.PayToChest());
    EXPECT_FALSE(first->IsOpened());
    EXPECT_FALSE(second->IsOpened());
    EXPECT_EQ(manager->StarsCount(), 29);

    manager->SetStarsCount(45);
    EXPECT_TRUE(offer.PayToChest());
    EXPECT_EQ(manager->StarsCount(), 15);
    EXPECT_TRUE(second->IsOpened());
    EXPECT_FALSE(first->IsOpened());
    // A second payment opens nothing more.
    manager->SetStarsCount(45);
    // The payment itself still succeeds, but the second field is already open and the first gave
    // up its claim when the player stepped on the other one.
    EXPECT_TRUE(offer.PayToChest());
    EXPECT_FALSE(first->IsOpened());
}

TEST_F(ChestTest, AnAdOpensTheChestOnlyAtItsRewardAndAnAdClosedEarlyLeavesItShut) {
    auto fake = std::make_unique<ScriptedAds>();
    // The plain pointer is taken before the move, because the service owns the fake from then on
    // and the test still has to drive it.
    ScriptedAds* ads = fake.get();
    Services::SetAds(std::move(fake));
    // Initialized after SetAds, so that the rewarded ads work with the scripted service.
    world->CreateNode("Ads")->AddComponent<Rewarded>()->InitializeRewardedAds();
    auto* offer = world->CreateNode("Offer")->AddComponent<UIChestHandler>();
    offer->OnRewardReceivedLootBox = Ref<VoidEvent>(paid);
    LootBoxField* field = MakeLootGarage(Vector3(0));
    field->OnTriggerEnter(CharacterCollider());
    // With no stars at all, an opened chest can have come from the advertisement alone.
    manager->SetStarsCount(0);

    EXPECT_FALSE(offer->WatchAdToChest()) << "no ad loaded yet";
    ads->Loaded(AdFormat::Rewarded);
    EXPECT_TRUE(offer->WatchAdToChest());
    EXPECT_FALSE(offer->WatchAdToChest()) << "one ad at a time";
    ads->Displayed(AdFormat::Rewarded);
    ads->Hidden(AdFormat::Rewarded);  // closed before its reward
    EXPECT_FALSE(field->IsOpened());
    // A show that fails leaves it shut too, and a late reward of it pays nothing.
    ads->Loaded(AdFormat::Rewarded);
    EXPECT_TRUE(offer->WatchAdToChest());
    ads->DisplayFailed(AdFormat::Rewarded);
    // The failed show has dropped its claim to a reward, so one arriving afterwards finds nothing
    // to pay.
    ads->Reward();
    EXPECT_FALSE(field->IsOpened());

    ads->Loaded(AdFormat::Rewarded);
    EXPECT_TRUE(offer->WatchAdToChest());
    ads->Displayed(AdFormat::Rewarded);
    ads->Reward();
    EXPECT_TRUE(field->IsOpened()) << "the reward opens it, before the ad is closed";
    ads->Hidden(AdFormat::Rewarded);
    EXPECT_EQ(manager->StarsCount(), 0) << "no stars taken";
    // Five calls were made and three shows started: the one without a loaded ad and the one during
    // a running ad were refused before reaching the service.
    EXPECT_EQ(ads->shows.size(), 3u);
}

TEST_F(ChestTest, ShardsFillTheFirstOutfitNotOwnedAndTheLastOneIsThrownAlone) {
    character->Inventory->AddNewItem(bee);  // bee complete
    // Two of four pieces are owned. Pieces count from 0, so the next one is number 2 and the owned
    // count rises to 3.
    character->Inventory->GetOwnedItems()[Ref<InventoryItem>(fox)] = 2;
    LootBoxField* field = MakeLootGarage(Vector3(0));
    const std::size_t plainDrops = field->_itemDropList.size();
    field->OnTriggerEnter(CharacterCollider());
    // Raising the channel directly skips the price, so no stars are needed here.
    paid->Raise();
    EXPECT_EQ(field->shardId, 2) << "the fox's third piece";
    EXPECT_FALSE(field->_sprite->ActiveSelf()) << "the field's marking goes";
    EXPECT_EQ(world->FindObjectsOfType<LootBoxField>().size(), 1u);
    EXPECT_EQ(character->Inventory->GetOwnedShardsCount(fox), 3);
    ASSERT_NE(field->Puzzle(), nullptr);
    // 80 frames are about 1.33 seconds, enough to get past the one second before the drop.
    Step(80);  // the drop after a second, the puzzle's earlier pieces coloured
    EXPECT_NE(field->normalShardMaterial, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* r = field->Puzzle()->Piece(i)->GetComponentInChildren<MeshRenderer>(true);
        // Pieces 0 and 1 were owned before and carry the normal material. Piece 2 is the one just
        // won and piece 3 is still missing, so both must differ from it.
        EXPECT_EQ(r->GetSharedMaterial() == field->normalShardMaterial, i < 2) << "piece " << i;
    }

    // Everything owned: no shard, no puzzle, the plain drop list.
    character->Inventory->GetOwnedItems()[Ref<InventoryItem>(fox)] = 4;
    LootBoxField* last = MakeLootGarage(Vector3(60, 0, 0));
    last->OnTriggerEnter(CharacterCollider());
    paid->Raise();
    EXPECT_EQ(last->shardId, -1);
    EXPECT_EQ(last->Puzzle(), nullptr);
    EXPECT_EQ(last->_itemDropList.size(), plainDrops);
}

TEST_F(ChestTest, ShardProgressSurvivesARestart) {
    TempDir dir;
    ASSERT_TRUE(StoredSettings::Open(dir.Str()).Ok());
    LootBoxField* field = MakeLootGarage(Vector3(0));
    // ChooseShard both picks the piece and grants it: two calls give 0 and 1, and leave an owned
    // count of 2.
    EXPECT_EQ(field->ChooseShard(*character->Inventory), 0);
    EXPECT_EQ(field->ChooseShard(*character->Inventory), 1);
    StoredSettings::Save();
    // The next run loads the count and continues with piece 2.
    auto* again = world->CreateNode("Holder")->AddComponent<CharacterInventory>();
    again->Load();
    EXPECT_EQ(again->GetOwnedShardsCount(bee), 2);
    EXPECT_EQ(field->ChooseShard(*again), 2);
    // Closed while the temporary directory still exists; it is removed when the test returns.
    StoredSettings::Close();
}

// --- garages ---------------------------------------------------------------------------------

TEST(GarageChoice, EveryThirdSlotIsABoosterGarageWhereAllowed) {
    using T = GarageHandler::GarageType;
    struct Case {
        int index;
        float draw;
        bool booster, loot;
        T want;
    };
    // An index divisible by 3 gives a booster garage whatever the draw, if boosters are allowed.
    // Otherwise a draw below 0.3 gives loot where that is allowed, and the rest are normal. So 6
    // with 0.1 is loot when boosters are off, and 7 with 0.1 is normal when loot is off.
    for (const Case& c : {Case{6, 0.9f, true, true, T::Booster}, {5, 0.9f, true, true, T::Normal}, {7, 0.1f, true, true, T::Loot},
                          {6, 0.1f, false, true, T::Loot}, {7, 0.1f, true, false, T::Normal}, {0, 0.5f, true, true, T::Booster}})
        EXPECT_EQ(GarageHandler::Choose(c.index, c.draw, c.booster, c.loot, 0.3f), c.want) << c.index << " " << c.draw;
}

TEST_F(PropsTest, ASlotBuildsOneGarageAnEnablingAndCounts) {
    Node* slot = world->CreateNode("Slot");
    // The handler builds its garage on being enabled, so the slot stays inactive until the
    // templates and flags are in place.
    slot->SetActive(false);
    auto* handler = slot->AddComponent<GarageHandler>();
    handler->_garageTypes = {content::props::GarageTemplate(*world, 0), content::props::GarageTemplate(*world, 1),
                             content::props::GarageTemplate(*world, 2)};
    handler->isBoosterCarSpawn = true;
    // A class-wide counter, set here so that the outcome is known: 6 is divisible by 3 and yields
    // the booster, and the counter moves on to 7.
    GarageHandler::CurrentIndex = 6;
    slot->SetActive(true);
    EXPECT_EQ(handler->BuiltType(), GarageHandler::GarageType::Booster);
    EXPECT_EQ(GarageHandler::CurrentIndex, 7);
    slot->SetActive(false);
    Step();
    // At index 7 the kind depends on the draw, so just the number of children is checked. A garage
    // left from the first enabling would make it two.
    slot->SetActive(true);
    Step();
    EXPECT_EQ(slot->ChildCount(), 1) << "the garage of the last enabling only";
}

// --- van and trade ---------------------------------------------------------------------------

TEST_F(PropsTest, TheVanComesOnFifthLevelsSellingSawsOrOutfitsAndStopsShort) {
    // Odd multiples of five give 1, the saws; even ones give 0, the outfits; other levels give -1
    // and no van.
    EXPECT_EQ(BusShop::ShopKind(5), 1);
    EXPECT_EQ(BusShop::ShopKind(10), 0);
    EXPECT_EQ(BusShop::ShopKind(15), 1);
    EXPECT_EQ(BusShop::ShopKind(20), 0);
    EXPECT_EQ(BusShop::ShopKind(12), -1);
    CharacterControll* c = MakeCharacter();
    Step();
    Node* van = world->Instantiate(*content::props::VanTemplate(*world));
    auto* shop = van->GetComponent<BusShop>();
    Step();
    shop->Replace(Vector3(20, 0, -21));
    shop->DriveToPosition(12);
    EXPECT_FALSE(shop->truckView->ActiveSelf());
    shop->DriveToPosition(15);
    EXPECT_EQ(BusShop::CurrentInventory.Get(), c->SawInventory());
    EXPECT_TRUE(shop->_minivenShop[1]->node().ActiveSelf());
    EXPECT_FALSE(shop->_minivenShop[0]->node().ActiveSelf());
    StepUntil([&] { return !shop->IsDriving(); }, 20);
    // Braking begins at z -25, four below the -21 given to Replace.
    EXPECT_NEAR(shop->BrakingStarted.z, -25.0f, 0.1f);
    EXPECT_FALSE(shop->IsDriving());
    shop->StartDrive();
    // The drive away takes 10.25 seconds, which is 615 frames; three more leave room for rounding.
    Step(static_cast<int>(10.25f * 60) + 3);
    EXPECT_FALSE(shop->truckView->ActiveSelf());
}

class TradeTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        character = MakeCharacter();
        manager->Character = Ref<CharacterControll>(character);
        Step();
        // Set by hand in place of the van's arrival, which is what chooses the inventory in the
        // game. PropsTest::TearDown clears it.
        BusShop::CurrentInventory = Ref<ItemInventory>(character->SawInventory());
        manager->SetMoneysCount(1000);
        // The fixture's saws are never offered.
        defaultSaw->RequiredLevel = 0;
        sawA->RequiredLevel = 0;
    }
    // Inside this fixture the name Saw means this method and hides the class. With the default of
    // one shard a single purchase completes the item.
    InventoryUpgradedItem* Saw(const std::string& id, ItemRarity r, int level, int cost, int shards = 1) {
        InventoryUpgradedItem* s = AddSaw(id, id, r, shards);
        s->RequiredLevel = level;
        s->Cost = cost;
        s->Currency = CollectableType::Money;
        return s;
    }
    CharacterControll* character = nullptr;
};

TEST_F(TradeTest, OffersTakeTheLowestLevelNewItemElseAnOwnedOne) {
    // Added before the level 3 saw on purpose of the check: taking the first in the list would
    // give five, so getting three shows that the lowest level wins.
    InventoryUpgradedItem* five = Saw("c5", ItemRarity::Common, 5, 100);
    InventoryUpgradedItem* three = Saw("c3", ItemRarity::Common, 3, 100);
    Saw("c9", ItemRarity::Common, 9, 100);  // not unlocked at level 6
    ItemInventory& holder = *character->SawInventory();
    EXPECT_EQ(UITradeDialogueHandlerV2::BestItemOfRarity(ItemRarity::Common, holder, {}, 6), three);
    EXPECT_EQ(UITradeDialogueHandlerV2::BestItemOfRarity(ItemRarity::Common, holder, {three}, 6), five);
    // One shard completes either saw, so both now count as owned. The choice then falls back to
    // list order, which puts five first.
    holder.GainItem(three, 1);
    holder.GainItem(five, 1);
    // All owned: the first unlocked one with a level above 0, marked owned in its slot.
    EXPECT_EQ(UITradeDialogueHandlerV2::BestItemOfRarity(ItemRarity::Common, holder, {}, 6), five);
    EXPECT_EQ(UITradeDialogueHandlerV2::BestItemOfRarity(ItemRarity::Epic, holder, {}, 6), nullptr);
}

TEST_F(TradeTest, PricesWithDiscountsAndPiecesBoughtOneAtATime) {
    Node* window = content::props::TradeWindow(*world);
    auto* dialog = window->GetComponent<UITradeDialogueHandlerV2>();
    InventoryUpgradedItem* common = Saw("common", ItemRarity::Common, 1, 250);
    InventoryUpgradedItem* rare = Saw("rare", ItemRarity::Rare, 1, 300, 3);
    InventoryUpgradedItem* epic = Saw("epic", ItemRarity::Epic, 1, 5);
    epic->Currency = CollectableType::None;
    struct Case {
        int discount, cost, shown;
    };
    // 20 percent off 250 is 200. The discount is held between 0 and 100, so 150 makes the item
    // free and -30 leaves the full price.
    for (const Case& c : {Case{20, 250, 200}, {0, 250, 250}, {150, 250, 0}, {-30, 250, 250}}) {
        dialog->_discountModifier = c.discount;
        // Opening the window fills the slots with the discount of that moment, so the modifier is
        // set first and the window is closed between cases.
        window->SetActive(true);
        ASSERT_EQ(dialog->SlotCount(), 3);
        UITradeSlot* slot = dialog->Slots()[0].Get();
        EXPECT_EQ(slot->Item.Get(), common);
        EXPECT_EQ(slot->Cost(), c.shown) << "discount " << c.discount;
        EXPECT_EQ(slot->_priceLabel->text, std::to_string(c.shown));
        EXPECT_EQ(slot->_discountObj->ActiveSelf(), c.discount > 0);
        // Paid by watching an advertisement: no discount.
        EXPECT_EQ(dialog->Slots()[2]->DiscountPercent(), 0);
        window->SetActive(false);
        Step(2);
    }

    dialog->_discountModifier = 20;
    window->SetActive(true);
    UITradeSlot* slot = dialog->Slots()[1].Get();
    ASSERT_EQ(slot->Item.Get(), rare);
    slot->OnBuy();
    // 20 percent off 300 is 240 for one piece. After three pieces 720 is gone, the saw is owned
    // and the slot closes.
    EXPECT_EQ(manager->MoneysCount(), 1000 - 240);
    EXPECT_EQ(slot->_priceLabel->text, "1/3");
    EXPECT_TRUE(slot->IsActive());
    slot->OnBuy();
    slot->OnBuy();
    EXPECT_TRUE(character->SawInventory()->IsItemOwned(rare));
    EXPECT_FALSE(slot->IsActive());
    EXPECT_EQ(manager->MoneysCount(), 1000 - 3 * 240);
    // Short of money: nothing is taken, nothing granted.
    manager->SetMoneysCount(10);
    dialog->Slots()[0]->OnBuy();
    EXPECT_EQ(manager->MoneysCount(), 10);
    EXPECT_FALSE(character->SawInventory()->IsItemOwned(common));
    window->SetActive(false);
}

}  // namespace
}  // namespace gr::test

namespace gr::test {
namespace {

TEST_F(PropsTest, TheSalesmanCallsOnceBetween15And40AndTradesOnceTimersThaw) {
    CharacterControll* c = MakeCharacter();
    manager->Character = Ref<CharacterControll>(c);
    Node* garage = world->CreateNode("ShopGarage");
    // Kept inactive until the salesman and both channels are assigned, since the garage starts its
    // work on being enabled.
    garage->SetActive(false);
    Node* salesman = world->CreateNode("Salesman", garage);
    auto* shop = garage->AddComponent<GarageShop>();
    shop->_salesman = Ref<Node>(salesman);
    auto* called = world->Assets().Create<VoidEvent>("Called");
    auto* trade = world->Assets().Create<VoidEvent>("Trade");
    Counter calls, trades;
    called->RegisterListener(&calls);
    trade->RegisterListener(&trades);
    shop->_onPlayerCalled = Ref<VoidEvent>(called);
    shop->_tradeStart = Ref<VoidEvent>(trade);
    // The garage stands at the origin, so x is the distance: 10 is nearer than the lower bound of
    // 15, while 20 and 30 are both in range and must give one call between them.
    c->node().SetPosition(Vector3(10, 0, 0));
    garage->SetActive(true);
    Step(5);
    EXPECT_EQ(calls.count, 0) << "too close to be called";
    c->node().SetPosition(Vector3(20, 0, 0));
    Step(5);
    c->node().SetPosition(Vector3(30, 0, 0));
    Step(5);
    EXPECT_EQ(calls.count, 1);

    manager->IsTimersFrozen = true;
    // The entry is remembered while timers are frozen: the trade starts after the thaw without a
    // second touch.
    shop->OnTriggerEnter(CutterCollider());
    Step(10);
    EXPECT_EQ(trades.count, 0) << "a window covers the game";
    manager->IsTimersFrozen = false;
    Step(2);
    EXPECT_EQ(trades.count, 1);
    shop->OnTriggerEnter(CutterCollider());
    Step(3);
    EXPECT_EQ(trades.count, 1) << "once per enabling";
    shop->OnTradeFinish();
    // Forty frames, two thirds of a second, are enough for the door to reach its full weight of
    // 100 and the salesman to be hidden.
    Step(40);
    EXPECT_FLOAT_EQ(shop->DoorWeight(), 100.0f);
    EXPECT_FALSE(salesman->ActiveSelf());
    // Both counters are locals and end with the test, before TearDown destroys the channels that
    // would still point to them.
    called->UnregisterListener(&calls);
    trade->UnregisterListener(&trades);
}

TEST_F(PropsTest, APlayerWithoutOutfitsGetsNoTruckGarageAndItsTriggerGoesOnContact) {
    CharacterControll* c = MakeCharacter();
    manager->Character = Ref<CharacterControll>(c);
    Step();
    auto* spawned = world->Assets().Create<Vector3Event>("TruckGarageSpawn");
    struct Seen : IGameEventListener<Vector3> {
        int count = 0;
        void OnEventRaised(const Vector3&) override { ++count; }
    } seen;
    spawned->RegisterListener(&seen);
    // Builds a garage with its trigger while inactive and enables it last, because the spawn event
    // is raised on enabling and needs its channel by then.
    auto make = [&] {
        Node* g = world->CreateNode("TruckGarage");
        g->SetActive(false);
        g->AddComponent<GarageTruckHandler>()->onTruckGarageSpawn = Ref<Vector3Event>(spawned);
        Node* t = world->CreateNode("Trigger", g);
        auto* trigger = t->AddComponent<GarageTrigger>();
        g->SetActive(true);
        return trigger;
    };
    // A checked reference, because the contact below destroys the trigger and a plain pointer
    // could not tell.
    Ref<GarageTrigger> first(make());
    EXPECT_EQ(seen.count, 0);
    Step();
    first->OnTriggerEnter(CutterCollider());
    EXPECT_FALSE(first) << "no outfit entry: the trigger removes itself";

    // One outfit is enough for the next garage to announce itself, and it does so within make,
    // with no step needed.
    c->Inventory->GainItem(outfitA, 1);
    make();
    EXPECT_EQ(seen.count, 1);
    manager->IsOwnsTruck = true;
    make();
    EXPECT_EQ(seen.count, 1) << "an owner of a truck gets no truck garage";
    spawned->UnregisterListener(&seen);
}

}  // namespace
}  // namespace gr::test
