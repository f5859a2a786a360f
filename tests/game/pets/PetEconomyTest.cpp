// Pet data and the pet handler: stats and curves, the energy pool's drain and feeding, the end of
// a rest on the truck, the pet level key, and the eggs.
#include "game/pets/PetsFixture.h"

#include "game/core/GameEventListener.h"
#include "game/inventory/SaveManager.h"
#include "game/pets/EggCutter.h"
#include "game/pets/PetMowingParticles.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Each key opens with its time and value; the longer form adds the slopes on its two sides. The
// asset is made in the given world's store, so the pointer is good only while that world lives.
CurveData* CurveOf(World& w, std::vector<CurveKey> keys) {
    auto* c = w.Assets().Create<CurveData>("");
    c->Curve = Curve(std::move(keys));
    return c;
}

// Max level is the whole part of the energy curve's last key time: 5.0 gives 5, 4.9 gives 4.
// Radius and power are percentages of their level 0 values, so a radius curve going from 1.0 to
// 1.25 reads 100 then 125. At the top level there is no next step and both radius figures stay at
// 225.
TEST_F(PetsTest, UpgradeInfoIsPercentOfLevelZeroAndTheEnergyCurveBoundsTheLevel) {
    struct Case {
        float lastEnergyKey;
        int storedLevel;
        int maxLevel, currentRadius, nextRadius;
    };
    for (const Case c : {Case{5.0f, 0, 5, 100, 125}, Case{4.9f, 0, 4, 100, 125}, Case{5.0f, 5, 5, 225, 225}}) {
        ResetProcessState();
        PetWorld w;
        auto* prog = w.world.Assets().Create<PetProgression>("prog");
        // A straight line: 0.25 a level from 1.0 gives 1.25 at level 1 and 2.25 at level 5, the
        // source of the 125 and 225 above.
        prog->_radiusProgression = Ref<CurveData>(CurveOf(w.world, {{0, 1.0f, 0.25f, 0.25f}, {5, 2.25f, 0.25f, 0.25f}}));
        // Flat at 2.0, so the power comes out as 2.0 / 2.0 = 100 percent; the raw value would show
        // up as 200.
        prog->_attackSpeedProgression = Ref<CurveData>(CurveOf(w.world, {{0, 2.0f}, {5, 2.0f}}));
        prog->_energyProgression = Ref<CurveData>(CurveOf(w.world, {{0, 1.0f}, {c.lastEnergyKey, 1.0f}}));
        auto* catalogue = w.world.Assets().Create<InventoryCollection>("InventoryCollection");
        auto* item = w.world.Assets().Create<InventoryUpgradedItem>("bunny");
        item->ItemID = "pet_bunny";
        item->Name = "Bunny";
        catalogue->AllPetsList.emplace_back(item);
        Node* holderNode = w.world.CreateNode("Pets");
        auto* holder = holderNode->AddComponent<PetInventory>();
        w.manager->PetInventory = Ref<PetInventory>(holder);
        // The current pet is stored by ItemID but its level by Name, hence "pet_bunny" here and
        // "Bunny" in the level key. Both settings and the catalogue entry must be in place before
        // Load, which turns the stored ID back into an item.
        StoredSettings::SetString("CurrentPet", "pet_bunny");
        StoredSettings::SetInt("Bunny:level:", c.storedLevel);
        holder->Load();
        // The stats read the holder's current pet's level when the pet is created.
        Pet* fresh = w.MakePet({0, 0.5f, 0}, AttackType::Single, [prog](Pet& p) { p._petProgression = Ref<PetProgression>(prog); });
        const PetUpgradeInfo info = fresh->UpgradeInfo();
        EXPECT_EQ(info.CurrentLevel, c.storedLevel);
        EXPECT_EQ(info.MaxLevel, c.maxLevel) << c.lastEnergyKey;
        EXPECT_EQ(info.CurrentRadius, c.currentRadius);
        EXPECT_EQ(info.NextRadius, c.nextRadius);
        EXPECT_EQ(info.CurrentPower, 100);
        // Only a pet below its top level can go up, so the level 5 case is left out. The default
        // of -1 tells a missing key apart from a stored 0.
        if (c.storedLevel == 0) {
            fresh->UpgradePet();
            EXPECT_EQ(StoredSettings::GetInt("Bunny:level:", -1), 1);
        }
    }
}

