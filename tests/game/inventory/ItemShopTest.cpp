// Buying with an advertisement, the analytics of unlocks and selections, the unlock pop-up and
// the first-pet window, on the screens as the game builds them with a scripted ad network.
#include "content/game/GameChannels.h"
#include "content/pets/PetContent.h"
#include "content/props/PropsContent.h"
#include "engine/core/Application.h"
#include "engine/render/Camera.h"
#include "engine/services/Services.h"
#include "game/core/Layers.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/ads/UIAdCheck.h"
#include "game/core/GameEventListener.h"
#include "game/inventory/UIItemUnlockedHandler.h"
#include "game/inventory/UIPetHandler.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/pets/PetHandler.h"
#include "game/pets/PetInventory.h"
#include "game/vehicles/BusShop.h"
#include "tests/game/ads/AdsFixture.h"
#include "tests/game/inventory/InventoryScreenFixture.h"

namespace gr::test {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Turns a parameter of any type into text, so that expected values can be written as plain
// strings. The bool case comes before the numbers because std::to_string() would accept a bool and
// give "1" instead of "true".
std::string Text(const AnalyticsValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else return std::to_string(x);
        },
        v.Get());
}

// Puts the inventory screen together with a scripted ad network and a recorder for analytics
// events. A test plays the network's part through `ads` and reads in `events` what was reported.
class ItemShopTest : public InventoryScreenTest {
protected:
    void SetUp() override {
        InventoryScreenTest::SetUp();
        Services::Attach(*world);
        auto fake = std::make_unique<ScriptedAds>();
        // The plain pointer is taken before the ownership moves to Services. It is valid for as
        // long as Services keeps this ad network.
        ads = fake.get();
        Services::SetAds(std::move(fake));
        // The recorder writes straight into the fixture's own members, so a test can read and
        // clear the events at any time.
        Services::SetEvents(std::make_unique<EventRecorder>(&events, &sends));
        world->Construct("Ads", [&](Node& n) {
            auto* interstitial = n.AddComponent<Interstitial>();
            n.AddComponent<Rewarded>();
            Node* consent = world->CreateNode("Consent");
            consent->SetActive(false);
            interstitial->_gdprWindow = Ref<Node>(consent);
            n.AddComponent<AnaliticEventsHandler>();
        });
        // One frame lets the components on the new node start before the ad network reports that
        // it is ready.
        Step();
        ads->Init(ConsentDialogState::DoesNotApply);
    }
    // The parameters of the last event of that name, as text.
    Params Last(const std::string& name) const {
        // Searches from the end, so an earlier event of the same name does not hide the latest
        // one.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) {
                Params p;
                for (auto& [k, v] : it->params) p.emplace_back(k, Text(v));
                return p;
            }
        // A pair that no expected list contains. A comparison then fails with the name of the
        // absent event in its output, instead of showing an empty list.
        return {{"missing", name}};
    }
    // Counts over everything recorded so far. A test that wants the events of one action clears
    // `events` just before it.
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& e : events) n += e.name == name;
        return n;
    }
    // Looked up at each call and also found while closed. The pop-up comes with the inventory
    // screen, so a test opens the screen first.
    Node* Popup() const { return world->FindNode("UnlockPopup", true); }

    ScriptedAds* ads = nullptr;
    std::vector<EventRecorder::Event> events;
    int sends = 0;
};

