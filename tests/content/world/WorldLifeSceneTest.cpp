// The world's life in the game scene: thirty fields cleared one after another with the character
// put down where a player would walk. The crossroad piece fills the gap the chain leaves for it,
// the hay truck or the shop stands at its spawn point, a crossroad scene plays once per visit,
// rodents of a
// finished field leave, and what runs and lives stays bounded.
#include "content/Content.h"
#include "content/game/GameChannels.h"
#include "content/world/RoadLayout.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/player/CharacterControll.h"
#include "game/collectables/SlicingLootBox.h"
#include "engine/ui/Selectable.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/vehicles/Garages.h"
#include "game/vehicles/HayTruck.h"
#include "game/world/Crossroad.h"
#include "game/world/Roadside.h"
#include "game/world/Rodent.h"
#include "game/world/WorldCommon.h"
#include "game/world/WorldLifeMonitor.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>

namespace gr::test {
namespace {

using WorldLifeSceneTest = CoreTest;

TEST(CrossroadKind, ACrossroadIsCountedByTheFieldItComesBefore) {
    // The chain places a crossroad one to four fields ahead of the field being mowed (at start
    // and as the game moves on); every second one is a shop crossroad.
    struct Case {
        int gameFieldIndex, ordinal;
    };
    for (Case c : {Case{0, 1}, {3, 1}, {6, 1}, {7, 2}, {10, 2}, {13, 2}, {14, 3}, {27, 4}}) {
        EXPECT_EQ(content::world::CrossroadOrdinal(c.gameFieldIndex, 7), c.ordinal) << c.gameFieldIndex;
        EXPECT_EQ(content::world::IsShopCrossroad(c.gameFieldIndex, 7), c.ordinal % 2 == 0) << c.gameFieldIndex;
    }
    EXPECT_EQ(content::world::CrossroadOrdinal(5, 0), 0) << "no crossroads";
}

TEST_F(WorldLifeSceneTest, ThirtyFieldsWithCrossroadsTrucksAndRodents) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    Recorder<Void> reached;
    auto* reachedChannel = world.Assets().Find<VoidEvent>("CrossroadReached");
    ASSERT_TRUE(reachedChannel);
    reachedChannel->RegisterListener(&reached);
    Recorder<Vector3> placed;
    world.Assets().Find<Vector3Event>(content::channels::kCrossroadReplace)->RegisterListener(&placed);
    Step(world, 1);
    LevelManager* lm = world.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(lm);
    CharacterControll* character = lm->Character.Get();
    ASSERT_TRUE(character);
    Node* crossroad = world.FindNode("Crossroad", true);
    ASSERT_TRUE(crossroad);
    HayTruck* truck = world.FindObjectOfType<HayTruck>();
    ASSERT_TRUE(truck);
    Node* shopGarage = world.FindNode("ShopGarage", true);
    ASSERT_TRUE(shopGarage);
    int crossroads = 0;