// The level key is built from the current pet's name. With no pet that would leave the bare
// ":level:", so the absence of this key shows that SavePet returned without writing. The level of
// 4 in the info makes it a real save request and not an empty one.
TEST_F(PetsTest, WithNoPetEquippedTheLevelReadsZeroAndNothingIsStored) {
    PetWorld w;
    Node* holderNode = w.world.CreateNode("Pets");
    w.manager->PetInventory = Ref<PetInventory>(holderNode->AddComponent<PetInventory>());
    SaveManager* save = SaveManager::Instance();
    EXPECT_EQ(save->LoadPet(), 0);
    PetUpgradeInfo info;
    info.CurrentLevel = 4;
    save->SavePet(info);
    EXPECT_FALSE(StoredSettings::HasKey(":level:"));
}

// The first attribute is the radius factor. With _excludeY it multiplies x and z only, so (1, 3,
// 1) times 2 becomes (2, 3, 2). The flags are set before Awake, and Awake runs before Notify
// applies the factor.
TEST_F(PetsTest, ScaleModifierScalesByRadiusAndMayKeepItsHeight) {
    World world;
    Node* n = world.CreateNode("Part");
    n->SetLocalScale({1, 3, 1});
    auto* m = n->AddComponent<ScaleModifier>();
    m->_excludeY = true;
    m->_disableAfterInit = false;
    m->Awake();
    m->Notify(PetAttributes(2, 1, 1));
    EXPECT_EQ(n->LocalScale(), Vector3(2, 3, 2));
}

// A pet handler with its holder, a live pet (active, working) and recorders on its channels.
struct HandlerWorld : PetWorld {
    PetHandler* handler = nullptr;
    PetInventory* holder = nullptr;
    IntEvent* fed = nullptr;
    VoidEvent* fulfilled = nullptr;
    Recorder<std::int32_t> feeds;
    Recorder<Void> ends;
    Pet* pet = nullptr;

    // The PetWorld base is built first, so the world, level manager and settings exist before the
    // holder and handler are added. The channels are registered ahead of the handler, so the
    // recorders miss nothing it raises. The closing frame gives the handler its first update
    // before a test touches it.
    HandlerWorld() {
        fed = world.Assets().Create<IntEvent>("fed");
        fed->RegisterListener(&feeds);
        fulfilled = world.Assets().Create<VoidEvent>("fulfilled");
        fulfilled->RegisterListener(&ends);
        world.Construct("Pets", [&](Node& n) {
            holder = n.AddComponent<PetInventory>();
            handler = n.AddComponent<PetHandler>();
            // The numbers expected in the tests follow from these: a frame drains 10 / 60, about
            // 0.17, and filling an empty pool of 100 takes four vegetables of 30, thrown at 0, 1,
            // 2 and 3 seconds.
            handler->_energyConsumptionRate = 10;
            handler->_energyPerVegetable = 30;
            handler->_feedDelay = 1;
            handler->_onFeedPet = Ref<IntEvent>(fed);
            handler->_onPetFulfilled = Ref<VoidEvent>(fulfilled);
            handler->_petsInitialized = Ref<ComponentEvent>(world.Assets().Create<ComponentEvent>("init"));
        });
        Run(kDt);
    }
    // A pet item whose template is a bare pet, made the holder's current pet.
    Pet* Spawn() {
        // Gives the holder a current item, has the handler react to the change, then runs three
        // frames so that the pet is built and its machine has picked a state. Energy set before
        // this call decides that state: at 0 the pet is already on the truck when Spawn returns.
        auto* item = world.Assets().Create<InventoryUpgradedItem>("p");
        item->ItemID = "pet_a";
        auto* t = world.Assets().Create<Template>("pet");
        // A local copy of the pointer lets the build function capture the settings themselves and
        // not this HandlerWorld.
        PetSettings* s = settings;
        t->build = [s](Node& root) {
            auto* c = root.AddComponent<CharacterController>();
            c->SetRadius(0.3f);
            root.AddComponent<Pet>()->_settings = Ref<PetSettings>(s);
        };
        item->Prefab = Ref<Template>(t);
        holder->ChangeItem(item);
        handler->OnPetChanged();
        Run(3 * kDt);
        return holder->ItemComponent();
    }
};