// The pieces must follow the reward and neither the click nor the closing of the ad. The three
// cases differ in how far the ad gets, and the last one goes on to the second piece.
TEST_F(ItemShopTest, AnAdPaysOnlyAtItsRewardAndOnePieceAtATime) {
    struct Case {
        const char* name;
        bool ready, rewarded;
    } cases[] = {{"no ad ready", false, false}, {"closed before the reward", true, false}, {"watched", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A currency of None marks an item that is paid for with advertisements. This one needs 2
        // pieces, so it takes two ads, and the button counts them as "0/2" and "1/2".
        InventoryUpgradedItem* item = Saw("ad_saw" + std::to_string(n++), ItemRarity::Rare, CollectableType::None, 2, 2);
        if (c.ready) ads->Loaded(AdFormat::Rewarded);
        Open(2);
        UIInventoryHandler* h = Handler();
        h->OnClick(IndexOf(item), false);
        ASSERT_TRUE(h->_buyBtn->node().ActiveSelf());
        EXPECT_EQ(h->_buyBtnLbl->text, "0/2 GET IT");
        EXPECT_TRUE(h->_adCheck->IsProcessRewarded()) << "the button waits for an ad";
        SawInventory& saws = *character->SawInventory();
        h->OnBuy();
        EXPECT_EQ(saws.GetOwnedShardsCount(item), 0) << "nothing before the reward";
        // A click without a loaded ad shows nothing, while a loaded one is shown exactly once.
        EXPECT_EQ(ads->shows.size(), c.ready ? 1u : 0u);
        if (c.ready) {
            // The network's reports in the order of a real showing: displayed, rewarded, hidden.
            // Leaving out the middle one gives the ad that was closed too early, which must not
            // add a piece.
            ads->Displayed(AdFormat::Rewarded);
            if (c.rewarded) ads->Reward();
            ads->Hidden(AdFormat::Rewarded);
        }
        EXPECT_EQ(saws.GetOwnedShardsCount(item), c.rewarded ? 1 : 0);
        EXPECT_FALSE(saws.IsItemOwned(item));
        if (c.rewarded) {
            EXPECT_EQ(h->_buyBtnLbl->text, "1/2 GET IT");
            // The second piece owns and equips it, and only then is it an unlock.
            EXPECT_EQ(Count("saw_unlock"), 0);
            // The first ad is used up, so another has to be loaded before the second piece can be
            // bought.
            ads->Loaded(AdFormat::Rewarded);
            h->OnBuy();
            ads->Displayed(AdFormat::Rewarded);
            ads->Reward();
            ads->Hidden(AdFormat::Rewarded);
            EXPECT_TRUE(saws.IsItemOwned(item));
            EXPECT_EQ(saws.CurrentItem(), item);
            // The unlock is reported with the second piece, once the saw is owned, and "ads" is
            // given as the way it was paid.
            EXPECT_EQ(Last("saw_unlock"), (Params{{"skin_name", item->ItemID}, {"skin_rarity", "rare"}, {"unlock_type", "ads"}}));
        }
        // Cleared so that the next case counts its own showings. The lines after it close the
        // screen and put the default saw back in hand.
        ads->shows.clear();
        selector->OnTabSelected(0);
        window->SetActive(false);
        Step(2);
        saws.ChangeItem(defaultSaw);
    }
}

TEST_F(ItemShopTest, UnlocksAndSelectionsReachTheAnalyticsLowerCased) {
    // The ids here carry capital letters on purpose: the reports must have them in lower case, so
    // "Saw_Gold" becomes "saw_gold". The amounts set below are exactly the two prices, 10 stars
    // and 5 vegetables.
    InventoryUpgradedItem* gold = Saw("Saw_Gold", ItemRarity::Epic, CollectableType::Vegetable, 5);
    InventoryOutfit* cape = AddOutfit("Outfit_Cape", 1);
    cape->RarityLevel = ItemRarity::Rare;
    cape->Currency = CollectableType::Star;
    cape->Cost = 10;
    // Keeps the outfit rows full.
    AddOutfit("outfit_epic", 1)->RarityLevel = ItemRarity::Epic;
    manager->SetStarsCount(10);
    manager->SetVegetableCount(5);
    // Settle() comes between choosing the tab and clicking, because the item's button has to exist
    // before it can be clicked.
    auto buy = [&](int tab, InventoryItem* item) {
        selector->OnTabSelected(tab);
        Settle();
        Handler()->OnClick(IndexOf(item), false);
        Handler()->OnBuy();
    };
    // The cases are steps of one session and depend on their order. A selection is reported when
    // its tab closes, so the step that leaves the outfits reports the cape bought in the step
    // before.
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* event;
        Params params;
    } cases[] = {
        {"an outfit bought with stars", [&] { buy(0, cape); }, "skin_unlock",
         {{"skin_type", "cloth"}, {"skin_name", "outfit_cape"}, {"skin_rarity", "rare"}, {"unlock_type", "star"}}},
        {"the outfits tab closing with the new outfit worn", [&] { selector->OnTabSelected(2); }, "skin_selected", {{"skin_type", "cloth"}, {"skin_name", "outfit_cape"}}},
        {"a saw bought with vegetables", [&] { buy(2, gold); }, "saw_unlock", {{"skin_name", "saw_gold"}, {"skin_rarity", "epic"}, {"unlock_type", "vegetable"}}},
        {"the saws tab closing", [&] { selector->OnTabSelected(0); }, "saw_selected", {{"saw_name", "saw_gold"}}},
        {"the outfits tab closing with none worn",
         [&] {
             // The step before has just switched to the outfits, so their grid must be finished
             // first. The no-outfit entry is the last one, hence the size minus one, and wearing
             // nothing is reported as "default".
             Settle();
             Handler()->OnClick(static_cast<int>(Handler()->Items().size()) - 1, false);  // the no-outfit entry
             selector->OnTabSelected(2);
         },
         "skin_selected", {{"skin_type", "cloth"}, {"skin_name", "default"}}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        c.act();
        // Exactly one, so an event sent twice for the same action fails as well as one that is not
        // sent.
        EXPECT_EQ(Count(c.event), 1);
        // The lists are compared in order, so the sequence of the parameters counts as much as
        // their names and values.
        EXPECT_EQ(Last(c.event), c.params);
    }
}

TEST_F(ItemShopTest, UnlockPopupPresentsSawsAndPetsAndClosesByItself) {
    Open(2);
    Node* popup = Popup();
    ASSERT_NE(popup, nullptr);
    auto* handler = popup->GetComponent<UIItemUnlockedHandler>();
    // An outfit is not presented.
    world->Assets().Find<DataAssetEvent>(content::inventory::kOutfitUnlocked)->Raise(outfitA);
    EXPECT_FALSE(popup->ActiveSelf());
    // The pop-up listens to both channels and shows the name and icon of what it is given, so a
    // saw can be sent over the pet channel too. The second pass begins after the first has closed
    // by itself.
    for (const char* channel : {content::inventory::kSawUnlocked, content::pets::kPetUnlocked}) {
        SCOPED_TRACE(channel);
        world->Assets().Find<DataAssetEvent>(channel)->Raise(sawA);
        ASSERT_TRUE(popup->ActiveSelf());
        EXPECT_EQ(handler->_titleText->text, "Blade");
        EXPECT_EQ(handler->_icon->sprite, sawA->Icon.Get());
        // `at` is the time in seconds since the event. The rows enclose each change: the icon
        // appears between 0.9 and 1.1, the title between 1.2 and 1.4, and the pop-up is gone
        // between 3.2 and 3.7.
        struct Moment {
            float at;
            bool icon, title, open;
        } moments[] = {{0.9f, false, false, true}, {1.1f, true, false, true}, {1.2f, true, false, true}, {1.4f, true, true, true}, {3.2f, true, true, true}, {3.7f, false, false, false}};
        float t = 0;
        for (const Moment& m : moments) {
            // Steps only the time since the previous row, as the rows count from the event: from
            // 0.9 to 1.1 that is 0.2 seconds.
            StepSeconds(m.at - t);
            t = m.at;
            EXPECT_EQ(popup->ActiveSelf(), m.open) << m.at;
            // Once the pop-up has closed, the state of its parts does not matter and the last
            // row's values for them are not compared.
            if (!m.open) continue;
            EXPECT_EQ(handler->_icon->node().ActiveSelf(), m.icon) << m.at;
            EXPECT_EQ(handler->_title->ActiveSelf(), m.title) << m.at;
            EXPECT_EQ(handler->_loclOpen->ActiveSelf(), m.icon) << "the lock opens with the icon, at " << m.at;
            EXPECT_EQ(handler->_lockClose->ActiveSelf(), !m.icon) << m.at;
        }
    }
    // A saw bought on the screen is presented.
    InventoryUpgradedItem* item = Saw("bought", ItemRarity::Common, CollectableType::Money, 10);
    manager->SetMoneysCount(10);
    // The screen is closed and opened again so that its saw grid is built with the new saw in it.
    window->SetActive(false);
    Step(2);
    Open(2);
    Handler()->OnClick(IndexOf(item), false);
    Handler()->OnBuy();
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(handler->_titleText->text, item->Name);
}

TEST_F(ItemShopTest, AnItemTradedForIsUnlockedAsOneBoughtOnTheScreen) {
    Open();  // the pop-up and the item analytics come with the screen
    window->SetActive(false);
    manager->SetMoneysCount(100);
    Node* trade = content::props::TradeWindow(*world);
    auto* dialog = trade->GetComponent<UITradeDialogueHandlerV2>();
    // `shop` is the holder that receives the item. Both ways of getting an item must have the same
    // effects: it is owned, one event is reported, and a saw is presented while an outfit is not.
    struct Case {
        const char* name;
        ItemInventory* shop;
        InventoryItem* item;
        const char* event;
        bool popup;  // outfits are not presented, on the screen either
    } cases[] = {{"a saw", character->SawInventory(), sawA, "saw_unlock", true}, {"an outfit", character->Inventory.Get(), outfitA, "skin_unlock", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.item->Currency = CollectableType::Money;
        c.item->Cost = 10;
        // The trade window is told through this static which holder it trades for, so it is set
        // before the window is activated.
        BusShop::CurrentInventory = Ref<ItemInventory>(c.shop);
        trade->SetActive(true);
        UITradeSlot* slot = nullptr;
        // Slots can be empty, so each is checked before its item is read. The pointer stays null
        // when the window does not offer the item, and the assertion below stops the test then.
        for (auto& s : dialog->Slots())
            if (s && s->Item.Get() == c.item) slot = s.Get();
        ASSERT_NE(slot, nullptr);
        events.clear();
        slot->OnBuy();
        EXPECT_TRUE(c.shop->IsItemOwned(c.item));
        EXPECT_EQ(Count(c.event), 1);
        EXPECT_EQ(Popup()->ActiveSelf(), c.popup);
        trade->SetActive(false);
        // 240 frames, four seconds at sixty a second, are longer than the pop-up stays open. The
        // next case can then tell a pop-up of its own from one left over.
        Step(4 * 60);  // the pop-up has faded out
    }
    // The static outlives the test, so it is emptied here and does not point into a world that is
    // gone.
    BusShop::CurrentInventory = Ref<ItemInventory>();
}

TEST_F(ItemShopTest, LivePreviewsShowTheSelectedItemOnTheirOwnLayerAndEquipNothing) {
    // The previews are tested as they are drawn, so the test stops here when the application runs
    // headless.
    ASSERT_FALSE(Application::IsHeadless());
    Open(2);
    Node* stage = world->FindNode("SawPreview", true);
    ASSERT_NE(stage, nullptr);
    // The stage has a saw holder of its own, separate from the character's. A preview can
    // therefore equip an item there without the player owning or holding it.
    auto* preview = stage->GetComponent<SawInventory>();
    Handler()->OnClick(IndexOf(sawA), false);  // not owned: shown, not bought
    EXPECT_EQ(preview->CurrentItem(), sawA);
    ASSERT_NE(preview->ItemInstance(), nullptr);
    // The layer is checked on the item as well as on the stage, because the item's instance is
    // created later and has to be given the layer too.
    for (Node* n : {stage, preview->ItemInstance()}) EXPECT_EQ(n->Layer(), Layers::kRenderOnly) << n->Name();
    EXPECT_EQ(character->SawInventory()->CurrentItem(), defaultSaw);
    EXPECT_FALSE(preview->IsItemOwned(sawA));
    auto* camera = stage->Parent()->GetComponentInChildren<Camera>(true);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->Enabled());
    // A preview camera draws into a texture for the screen to show, not onto the display itself.
    EXPECT_NE(camera->targetTexture, nullptr);
    // An outfit goes onto the mannequin of its own stage, and that stage's camera takes over.
    world->Assets().Find<DataAssetEvent>(content::inventory::kPreviewItem)->Raise(outfitB);
    Node* mannequin = world->FindNode("OutfitPreview", true);
    ASSERT_NE(mannequin, nullptr);
    auto* outfits = mannequin->GetComponent<CharacterInventory>();
    EXPECT_EQ(outfits->CurrentItem(), outfitB);
    ASSERT_NE(outfits->ItemInstance(), nullptr);
    EXPECT_EQ(outfits->ItemInstance()->Layer(), Layers::kRenderOnly);
    EXPECT_EQ(character->Inventory->CurrentItem(), nullptr);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_TRUE(mannequin->Parent()->GetComponentInChildren<Camera>(true)->Enabled());
    // Closed, the screen leaves no preview camera drawing.
    window->SetActive(false);
    // Cameras without a target texture may go on drawing. Those with one belong to previews and
    // must be off once the screen is closed.
    for (Camera* c : world->FindObjectsOfType<Camera>(true)) EXPECT_TRUE(!c->targetTexture || !c->Enabled()) << c->node().Parent()->Name();
}

TEST_F(ItemShopTest, APriceTagTemplateWithoutItsSlotIsReportedAndTheSlotStillBuys) {
    InventoryUpgradedItem* item = Saw("tagless", ItemRarity::Common, CollectableType::Money, 10);
    manager->SetMoneysCount(10);
    auto* bare = world->Assets().Create<Template>("BarePriceTag");
    // The template builds a root with a RectTransform and no UITruckSlot, which is the mistake
    // that the handler has to report.
    bare->build = [](Node& root) { root.AddComponent<RectTransform>(); };
    LogRecorder log;
    Open(2);
    // Taken by reference and replaced on every tab. Grids that already stand keep their tags,
    // which is why the tabs are switched afterwards to build them again.
    for (Ref<UIInventoryHandler>& h : selector->_handlers) h->_paidPrefab = Ref<Template>(bare);
    // Rebuilt with the authoring error.
    selector->OnTabSelected(0);
    Settle();
    selector->OnTabSelected(2);
    Settle();
    const auto errors = log.Of(LogLevel::Error);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Assign UITruckSlot to PaidPrefab!"), errors.end());
    auto* slot = Handler()->Buttons()[IndexOf(item)]->GetComponent<UITruckSlotHandler>();
    // The slot has no price tag to show, yet the purchase below must still work: the tag is
    // display and not a condition for buying.
    EXPECT_EQ(slot->TruckSlot(), nullptr);
    Handler()->OnClick(IndexOf(item), false);
    Handler()->OnBuy();
    EXPECT_TRUE(character->SawInventory()->IsItemOwned(item));
}

// Adds a pet holder, its handler and the pet shop window. A change of the pet travels from the
// holder through the event `changed` to the listener, which calls OnPetChanged() on the handler.
class FirstPetTest : public ItemShopTest {
protected:
    void SetUp() override {
        ItemShopTest::SetUp();
        // One pet for each state of a slot: 0 money can be paid with nothing held, 500 money
        // cannot, and a currency of None is paid for with an advertisement.
        common = Pet("pet_common", ItemRarity::Common, CollectableType::Money, 0);
        rare = Pet("pet_rare", ItemRarity::Rare, CollectableType::Money, 500);
        epic = Pet("pet_epic", ItemRarity::Epic, CollectableType::None, 1);
        changed = world->Assets().Create<VoidEvent>("PetChanged");
        world->Construct("PetHandler", [&](Node& n) {
            holder = n.AddComponent<PetInventory>();
            holder->_onPetChangedEvent = Ref<VoidEvent>(changed);
            petHandler = n.AddComponent<PetHandler>();
            petHandler->_petsInitialized = Ref<ComponentEvent>(world->Assets().Create<ComponentEvent>("PetsInitialized"));
            auto* l = n.AddComponent<VoidListener>();
            l->SetGameEvent(changed);
            // The handler is held through a Ref and asked for at each event, so the listener does
            // nothing if the handler no longer exists.
            l->Response().AddListener([h = Ref<PetHandler>(petHandler)] {
                if (PetHandler* p = h.Get()) p->OnPetChanged();
            });
        });
        manager->PetInventory = Ref<PetInventory>(holder);
        // The shop is added last, when the catalogue has its pets and the level manager knows the
        // holder.
        content::inventory::AddPetShop(*world);
        shop = world->FindNode("PetShop", true);
        Step();
    }
    // The id serves as asset name, item id and shown name alike. Pets join the catalogue in the
    // order of the calls, and the window's slots follow that order.
    InventoryUpgradedItem* Pet(const std::string& id, ItemRarity r, CollectableType currency, int cost) {
        auto* p = world->Assets().Create<InventoryUpgradedItem>(id);
        p->ItemID = id;
        p->Name = id;
        p->RarityLevel = r;
        p->Currency = currency;
        p->Cost = cost;
        p->RequiredLevel = 1;
        catalogue->AllPetsList.emplace_back(p);
        return p;
    }
    UIPetHandler* Window() const { return shop->GetComponentInChildren<UIPetHandler>(true); }

    InventoryUpgradedItem *common = nullptr, *rare = nullptr, *epic = nullptr;
    VoidEvent* changed = nullptr;
    PetInventory* holder = nullptr;
    PetHandler* petHandler = nullptr;
    Node* shop = nullptr;
};

TEST_F(FirstPetTest, TheFirstEggOpensTheWindowWhereThePlayerPicksThePet) {
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->ActiveSelf());
    // Nothing is offered before the first egg.
    world->Assets().Find<IntEvent>(content::channels::kFieldCompleted)->Raise(1);
    EXPECT_FALSE(shop->ActiveSelf());

    petHandler->OnBrokeEgg();
    ASSERT_TRUE(shop->ActiveSelf());
    EXPECT_EQ(holder->CurrentItem(), nullptr) << "the egg grants nothing by itself";
    Step(30);  // faded in: it takes taps
    UIPetHandler* w = Window();
    ASSERT_EQ(w->SlotCount(), 3);
    EXPECT_EQ(w->Slots()[0]->Pet.Get(), common);
    EXPECT_EQ(w->Slots()[1]->Pet.Get(), rare);
    EXPECT_EQ(w->Slots()[2]->Pet.Get(), epic);
    EXPECT_TRUE(w->Slots()[0]->_buyBtn->interactable) << "free";
    EXPECT_FALSE(w->Slots()[1]->_buyBtn->interactable) << "500 money, and none held";
    EXPECT_TRUE(w->Slots()[2]->_rewardedPrice->ActiveSelf());
    // With no ad ready the epic pet cannot be had.
    w->Slots()[2]->OnBuy();
    EXPECT_EQ(holder->CurrentItem(), nullptr);

    // Closed without a pet: offered again after the next field.
    Button* closeButton = shop->GetComponentInChildren<Button>(false);  // the close button is the first
    ASSERT_EQ(closeButton->node().Name(), "CloseButton");
    closeButton->Click();
    // Gives the window time to fade out, as it is still active right after the click.
    Step(60);
    ASSERT_FALSE(shop->ActiveSelf());
    world->Assets().Find<IntEvent>(content::channels::kFieldCompleted)->Raise(1);
    ASSERT_TRUE(shop->ActiveSelf());
    Step(30);

    // Dropped here so that what is reported afterwards comes from the choice of the pet.
    events.clear();
    w = Window();
    // Clicks the real button and so covers its connection to the slot. A price of 0 is met by the
    // 0 money held.
    w->Slots()[0]->_buyBtn->Click();
    EXPECT_EQ(holder->CurrentItem(), common);
    EXPECT_TRUE(holder->IsItemOwned(common));
    EXPECT_TRUE(manager->IsOwnsPet);
    EXPECT_TRUE(w->Slots()[0]->_checkIcon->ActiveSelf());
    // The test does not ask for a save itself, so the keys can be there only if taking the pet
    // stored them.
    EXPECT_EQ(StoredSettings::GetString("CurrentPet", ""), "pet_common") << "saved at once";
    EXPECT_EQ(StoredSettings::GetInt("pet_common", 0), 1);
    EXPECT_EQ(StoredSettings::GetInt("IsPetOwned", 0), 1);
    // A pet priced in a currency (here 0) is a free one to the analysis.
    const Params reported{{"pet_name", "pet_common"}, {"pet_rarity", "common"}, {"unlock_type", "free"}};
    EXPECT_EQ(Last("pet_first_unlock"), reported);
    EXPECT_TRUE(Popup()->ActiveSelf()) << "the new pet is presented";
    // The window closes a moment later and is not offered again.
    Step(90);
    EXPECT_FALSE(shop->ActiveSelf());
    // The same event that reopened the window before must now leave it closed, because the player
    // owns a pet.
    world->Assets().Find<IntEvent>(content::channels::kFieldCompleted)->Raise(2);
    EXPECT_FALSE(shop->ActiveSelf());
}

}  // namespace
}  // namespace gr::test
