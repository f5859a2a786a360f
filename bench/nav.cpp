// Grid planning on a field-sized graph (128 x 128 nodes): a path across a field with a share of
// its nodes blocked, the blocked-node refresh of a whole graph, and a frame of path-following
// agents, with the heap allocations of repeated searches (the aim is zero once warm).
#include "engine/core/Random.h"
#include "engine/nav/GridGraph.h"
#include "engine/nav/GridPathfinder.h"
#include "engine/nav/PathAgent.h"
#include "engine/scene/World.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {
using namespace gr;

void FieldGraph(GridGraph& g, float blockedShare, std::uint64_t seed) {
    g.SetDimensions(128, 128, 0.3125f);
    g.center = {20, 0, 20};
    g.Scan();
    Random r(seed);
    for (int i = 0; i < g.NodeCount(); ++i)
        if (r.Chance(blockedShare)) g.SetWalkable(i, false);
}

void BM_FindPathAcrossField(benchmark::State& state) {
    GridGraph g;
    FieldGraph(g, float(state.range(0)) / 100.0f, 7);
    GridPath path;
    long allocations = 0, found = 0;
    g.FindPath({0.2f, 0, 0.2f}, {39.8f, 0, 39.8f}, path);  // warm the buffers
    for (auto _ : state) {
        long before = AllocationCount();
        found += g.FindPath({0.2f, 0, 0.2f}, {39.8f, 0, 39.8f}, path) ? 1 : 0;
        allocations += AllocationCount() - before;
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.counters["path_nodes"] = double(path.nodes.size());
    state.counters["allocs_per_search"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_FindPathAcrossField)->Arg(0)->Arg(20)->Arg(35)->Unit(benchmark::kMicrosecond);

// Marking every cut cell's node blocked, as the field refresh does twice a second.
void BM_MarkBlockedNodes(benchmark::State& state) {
    GridGraph g;
    FieldGraph(g, 0, 1);
    std::vector<float> alpha(g.NodeCount());
    Random r(3);
    for (float& a : alpha) a = r.Chance(0.5f) ? 0.0f : 1.0f;
    for (auto _ : state) {
        for (int i = 0; i < g.NodeCount(); ++i)
            if (alpha[i] == 0) g.SetWalkable(i, false);
        benchmark::DoNotOptimize(g.Version());
    }
}
BENCHMARK(BM_MarkBlockedNodes)->Unit(benchmark::kMicrosecond);

// Agents wandering between random targets over a field a fifth blocked.
void BM_AgentsFrame(benchmark::State& state) {
    World world;
    auto* pf = world.CreateNode("Pathfinder")->AddComponent<GridPathfinder>();
    FieldGraph(pf->AddGraph(), 0.2f, 11);
    Random r(5);
    std::vector<Node*> targets;
    for (int i = 0; i < state.range(0); ++i) {
        Node* t = world.CreateNode("Target");
        t->SetPosition({r.Range(0.0f, 40.0f), 0, r.Range(0.0f, 40.0f)});
        Node* n = world.CreateNode("Rodent");
        n->SetPosition({r.Range(0.0f, 40.0f), 0, r.Range(0.0f, 40.0f)});
        auto* a = n->AddComponent<PathAgent>();
        a->target = t;
        a->maxSpeed = 2;
        targets.push_back(t);
    }
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        // One target moves every few frames: a new plan for its agent.
        if (++frame % 5 == 0) targets[frame / 5 % targets.size()]->SetPosition({r.Range(0.0f, 40.0f), 0, r.Range(0.0f, 40.0f)});
        world.Frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AgentsFrame)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