// One frame of drain costs about 0.17, more than the 0.05 in the pool, so an exact 0 proves the
// clamp. The empty channel is raised in that same frame, and the pet is checked for tiredness a
// frame later.
TEST_F(PetsTest, DrainTiresThePetAtZeroWithoutGoingBelowIt) {
    HandlerWorld w;
    Pet* pet = w.Spawn();
    ASSERT_NE(pet, nullptr);
    ASSERT_TRUE(pet->IsActive());
    ASSERT_FALSE(pet->IsTired);
    Recorder<Void> empty;
    auto* emptyChannel = w.world.Assets().Create<VoidEvent>("empty");
    emptyChannel->RegisterListener(&empty);
    // Only the empty channel is filled in; the others stay unset. It goes to the manager after
    // Spawn, so nothing from the set-up is counted.
    LevelManager::Channels channels;
    channels.onEnergyEmpty = Ref<VoidEvent>(emptyChannel);
    w.manager->SetChannels(channels);
    LogRecorder log;
    // 10 a second from 0.05: the next frame takes it to 0, not below.
    w.manager->SetCurrentPetEnergy(0.05f);
    w.Run(kDt);
    EXPECT_EQ(w.manager->CurrentPetEnergy(), 0.0f);
    EXPECT_EQ(empty.values.size(), 1u);
    w.Run(kDt);
    EXPECT_TRUE(pet->IsTired);
    const auto info = log.Of(LogLevel::Info);
    EXPECT_NE(std::find(info.begin(), info.end(), "Pet is Tired!"), info.end());
    // While tired nothing drains, whatever the pool holds.
    w.manager->SetCurrentPetEnergy(50);
    // Half a second of drain would cost 5, so an unchanged 50 shows that the drain stops for a
    // tired pet and not merely for an empty pool.
    w.Run(0.5f);
    EXPECT_EQ(w.manager->CurrentPetEnergy(), 50.0f);
}

// The throws are the smaller of what the pool needs and what the player owns. An empty pool needs
// 100 / 30 rounded up, 4: with 10 owned 4 go and 6 remain, with 2 owned both go and none remain.
TEST_F(PetsTest, FeedingThrowsUpToTheNeededCountOneDelayApart) {
    struct Case {
        int owned;
        int thrown;
    };
    for (const Case c : {Case{10, 4}, Case{2, 2}}) {
        ResetProcessState();
        HandlerWorld w;
        w.manager->SetEnergyPerVegetable(30);
        w.manager->SetVegetableCount(c.owned);
        w.manager->SetCurrentPetEnergy(0);
        w.handler->OnFeedPetActivate(true);
        EXPECT_EQ(w.feeds.values.size(), 1u);  // the first at once
        // Half a second is short of the one second feed delay, so the count must still be 1.
        w.Run(0.5f);
        EXPECT_EQ(w.feeds.values.size(), 1u);
        // Long enough for the throws due at 1, 2 and 3 seconds and for further ones if feeding
        // failed to stop by itself. No call with false is made, yet IsFeeding must have ended.
        w.Run(5.0f);
        EXPECT_EQ(static_cast<int>(w.feeds.values.size()), c.thrown);
        EXPECT_EQ(w.manager->VegetableCount(), c.owned - c.thrown);
        EXPECT_FALSE(w.handler->IsFeeding());
    }
    EXPECT_EQ(FoodPopUp::Label(45, 100, 30), "2/4");  // 1.5 rounds up; 100 / 30 needs 4
    // An exact division needs no extra vegetable: 100 / 25 is 4. An empty pool counts as 0.
    EXPECT_EQ(FoodPopUp::Label(0, 100, 25), "0/4");
}

// OnEnergyFull acts only while the pet rests. The first call sends it off the seat, raises the
// fulfilled channel and puts the pet back under the handler's node; the second finds no rest to
// end. Without that rule each late vegetable would raise the end again.
TEST_F(PetsTest, AFullPoolEndsARestOnceHoweverOftenItIsRaised) {
    HandlerWorld w;
    // Must come before Spawn: the empty pool is what seats the new pet on the truck.
    w.manager->SetCurrentPetEnergy(0);
    Pet* pet = w.Spawn();
    ASSERT_NE(pet, nullptr);
    ASSERT_STREQ(w.State(pet), "SitOnTruck");
    Recorder<bool> onTruck;
    auto* seat = w.world.Assets().Create<BoolEvent>("seat");
    seat->RegisterListener(&onTruck);
    // Attached once the pet is seated, so the recorder holds only what follows: a single false for
    // getting off.
    pet->_petOnTruck = Ref<BoolEvent>(seat);
    // The pool is full: the last vegetable and one more that lands on the full pool.
    w.manager->SetCurrentPetEnergy(100);
    w.handler->OnEnergyFull();
    w.manager->SetCurrentPetEnergy(100);
    w.handler->OnEnergyFull();
    EXPECT_EQ(w.ends.values.size(), 1u);
    EXPECT_EQ(onTruck.values, std::vector<bool>{false});  // one dismount
    EXPECT_EQ(pet->node().Parent(), &w.handler->node());
}

