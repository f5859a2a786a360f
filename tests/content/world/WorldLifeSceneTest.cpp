// The world's life in the game scene: thirty fields cleared one after another with the character
// put down where a player would walk. The crossroad piece fills the gap the chain leaves for it,
// the hay truck parks at its spawn point, a crossroad scene plays once per visit, rodents of a
// finished field leave, and what runs and lives stays bounded.
#include "content/Content.h"
#include "content/game/GameChannels.h"
#include "engine/scene/World.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/player/CharacterControll.h"
#include "game/collectables/SlicingLootBox.h"
#include "game/vehicles/HayTruck.h"
#include "game/world/Crossroad.h"
#include "game/world/Rodent.h"
#include "game/world/WorldCommon.h"
#include "game/world/WorldLifeMonitor.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>

namespace gr::test {
namespace {

struct Positions : IGameEventListener<Vector3> {
    void OnEventRaised(const Vector3& p) override { values.push_back(p); }
    std::vector<Vector3> values;
};

class WorldLifeSceneTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ResetWorldRandomForTesting();
    }
};

TEST_F(WorldLifeSceneTest, ThirtyFieldsWithCrossroadsTrucksAndRodents) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    Recorder<Void> reached;
    auto* reachedChannel = world.Assets().Find<VoidEvent>("CrossroadReached");
    ASSERT_TRUE(reachedChannel);
    reachedChannel->RegisterListener(&reached);
    Positions placed;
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

    std::size_t firstNodes = 0, maxSequences = 0;
    for (int i = 0; i < 30 && !HasFailure(); ++i) {
        // Walk the rodents' field for a while, then clear it.
        Step(world, 30);
        for (RodentPathfinder* r : world.FindObjectsOfType<RodentPathfinder>()) {
            // A rodent of the last field is on its way out.
            if (r->Field() != lm->CurrentField()) EXPECT_TRUE(r->IsEscaping() || r->IsScared()) << "field " << i + 1;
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
            // The truck parked at the crossroad's spawn point.
            Node* spot = crossroad->FindChild("HayTruckSpawnPoint");
            EXPECT_NEAR(truck->node().Position().x, spot->Position().x, 1e-3f);
            EXPECT_NEAR(truck->node().Position().z, spot->Position().z, 1e-3f);
            EXPECT_TRUE(truck->truckView->ActiveSelf());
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
        if (i > 4) EXPECT_LE(f.nodes, firstNodes + 400) << "field " << i + 1;
    }
    EXPECT_GE(placed.values.size(), 4u);  // before levels 8, 15, 22 and 29
    EXPECT_GE(reached.values.size(), 3u);
    EXPECT_LT(maxSequences, 200u);
}

}  // namespace
}  // namespace gr::test
