#include "engine/core/Random.h"
#include "engine/nav/GridGraph.h"
#include "engine/nav/GridPathfinder.h"
#include "engine/nav/PathAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

using namespace gr;

namespace {

// A 10 x 10 graph of unit nodes whose node (x, z) is centred at (x + 0.5, 0, z + 0.5).
GridGraph Open10() {
    GridGraph g;
    g.SetDimensions(10, 10, 1);
    // Half of the 10-unit extent, so the grid's low corner lies at the origin and node (0, 0)
    // covers 0 to 1 on both axes.
    g.center = {5, 0, 5};
    g.Scan();
    return g;
}
Vector3 At(int x, int z) { return {x + 0.5f, 0, z + 0.5f}; }

// Every step of the path goes to one of the 8 neighbours, over walkable nodes only.
void ExpectConnected(const GridGraph& g, const GridPath& p) {
    // The row width of 10 is fixed in the checks below, so this fits graphs from Open10 only. An
    // empty path passes without a single check, which is why callers assert FindPath first.
    for (std::size_t i = 0; i < p.nodes.size(); ++i) {
        EXPECT_TRUE(g.IsWalkable(p.nodes[i])) << "node " << p.nodes[i];
        if (i == 0) continue;
        int a = p.nodes[i - 1], b = p.nodes[i];
        EXPECT_LE(std::abs(a % 10 - b % 10), 1);
        EXPECT_LE(std::abs(a / 10 - b / 10), 1);
    }
}

}  // namespace

TEST(GridGraphTest, NodesAreRowMajorLikeFieldCells) {
    GridGraph g;
    g.SetDimensions(128, 128, 0.3125f);
    // 128 nodes of 0.3125 make 40 units, so a centre of 20 spans 0 to 40 and the first node's
    // centre is half a node in, at 0.15625.
    g.center = {20, 0, 20};
    EXPECT_EQ(g.NodeCount(), 0);  // settings apply at the scan
    g.Scan();
    ASSERT_EQ(g.NodeCount(), 128 * 128);
    EXPECT_NEAR(Math::Distance(g.NodePosition(0), {0.15625f, 0, 0.15625f}), 0, 1e-5);
    EXPECT_NEAR(g.NodePosition(1).x - g.NodePosition(0).x, 0.3125f, 1e-5);
    EXPECT_NEAR(g.NodePosition(128).z - g.NodePosition(0).z, 0.3125f, 1e-5);
    // Position and index must invert each other, also at the row seam: 127 ends row 0 and 128
    // begins row 1.
    for (int i : {0, 1, 127, 128, 8000, 128 * 128 - 1}) EXPECT_EQ(g.NodeAt(g.NodePosition(i)), i);
    EXPECT_EQ(g.NodeAt({-0.01f, 0, 1}), -1);
    EXPECT_EQ(g.NodeAt({40.01f, 0, 1}), -1);
}

TEST(GridGraphTest, PathGoesAroundAWall) {
    GridGraph g = Open10();
    for (int z = 0; z < 9; ++z) g.SetWalkable(5, z, false);  // a gap at the top row only
    GridPath p;
    ASSERT_TRUE(g.FindPath(At(1, 4), At(8, 4), p));
    ExpectConnected(g, p);
    EXPECT_EQ(p.nodes.front(), 4 * 10 + 1);
    EXPECT_EQ(p.nodes.back(), 4 * 10 + 8);
    EXPECT_TRUE(std::find(p.nodes.begin(), p.nodes.end(), 9 * 10 + 5) != p.nodes.end());
    EXPECT_NEAR(Math::Distance(p.points.back(), At(8, 4)), 0, 1e-6);
}

TEST(GridGraphTest, NoPathWhenWalledIn) {
    GridGraph g = Open10();
    // Closes the ring of eight nodes around (6, 6) and leaves the middle itself walkable.
    for (int x = 5; x <= 7; ++x)
        for (int z = 5; z <= 7; ++z)
            if (x != 6 || z != 6) g.SetWalkable(x, z, false);
    GridPath p;
    // A stale point, so that the failed search has to clear the caller's path rather than just
    // leave it alone.
    p.points.push_back({1, 2, 3});
    EXPECT_FALSE(g.FindPath(At(1, 1), At(6, 6), p));
    EXPECT_TRUE(p.nodes.empty());
    EXPECT_TRUE(p.points.empty());
    // From inside, nothing outside is reachable either; the inside itself is.
    EXPECT_FALSE(g.FindPath(At(6, 6), At(1, 1), p));
    EXPECT_TRUE(g.FindPath(At(6, 6), At(6, 6), p));
}

