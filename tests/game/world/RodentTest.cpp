// Rodents: the grid over the field (with the cell read mended for nodes of several cells), paths
// around cut grass, the flight offset, fear near the saw, escape when no grass is in reach, and
// the pool that bounds them.
#include "WorldTestSupport.h"

#include "content/world/WorldContent.h"
#include "engine/nav/GridGraph.h"
#include "engine/nav/GridPathfinder.h"
#include "engine/nav/PathAgent.h"
#include "game/core/ObjectPooler.h"
#include "game/world/PathfinderGridController.h"
#include "game/world/Rodent.h"

#include <gmock/gmock.h>

#include <cmath>

namespace gr::test {
namespace {

class RodentTest : public WorldLifeTest {
protected:
    void MakeGrid(int mult = 1) {
        field = MakeField(world);
        Node* n = world.CreateNode("Pathfinding");
        graph = &n->AddComponent<GridPathfinder>()->AddGraph();
        grid = n->AddComponent<PathfinderGridController>();
        grid->_nodeSizeMult = mult;
        grid->SetField(field);
    }
    // A rodent structure built from the game's template, living in the test field.
    Node* MakeRodent(const Vector3& at) {
        Node* s = world.Instantiate(*content::world::RodentTemplate(world).Get(), at, Math::kIdentity);
        rodent = s->FindChild("Rodent");
        rodent->GetComponent<RodentPathfinder>()->SetField(field);
        return s;
    }
    RodentPathfinder* Pathfinder() const { return rodent->GetComponent<RodentPathfinder>(); }
    PathAgent* Agent() const { return rodent->GetComponent<PathAgent>(); }
    int CellUnder(const Vector3& p) const {
        const float d = 0.3125f;
        const int c = int(std::floor(p.x / d)), r = int(std::floor(p.z / d));
        return (c < 0 || r < 0 || c >= 128 || r >= 128) ? -1 : Cell(c, r);
    }