    std::size_t firstNodes = 0, maxSequences = 0;
    for (int i = 0; i < 30 && !HasFailure(); ++i) {
        // Walk the rodents' field for a while, then clear it.
        Step(world, 30);
        for (RodentPathfinder* r : world.FindObjectsOfType<RodentPathfinder>()) {
            // A rodent of the last field is on its way out.
            if (r->Field() != lm->CurrentField()) {
                EXPECT_TRUE(r->IsEscaping() || r->IsScared()) << "field " << i + 1;
            }
            const Vector3 p = r->node().Position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
        }
        lm->ForceClearLevel();
        Step(world, 1);
        Node* sector = lm->CurrentSector();
        ASSERT_TRUE(sector);
        // Through the crossroad when there is one before this field: its piece fills the gap.
        Node* previous = lm->GetFields()[lm->CurrentFieldIndex - 1]->Sector();
        const Vector3 gapStart = previous->Child(0)->Position();
        if (sector->Position().x - gapStart.x > 1.0f) {
            ASSERT_TRUE(crossroad->ActiveInHierarchy()) << "field " << i + 1;
            EXPECT_NEAR(Math::Distance(crossroad->Position(), gapStart), 0.0f, 1e-3f);
            EXPECT_NEAR(crossroad->Child(0)->Position().x, sector->Position().x, 1e-3f);
            // Crossroads take turns: the hay truck parks at the first one's spawn point, the
            // shop stands at the second one's.
            const bool shop = ++crossroads % 2 == 0;
            Node* spot = crossroad->FindChild(shop ? "ShopBusSpawnPoint" : "HayTruckSpawnPoint");
            Node* at = shop ? shopGarage : &truck->node();
            EXPECT_NEAR(at->Position().x, spot->Position().x, 1e-3f) << "field " << i + 1;
            EXPECT_NEAR(at->Position().z, spot->Position().z, 1e-3f) << "field " << i + 1;
            if (shop) EXPECT_TRUE(shopGarage->ActiveInHierarchy());
            else EXPECT_TRUE(truck->truckView->ActiveSelf());
            const std::size_t scenes = reached.values.size();
            // The player crosses it: one scene, however long the player stays.
            character->node().SetPosition(crossroad->Position() + Vector3(8, 0, 0));
            Step(world, 20);
            EXPECT_EQ(reached.values.size(), scenes + 1) << "field " << i + 1;
            character->node().SetPosition(crossroad->Position() + Vector3(8, 0, 2));
            Step(world, 20);
            EXPECT_EQ(reached.values.size(), scenes + 1) << "field " << i + 1;
        }
        character->node().SetPosition(sector->Position() + Vector3(3, 0, 0));
        Step(world, 2);
        WorldLifeMonitor::Figures f = WorldLifeMonitor::Measure(world);
        // Loot boxes run in their sectors until they get home or the sector is used again: at
        // most one a sector of the chain. They are counted apart.
        std::size_t boxes = 0;
        for (SlicingLootBox* box : world.FindObjectsOfType<SlicingLootBox>(true)) {
            ++boxes;
            std::vector<Node*> stack{&box->node()};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                --f.nodes;
                for (auto& c : n->Children()) stack.push_back(c.get());
            }
        }
        EXPECT_LE(boxes, 15u) << "field " << i + 1;
        EXPECT_EQ(f.badPositions, 0u) << f.firstBad;
        if (i == 4) firstNodes = f.nodes;
        maxSequences = std::max(maxSequences, f.sequences);
        // Stars and pickups in flight come and go; nothing piles up.
        // (The loot-box window, reward packs and offers come and go too: 400 of headroom.)
        if (i > 4) {
            EXPECT_LE(f.nodes, firstNodes + 400) << "field " << i + 1;
        }
    }
    EXPECT_GE(placed.values.size(), 4u);  // before levels 8, 15, 22 and 29
    EXPECT_GE(reached.values.size(), 3u);
    EXPECT_LT(maxSequences, 200u);
}

// A game resumed just before a crossroad, the windows of a new game answered: crossing it, the
// player meets the hay-truck driver's ride offer (first crossroad) or the shop's trade (second).
class CrossingTest : public WorldLifeSceneTest {
protected:
    Node* Cross(World& world, int storedLevel) {
        content::RegisterContent();
        StoredSettings::SetInt("Version", LevelManager::kSaveVersion);
        StoredSettings::SetInt("Level", storedLevel);
        if (!content::LoadAssets(world)) return nullptr;
        world.LoadScene("game");
        Step(world, 60);
        for (UIDialogueHandler* d : world.FindObjectsOfType<UIDialogueHandler>())
            if (d->IsCovering()) d->Diasable();
        Step(world, 30);
        lm = world.FindObjectOfType<LevelManager>();
        Node* crossroad = world.FindNode("Crossroad", true);
        if (!lm || !crossroad || !crossroad->ActiveInHierarchy()) return nullptr;
        lm->Character->node().SetPosition(crossroad->Position() + Vector3(8, 0, 0));
        return crossroad;
    }
    LevelManager* lm = nullptr;
};

TEST_F(CrossingTest, TheDriverOffersARideForTenVegetablesAndTheAutopilotsChoiceTakesIt) {
    World world;
    ASSERT_TRUE(Cross(world, 6));
    lm->SetVegetableCount(12);
    Step(world, 90);  // he climbs out of his cab
    Node* window = world.FindNode("RideOffer", true);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->ActiveInHierarchy());
    Node* driver = world.FindNode("Driver", true);
    CloudPopUp* cloud = driver ? driver->GetComponentInChildren<CloudPopUp>() : nullptr;
    ASSERT_TRUE(cloud);
    Step(world, 20);
    EXPECT_GT(cloud->node().LocalScale().x, 0.0f) << "he thinks of vegetables";
    Node* ride = window->Find("Panel/RideButton");
    ASSERT_TRUE(ride && ride->ActiveInHierarchy());
    EXPECT_EQ(ride->tag, "AutopilotChoice");
    EXPECT_FALSE(window->Find("Panel/NotEnough")->ActiveInHierarchy());
    ride->GetComponent<Button>()->onClick.Invoke();
    Step(world, 40);
    EXPECT_FALSE(window->ActiveInHierarchy());
    EXPECT_EQ(lm->VegetableCount(), 2) << "the ride takes the vegetables";
    EXPECT_TRUE(lm->Character->IsMount) << "on the farmer's mower";
    StepSeconds(world, 31);
    EXPECT_FALSE(lm->Character->IsMount) << "given back after its time";
}