TEST(GridGraphTest, MarkingANodeBlocksItAndAScanOpensItAgain) {
    GridGraph g = Open10();
    GridPath p;
    // Nine straight steps along row 3 are the only shortest route as long as a diagonal costs more
    // than a straight step, so node 35 has to be on it.
    ASSERT_TRUE(g.FindPath(At(0, 3), At(9, 3), p));
    const int middle = 3 * 10 + 5;
    ASSERT_TRUE(std::find(p.nodes.begin(), p.nodes.end(), middle) != p.nodes.end());

    const auto v = g.Version();
    g.SetWalkable(middle, false);
    EXPECT_NE(g.Version(), v);
    EXPECT_FALSE(g.IsWalkable(middle));
    ASSERT_TRUE(g.FindPath(At(0, 3), At(9, 3), p));
    EXPECT_TRUE(std::find(p.nodes.begin(), p.nodes.end(), middle) == p.nodes.end());
    ExpectConnected(g, p);

    // Nothing in this test obstructs the graph except the hand-set mark, and scanning drops that.
    g.Scan();
    EXPECT_TRUE(g.IsWalkable(middle));
}

TEST(GridGraphTest, DiagonalStepsNeverCutACorner) {
    // An empty path means that no route may be found. With (1, 0) blocked, the way from node 0 to
    // node 11 must go through 10, which is (0, 1), because the direct diagonal would clip the
    // blocked node.
    struct Case { std::vector<std::pair<int, int>> blocked; std::vector<int> path; };
    for (const Case& k : std::vector<Case>{
             {{}, {0, 11}},                  // open: one diagonal step
             {{{1, 0}}, {0, 10, 11}},        // one corner blocked: around it
             {{{0, 1}}, {0, 1, 11}},
             {{{1, 0}, {0, 1}}, {}},         // squeezing between two blocked corners: no path
         }) {
        GridGraph g = Open10();
        for (auto [x, z] : k.blocked) g.SetWalkable(x, z, false);
        GridPath p;
        bool found = g.FindPath(At(0, 0), At(1, 1), p);
        EXPECT_EQ(found, !k.path.empty());
        EXPECT_EQ(p.nodes, k.path);
    }
}

TEST(GridGraphTest, SmoothedPathsWalkStraightOverOpenNodesOnly) {
    GridGraph g = Open10();
    GridPath p;
    ASSERT_TRUE(g.FindPath(At(0, 0), At(9, 3), p));
    // The points leave out the start, so one straight leg is a single point: the goal.
    EXPECT_EQ(p.points.size(), 1u);  // open ground: straight to the goal
    EXPECT_GT(p.nodes.size(), 2u);   // the nodes stay the grid's steps

    for (int z = 0; z < 9; ++z) g.SetWalkable(5, z, false);
    g.SetWalkable(2, 6, false);
    ASSERT_TRUE(g.FindPath(At(1, 1), At(8, 1), p));
    EXPECT_LT(p.points.size(), p.nodes.size());
    // Every straight leg crosses walkable nodes only: sample it finely.
    Vector3 from = At(1, 1);
    for (const Vector3& to : p.points) {
        // The longest possible leg on this grid is about 14.1 units, so 200 intervals put samples
        // at most about 0.07 apart, far less than a node's width.
        for (int k = 0; k <= 200; ++k) {
            const Vector3 q = from + (to - from) * (k / 200.0f);
            EXPECT_TRUE(g.IsWalkable(g.NodeAt(q))) << q.x << "," << q.z;
        }
        from = to;
    }
    // A line through the corner between two blocked nodes is no line of sight.
    GridGraph h = Open10();
    // Only (1, 0) is closed. The line from node 0 to node 11 merely touches its corner at (1, 1),
    // which is enough to break sight, while the line from (0, 1) to (2, 2) stays out of row 0.
    h.SetWalkable(1, 0, false);
    EXPECT_FALSE(h.LineOfSight(0, 11));
    EXPECT_TRUE(h.LineOfSight(10, 1 + 2 * 10 + 1));
    EXPECT_FALSE(h.LineOfSight(0, 2));  // straight through the blocked node
}