    World world;
    FieldData* field = nullptr;
    GridGraph* graph = nullptr;
    PathfinderGridController* grid = nullptr;
    Node* rodent = nullptr;
};

TEST_F(RodentTest, GridCoversTheFieldWithNodesOfOneOrSeveralCells) {
    struct Case {
        int mult, width;
        float nodeSize;
    };
    for (const Case& c : {Case{1, 128, 0.3125f}, Case{3, 43, 0.9375f}}) {
        World w;
        FieldData* f = MakeField(w);
        Node* n = w.CreateNode("Pathfinding");
        GridGraph& g = n->AddComponent<GridPathfinder>()->AddGraph();
        auto* controller = n->AddComponent<PathfinderGridController>();
        controller->_nodeSizeMult = c.mult;
        controller->SetField(f);
        Step(w);
        EXPECT_EQ(g.width, c.width) << "mult " << c.mult;
        EXPECT_EQ(g.depth, c.width) << "mult " << c.mult;
        EXPECT_FLOAT_EQ(g.nodeSize, c.nodeSize) << "mult " << c.mult;
        EXPECT_EQ(g.NodeCount(), c.width * c.width);
        // Centred on the middle of the 40-unit field.
        EXPECT_FLOAT_EQ(g.center.x, 20.0f);
        EXPECT_FLOAT_EQ(g.center.z, 20.0f);
    }
}

TEST_F(RodentTest, ANodeOfSeveralCellsReadsTheCellAtItsOwnRowAndColumn) {
    // Node (column c, row r) of a graph m cells per node reads cell (r * m) * 128 + c * m.
    struct Case {
        int node, width, mult, cell;
    };
    for (const Case& c : {Case{0, 128, 1, 0}, Case{5, 128, 1, 5}, Case{130, 128, 1, 130}, Case{1, 43, 3, 3},
                          Case{43, 43, 3, 3 * 128}, Case{44, 43, 3, 3 * 128 + 3}, Case{42, 43, 3, 126}})
        EXPECT_EQ(PathfinderGridController::CellOfNode(c.node, c.width, 128, c.mult), c.cell) << "node " << c.node;

    MakeGrid(2);
    // Cut the cell at row 4, column 6: node (3, 2) of the 64-wide graph. The flat reading
    // (node i reads cell 2i) would have blocked node 4 * 64 + 3 = 259 for cell 518 instead.
    field->Params.grassColors[Cell(6, 4)].w = 0;
    Step(world);
    EXPECT_FALSE(graph->IsWalkable(2 * 64 + 3));
    EXPECT_TRUE(graph->IsWalkable(259));
    EXPECT_TRUE(graph->IsWalkable(3));
}

TEST_F(RodentTest, CutCellsAreBlockedAtTheNextRefreshAndAPathGoesAroundThem) {
    MakeGrid();
    Step(world);
    // A wall of cut grass across column 60, open only at rows 100..105.
    CutBlock(*field, 60, 61, 0, 99);
    CutBlock(*field, 60, 61, 106, 127);
    EXPECT_TRUE(graph->IsWalkable(Cell(60, 50)));  // not before the refresh
    Step(world, 40);
    EXPECT_FALSE(graph->IsWalkable(Cell(60, 50)));
    EXPECT_TRUE(graph->IsWalkable(Cell(60, 102)));

    GridPath path;
    ASSERT_TRUE(graph->FindPath(Vector3(10, 0, 10), Vector3(30, 0, 10), path));
    bool throughGap = false;
    for (int n : path.nodes) {
        EXPECT_TRUE(graph->IsWalkable(n));
        if (n % 128 == 60) throughGap = (n / 128) >= 100 && (n / 128) <= 105;
    }
    EXPECT_TRUE(throughGap);

    // Moving the graph again (the next field) opens every node before blocking anew.
    field->Params.grassColors.assign(FieldParams::kCellCount, CellColor(0.2f, 0.7f, 0.3f, 1));
    grid->UpdateGrid();
    Step(world, 20);
    EXPECT_TRUE(graph->IsWalkable(Cell(60, 50)));
}

TEST_F(RodentTest, FlightOffsetPushesTheSearchAwayFromThePlayer) {
    struct Case {
        Vector3 rodent, player;
        float influence;
        Vector3 offset;
    };
    for (const Case& c : {Case{{0, 0, 0}, {10, 0, 0}, 1, {-0.1f, 0, 0}},   // 1 / 10 away
                          Case{{0, 0, 0}, {0, 0, 2}, 1, {0, 0, -0.2f}},    // clamped to 5
                          Case{{0, 0, 0}, {40, 0, 0}, 1, {-1 / 30.0f, 0, 0}},
                          Case{{0, 0, 0}, {10, 0, 0}, 2, {-0.05f, 0, 0}},  // search uses offset x 2: 0.1
                          Case{{0, 0, 0}, {10, 0, 0}, 0, {0, 0, 0}},       // no weight, no division
                          Case{{3, 0, 3}, {3, 0, 3}, 1, {0, 0, 0}}}) {      // no direction
        const Vector3 o = RodentPathfinder::FlightOffset(c.rodent, c.player, c.influence);
        EXPECT_NEAR(o.x, c.offset.x, 1e-5f);
        EXPECT_NEAR(o.z, c.offset.z, 1e-5f);
        EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
    }
}

TEST_F(RodentTest, RodentsWanderOnUncutCellsOnlyAndRunFasterNearTheSaw) {
    MakeGrid();
    // Cut grass everywhere but a 12 x 12 unit meadow with a cut stripe through its middle.
    CutBlock(*field, 0, 127, 0, 127);
    for (int r = 32; r < 70; ++r)
        for (int c = 32; c < 70; ++c)
            if (c < 48 || c > 52) field->Params.grassColors[Cell(c, r)].w = 1;
    MakeRodent(Vector3(13, 0, 15));
    Step(world, 40);
    // Wander for a minute of game time: never on a cut cell (the path keeps to open nodes).
    bool moved = false;
    const Vector3 start = rodent->Position();
    for (int i = 0; i < 3600; ++i) {
        Step(world);
        const int cell = CellUnder(rodent->Position());
        ASSERT_GE(cell, 0);
        ASSERT_GT(field->Params.grassColors[cell].w, 0.0f) << "frame " << i << " at " << rodent->Position().x << ", "
                                                           << rodent->Position().z;
        moved = moved || Math::Distance(rodent->Position(), start) > 1.0f;
        ASSERT_TRUE(rodent->ActiveInHierarchy());
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(Pathfinder()->IsScared());
    EXPECT_FLOAT_EQ(Agent()->maxSpeed, 1.6f);

    // The saw comes close: scared once, faster, and a new destination at once.
    const Vector3 before = rodent->GetComponent<RodentPathfinder>()->_target->Position();
    Node* saw = MakeSaw(world, rodent->Position() + Vector3(1, 0, 0));
    Step(world);
    EXPECT_TRUE(Pathfinder()->IsScared());
    EXPECT_FLOAT_EQ(Agent()->maxSpeed, 4.0f);
    const Vector3 after = rodent->GetComponent<RodentPathfinder>()->_target->Position();
    EXPECT_FALSE(before == after);
    // It goes, and the rodent calms down where grass is around.
    world.Destroy(saw);
    StepUntil(world, [&] { return !Pathfinder()->IsScared(); }, 2);
    EXPECT_FALSE(Pathfinder()->IsScared());
    EXPECT_FLOAT_EQ(Agent()->maxSpeed, 1.6f);
}

TEST_F(RodentTest, WithNoUncutGrassInReachTheRodentEscapesBackToThePool) {
    MakeGrid();
    CutBlock(*field, 0, 127, 0, 127);
    LogRecorder log;
    Node* s = MakeRodent(Vector3(20, 0, 20));
    StepUntil(world, [&] { return !s->ActiveSelf(); }, 10);
    EXPECT_FALSE(s->ActiveSelf());
    EXPECT_TRUE(Pathfinder()->IsEscaping());
    EXPECT_THAT(log.Of(LogLevel::Info), ::testing::Contains("Escape"));
}

TEST_F(RodentTest, SpawnersTakeAtMostThePoolsRodentsIntoTheCurrentField) {
    MakeGrid();
    const Ref<Template> t = content::world::RodentTemplate(world);
    world.Construct("Pooler", [&](Node& n) { n.AddComponent<ObjectPooler>()->SetPools({Pool(content::world::kRodentTag, t, 2)}); });
    std::vector<RodentSpawnerTemp*> spawners;
    world.Construct("Spawners", [&](Node& n) {
        for (int i = 0; i < 3; ++i) {
            auto* s = n.AddComponent<RodentSpawnerTemp>();
            s->_rodentStructPrefab = t;
            s->SetField(field);
            spawners.push_back(s);
        }
    });
    Step(world);
    EXPECT_EQ(ObjectPooler::Instance()->GetCountSpawnedObjectsByTag(content::world::kRodentTag), 2);
    Node* first = world.FindNode(content::world::kRodentTag);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->Position().x, 20.0f, 1e-4f);  // the field's grass node + (20, 0, 20)
    EXPECT_NEAR(first->Position().z, 20.0f, 1e-4f);
    // One leaves; a delayed spawn brings one back 0.3 s later, not before.
    first->SetActive(false);
    spawners[0]->DelayedSpawn();
    Step(world, 12);
    EXPECT_EQ(ObjectPooler::Instance()->GetCountSpawnedObjectsByTag(content::world::kRodentTag), 1);
    Step(world, 10);
    EXPECT_EQ(ObjectPooler::Instance()->GetCountSpawnedObjectsByTag(content::world::kRodentTag), 2);
}

}  // namespace
}  // namespace gr::test