TEST_F(CrossingTest, APlateOnTheCrossingSinksUnderThePlayerAndTheRoundFellowThinksOfAStar) {
    World world;
    Node* crossroad = Cross(world, 6);
    ASSERT_TRUE(crossroad);
    std::vector<PlateSwitch*> plates = crossroad->GetComponentsInChildren<PlateSwitch>();
    ASSERT_EQ(plates.size(), 3u);
    CloudPopUp* cloud = crossroad->FindChild("Fatman") ? crossroad->FindChild("Fatman")->GetComponentInChildren<CloudPopUp>() : nullptr;
    ASSERT_TRUE(cloud);
    PlateSwitch* plate = plates[1];
    const float up = plate->Plate()->LocalPosition().y;
    lm->Character->node().SetPosition(plate->node().Position());
    Step(world, 60);
    EXPECT_LT(plate->Plate()->LocalPosition().y, up - 0.05f) << "pressed";
    EXPECT_GT(cloud->node().LocalScale().x, 0.0f) << "the star cloud is up";
    lm->Character->node().SetPosition(plate->node().Position() + Vector3(0, 0, 6));
    Step(world, 60);
    EXPECT_NEAR(plate->Plate()->LocalPosition().y, up, 1e-3f) << "risen again";
}

TEST_F(CrossingTest, TheShopsForecourtOpensTheTradeOnceAndTheShutterComesDownAfter) {
    World world;
    Node* crossroad = Cross(world, 13);
    ASSERT_TRUE(crossroad);
    Node* shop = world.FindNode("ShopGarage", true);
    ASSERT_TRUE(shop && shop->ActiveInHierarchy());
    Node* spot = crossroad->FindChild("ShopBusSpawnPoint");
    EXPECT_NEAR(Math::Distance(shop->Position(), spot->Position()), 0.0f, 1e-3f);
    Step(world, 30);
    Node* trade = world.FindNode("TradeDialogue", true);
    ASSERT_TRUE(trade);
    ASSERT_TRUE(trade->ActiveInHierarchy());
    trade->Find("Panel/CloseButton")->GetComponent<Button>()->onClick.Invoke();
    Step(world, 60);
    EXPECT_FALSE(trade->ActiveInHierarchy());
    EXPECT_NEAR(shop->GetComponent<GarageShop>()->DoorWeight(), 100.0f, 1e-3f) << "shut after the trade";
    // Once per visit: walking out and in again opens nothing more.
    lm->Character->node().SetPosition(crossroad->Position() + Vector3(8, 0, 40));
    Step(world, 10);
    lm->Character->node().SetPosition(crossroad->Position() + Vector3(8, 0, 0));
    Step(world, 30);
    EXPECT_FALSE(trade->ActiveInHierarchy());
}

TEST_F(CrossingTest, TheShopHouseIsSolidFromTheFrontAndFromItsSides) {
    World world;
    ASSERT_TRUE(Cross(world, 13));
    Node* shop = world.FindNode("ShopGarage", true);
    ASSERT_TRUE(shop && shop->ActiveInHierarchy());
    auto* mover = lm->Character->GetComponent<CharacterController>();
    ASSERT_TRUE(mover);
    // Walked straight at the house for 10 units from 5 units away, he stops at its walls (the
    // house is 5.3 wide and 4.85 deep, its opening facing -z).
    struct Case {
        const char* from;
        Vector3 start, step;
        float stopsBefore;  // along the step, from the shop's middle
    } cases[] = {
        {"the front", Vector3(0, 0, -5), Vector3(0, 0, 0.1f), -2.5f},
        {"the left", Vector3(-5, 0, 0), Vector3(0.1f, 0, 0), -2.6f},
        {"the right", Vector3(5, 0, 0), Vector3(-0.1f, 0, 0), -2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        lm->Character->node().SetPosition(shop->Position() + c.start);
        Step(world, 2);
        for (int i = 0; i < 100; ++i) mover->Move(c.step);
        const Vector3 along = Math::SafeNormalize(c.step);
        EXPECT_LT(glm::dot(lm->Character->node().Position() - shop->Position(), along), c.stopsBefore);
    }
}

}  // namespace
}  // namespace gr::test