TEST(GridGraphTest, StartAndGoalSnapToTheNearestWalkableNode) {
    GridGraph g = Open10();
    for (int x = 0; x < 10; ++x) g.SetWalkable(x, 4, false);  // row 4 blocked
    // The query has z = 4.8: row 5's centre at 5.5 is 0.7 away and row 3's at 3.5 is 1.3 away.
    // Going the other way, z = 4.2 favours row 3.
    EXPECT_EQ(g.NearestWalkable(At(2, 4) + Vector3(0, 0, 0.3f)), 5 * 10 + 2);
    EXPECT_EQ(g.NearestWalkable(At(2, 4) - Vector3(0, 0, 0.3f)), 3 * 10 + 2);
    EXPECT_EQ(g.NearestWalkable({-5, 0, 0.5f}), 0);  // outside the grid
    GridPath p;
    ASSERT_TRUE(g.FindPath(At(2, 4) + Vector3(0, 0, 0.3f), At(2, 9), p));
    EXPECT_EQ(p.nodes.front(), 5 * 10 + 2);
    // With no walkable node left there is nothing to snap to, so the search has to fail before it
    // starts.
    for (int i = 0; i < g.NodeCount(); ++i) g.SetWalkable(i, false);
    EXPECT_EQ(g.NearestWalkable(At(1, 1)), -1);
    EXPECT_FALSE(g.FindPath(At(1, 1), At(2, 2), p));
}

// The search ends early once no farther ring can hold a closer node, also for points far off
// the grid: over sparse walkable nodes and points inside, beside and far outside a grid that is
// not square, the node found is always one of the nearest.
TEST(GridGraphTest, TheNearestWalkableNodeIsTheNearestForPointsOnAndOffTheGrid) {
    GridGraph g;
    g.SetDimensions(23, 11, 0.5f);
    g.center = {3, 0, -2};
    g.Scan();
    Random rng(7);
    for (int round = 0; round < 40; ++round) {
        const int keep = 1 + round % 6;  // walkable nodes left
        for (int i = 0; i < g.NodeCount(); ++i) g.SetWalkable(i, false);
        for (int k = 0; k < keep; ++k) g.SetWalkable(rng.Range(0, g.NodeCount()), true);
        for (int q = 0; q < 25; ++q) {
            const float spread = q < 10 ? 7.0f : 40.0f;  // on or beside the grid, then far off it
            const Vector3 p(g.center.x + rng.Range(-spread, spread), 0, g.center.z + rng.Range(-spread, spread));
            float nearest = std::numeric_limits<float>::max();
            for (int i = 0; i < g.NodeCount(); ++i) {
                if (!g.IsWalkable(i)) continue;
                const Vector3 d = g.NodePosition(i) - p;
                nearest = std::min(nearest, d.x * d.x + d.z * d.z);
            }
            const int found = g.NearestWalkable(p);
            ASSERT_GE(found, 0);
            const Vector3 d = g.NodePosition(found) - p;
            EXPECT_EQ(d.x * d.x + d.z * d.z, nearest) << "round " << round << " point " << p.x << ", " << p.z;
        }
    }
}

// --- agents ----------------------------------------------------------------------------------

namespace {
// One walker 7 units from its target on an open, already scanned grid, so tests can close nodes at
// once. The raw pointers refer to things held by the world and its components and are good only
// while the scene lives. The walker starts 0.25 above the nodes to show that following a path
// leaves its height alone.
struct AgentScene {
    World world;
    GridGraph* graph;
    Node* rodent;
    Node* goal;
    PathAgent* agent;
    AgentScene() {
        Node* holder = world.CreateNode("Pathfinder");
        auto* pf = holder->AddComponent<GridPathfinder>();
        graph = &pf->AddGraph();
        graph->SetDimensions(10, 10, 1);
        graph->center = {5, 0, 5};
        graph->Scan();
        rodent = world.CreateNode("Rodent");
        rodent->SetPosition(At(1, 4) + Vector3(0, 0.25f, 0));
        goal = world.CreateNode("Target");
        goal->SetPosition(At(8, 4));
        agent = rodent->AddComponent<PathAgent>();
        agent->target = goal;
        agent->maxSpeed = 2;
    }
};
}  // namespace