// Until a first pet is chosen every pet shares egg level 9. Choosing one spreads the rest 30
// levels apart, counted from the current level: 9 + 30 = 39, then 69 and 99. Field indexes start
// at 0, so index 8 is Level 9.
TEST_F(PetsTest, EggLevelsBeforeAndAfterTheFirstPet) {
    HandlerWorld w;
    auto* catalogue = w.world.Assets().Create<InventoryCollection>("InventoryCollection");
    std::vector<InventoryUpgradedItem*> pets;
    // Listed out of rarity order, so the levels checked below can only come from sorting by rarity
    // and not from the list's own order.
    for (auto [id, rarity] : {std::pair{"legend", ItemRarity::Legendary}, std::pair{"first", ItemRarity::Common},
                              std::pair{"rare", ItemRarity::Rare}, std::pair{"common", ItemRarity::Common}}) {
        auto* p = w.world.Assets().Create<InventoryUpgradedItem>(id);
        p->ItemID = id;
        p->RarityLevel = rarity;
        catalogue->AllPetsList.emplace_back(p);
        pets.push_back(p);
    }
    w.manager->CurrentFieldIndex = 6;  // Level 7
    w.manager->IsOwnsTruck = true;
    // Called by hand because the catalogue is filled after the handler's first frame.
    w.handler->InitEggLevels();
    for (auto* p : pets) EXPECT_EQ(PetHandler::EggLevel(*p), 9) << p->ItemID;
    // The first pet chosen at Level 9: the others at 39, 69, 99 in rarity order.
    w.manager->CurrentFieldIndex = 8;
    w.handler->OnBrokeEgg();  // no pet owned: the choice is the first-pet screen's
    EXPECT_TRUE(w.handler->IsEggOpen());
    // Stands in for the choice on the first-pet screen. The chosen pet is left out of the spread,
    // so the other common one comes first, at 39.
    w.holder->ChangeItem(pets[1]);
    w.holder->_onPetChangedEvent.Reset();
    w.handler->OnPetChanged();
    EXPECT_EQ(PetHandler::EggLevel(*pets[3]), 39);
    EXPECT_EQ(PetHandler::EggLevel(*pets[2]), 69);
    EXPECT_EQ(PetHandler::EggLevel(*pets[0]), 99);
    EXPECT_TRUE(w.manager->IsOwnsPet);
}

// Two pets share egg level 10, so a second grant would have a pet to give: "later" staying unowned
// is the proof that one egg pays once. Of the two, the one listed first is granted and becomes the
// current pet.
TEST_F(PetsTest, AnEggBrokenTwiceGrantsOnce) {
    HandlerWorld w;
    auto* catalogue = w.world.Assets().Create<InventoryCollection>("InventoryCollection");
    auto* owned = w.world.Assets().Create<InventoryUpgradedItem>("owned");
    owned->ItemID = "owned";
    auto* next = w.world.Assets().Create<InventoryUpgradedItem>("next");
    next->ItemID = "next";
    auto* later = w.world.Assets().Create<InventoryUpgradedItem>("later");
    later->ItemID = "later";
    for (auto* p : {owned, next, later}) catalogue->AllPetsList.emplace_back(p);
    // An owned pet, with the matching flag, sends OnBrokeEgg down the granting path; with none
    // owned it would open the first-pet choice.
    w.holder->GetOwnedItems()[Ref<InventoryItem>(owned)] = 1;
    w.manager->IsOwnsPet = true;
    w.manager->CurrentFieldIndex = 9;  // Level 10
    PetHandler::SetEggLevel(*next, 10);
    PetHandler::SetEggLevel(*later, 10);
    auto* broke = w.world.Assets().Create<VoidEvent>("broke");
    const Ref<PetHandler> h(w.handler);
    // Carries the egg's break event to the handler, closing the loop: the cutter raises the
    // channel, the listener calls OnBrokeEgg, the handler grants the pet.
    struct Listener : IGameEventListener<Void> {
        Ref<PetHandler> h;
        void OnEventRaised(const Void&) override {
            if (h) h->OnBrokeEgg();
        }
    } listener;
    listener.h = h;
    broke->RegisterListener(&listener);
    auto* eggTemplate = w.world.Assets().Create<Template>("egg");
    eggTemplate->build = [broke](Node& root) {
        Node* egg = root.GetWorld().CreateNode("Egg", &root);
        egg->AddComponent<SphereCollider>()->SetTrigger(true);
        egg->AddComponent<EggCutter>()->_eggBroke = Ref<VoidEvent>(broke);
    };
    w.handler->_eggPrefab = Ref<Template>(eggTemplate);
    w.handler->OnFieldCompleted(9);  // egg level 10 is next: an egg is placed
    ASSERT_NE(w.handler->LastEgg(), nullptr);
    w.Run(kDt);
    w.handler->LastEgg()->BrokeEgg();
    // A field completed while the shell still lies there breaks nothing more.
    w.handler->OnFieldCompleted(12);
    w.handler->LastEgg()->BrokeEgg();
    EXPECT_TRUE(w.holder->IsItemOwned(next));
    EXPECT_FALSE(w.holder->IsItemOwned(later));
    EXPECT_EQ(w.holder->CurrentItem(), next);
}

// Pieces add up over calls: 2 of 3 returns false and changes neither the current pet nor the 40
// energy, then 1 more reaches 3, returns true, equips the pet and fills the pool.
TEST_F(PetsTest, GainPetBelowItsPiecesKeepsThePetAndTheEnergy) {
    HandlerWorld w;
    auto* puzzle = w.world.Assets().Create<InventoryUpgradedItem>("puzzle");
    puzzle->ItemID = "puzzle";
    puzzle->ShardsCount = 3;
    w.manager->SetCurrentPetEnergy(40);
    EXPECT_FALSE(w.holder->GainPet(puzzle, 2, true));
    EXPECT_EQ(w.holder->CurrentItem(), nullptr);
    EXPECT_FLOAT_EQ(w.manager->CurrentPetEnergy(), 40);
    EXPECT_TRUE(w.holder->GainPet(puzzle, 1, true));
    EXPECT_EQ(w.holder->CurrentItem(), puzzle);
    EXPECT_FLOAT_EQ(w.manager->CurrentPetEnergy(), w.manager->MaxEnergy());
}

// Triangles are kept only where their markers stand over uncut grass, and the emission rate
// follows their number. Continuous emission gives triangles times _particlesPerTriangle, 2 x 20 =
// 40; Play starts a burst a hundred times stronger that fades to 0.
TEST_F(PetsTest, MowingParticlesKeepTrianglesOverGrassAndSetTheirRates) {
    World world;
    FieldData* field = MakeField(world);
    Node* pet = world.CreateNode("Pet");
    Node* n = world.CreateNode("Clippings", pet);
    n->AddComponent<ParticleSystem>();
    // Seven markers along x over cells (10..16, 10); marker 3 over cut grass.
    const float d = field->Params.GrassDensity();
    for (int i = 0; i < 7; ++i) world.CreateNode("M", n)->SetLocalPosition({(10 + i) * d + d * 0.5f, 0, 10 * d + d * 0.5f});
    // Marker 3 is in column 13, inside the cleared block. Markers 2 and 4, in its edge columns 12
    // and 14, still count as over grass, as the triangles below show.
    for (int c = 12; c <= 14; ++c)
        for (int r = 9; r <= 12; ++r) field->Params.grassColors[Cell(c, r)].w = 0;
    auto* p = n->AddComponent<PetMowingParticles>();
    p->_particlesPerTriangle = 20;
    p->_emissionOnUpdate = true;
    p->SetField(field);
    Step(world, 2, kDt);
    // Three indexes a triangle: markers 0 to 2 and 4 to 6. A triangle that used marker 3 would
    // join the cut patch and is dropped.
    EXPECT_EQ(p->Triangles(), (std::vector<std::uint32_t>{1, 2, 0, 5, 6, 4}));
    EXPECT_FLOAT_EQ(p->EmissionRate(), 40);
    // A burst of 2 triangles starts at 2 x 100 x 20 and fades out.
    p->SetEmissionOnUpdate(false);
    p->Play();
    Step(world, 1, kDt);
    // The burst has already faded for one frame, so the margin allows a fall of 4000 x 2 / 60,
    // about 133. Seventy more frames, a little over a second, bring it to 0.
    EXPECT_NEAR(p->EmissionRate(), 4000, 4000 * 2 * kDt + 1);
    Step(world, 70, kDt);
    EXPECT_FLOAT_EQ(p->EmissionRate(), 0);
    // All over cut grass: nothing.
    for (auto& c : field->Params.grassColors) c.w = 0;
    p->SetEmissionOnUpdate(true);
    Step(world, 1, kDt);
    EXPECT_TRUE(p->Triangles().empty());
    EXPECT_FLOAT_EQ(p->EmissionRate(), 0);
}

}  // namespace
}  // namespace gr::test