TEST(PathAgentTest, WalksAroundAWallAtItsSpeedAndReachesTheTarget) {
    AgentScene s;
    // Only (5, 9) stays open in this column. By way of the centres of (4, 9) and (6, 9) the walk
    // is about 5.8 + 2 + 5.4 = 13.2 units, a little above the minimum checked below.
    for (int z = 0; z < 9; ++z) s.graph->SetWalkable(5, z, false);
    Vector3 last = s.rodent->Position();
    int frames = 0;
    // The limit of 600 frames, 30 simulated seconds, ends the loop if the agent never arrives.
    while (!s.agent->ReachedDestination() && frames < 600) {
        test::Step(s.world, 1, 0.05f);
        const Vector3 now = s.rodent->Position();
        EXPECT_LE(Math::Distance(now, last), 2 * 0.05f + 1e-4f);
        EXPECT_NEAR(now.y, 0.25f, 1e-6);  // its height stays
        if (s.graph->NodeAt(now) >= 0) {
            EXPECT_TRUE(s.graph->IsWalkable(s.graph->NodeAt(now)));
        }
        last = now;
        ++frames;
    }
    EXPECT_TRUE(s.agent->ReachedDestination());
    // The detour (up to row 9 and back) is far longer than the 7 units straight across.
    EXPECT_GT(frames * 0.05f * 2, 12.5f);
    EXPECT_GT(glm::dot(s.rodent->Forward(), Vector3(0, 0, -1)), 0.5f);  // last leg: down toward row 4

    // Moving the target plans again at once: no longer reached, and walks there.
    s.goal->SetPosition(At(8, 1));
    // Checked before any step runs, so the answer must take the target's present position into
    // account, not a flag left from the last arrival.
    EXPECT_FALSE(s.agent->ReachedDestination());
    test::Step(s.world, 60, 0.05f);
    EXPECT_TRUE(s.agent->ReachedDestination());
}

TEST(PathAgentTest, CanMoveOffAndWalledInGoalsLeaveItStanding) {
    AgentScene s;
    s.agent->canMove = false;
    test::Step(s.world, 10, 0.05f);
    EXPECT_EQ(s.rodent->Position(), At(1, 4) + Vector3(0, 0.25f, 0));
    // Switching movement off does not stop planning: a path is there, just not walked.
    EXPECT_TRUE(s.agent->HasPath());

    s.agent->canMove = true;
    for (int x = 7; x <= 9; ++x)
        for (int z = 3; z <= 5; ++z)
            if (x != 8 || z != 4) s.graph->SetWalkable(x, z, false);
    // No step runs between enabling movement and this request, so the walker has no chance to
    // follow its earlier path before the ring is up.
    s.agent->SearchPath();
    test::Step(s.world, 10, 0.05f);
    EXPECT_FALSE(s.agent->HasPath());
    EXPECT_FALSE(s.agent->ReachedDestination());
    EXPECT_EQ(s.rodent->Position(), At(1, 4) + Vector3(0, 0.25f, 0));
}

TEST(PathAgentTest, MoveCallbackGetsTheStepsInsteadOfTheNode) {
    AgentScene s;
    Vector3 total{0};
    int calls = 0;
    // With a callback set the agent leaves the node alone, so the callback has to apply each step
    // itself or the walker would never arrive.
    s.agent->move = [&](const Vector3& d) { total += d; ++calls; s.rodent->SetPosition(s.rodent->Position() + d); };
    test::Step(s.world, 200, 0.05f);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(s.agent->ReachedDestination());
    // Ignoring the 0.25 start height, the steps must add up to 7 units along x, so they carry no
    // vertical part.
    EXPECT_NEAR(Math::Distance(total, At(8, 4) - At(1, 4)), 0, 1e-3);
}

TEST(PathAgentTest, MoveWithRoutesTheStepsThroughACapsuleMover) {
    AgentScene s;
    auto* mover = s.rodent->AddComponent<CharacterController>();
    mover->SetRadius(0.2f);
    mover->SetHeight(0.5f);
    s.agent->MoveWith(mover);
    mover->SetEnabled(false);  // a disabled mover moves nothing
    // Twenty steps would cover 2 units, so standing still shows that the agent does not fall back
    // to moving the node directly.
    test::Step(s.world, 20, 0.05f);
    EXPECT_EQ(s.rodent->Position(), At(1, 4) + Vector3(0, 0.25f, 0));
    mover->SetEnabled(true);
    test::Step(s.world, 200, 0.05f);
    EXPECT_TRUE(s.agent->ReachedDestination());
}

TEST(PathAgentTest, DestinationOnABlockedNodeIsReachedAtTheNearestWalkable) {
    AgentScene s;
    s.graph->SetWalkable(8, 4, false);
    test::Step(s.world, 200, 0.05f);
    EXPECT_TRUE(s.agent->ReachedDestination());
    // Neighbouring centres are a whole unit from the closed node's centre, so a distance above 0.5
    // means it stopped beside the target.
    EXPECT_GT(Math::Distance(s.rodent->Position(), s.goal->Position()), 0.5f);
}
