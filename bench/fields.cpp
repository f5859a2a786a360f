// Costs of the road of fields: generating one sector, starting the game's chain (15 sectors),
// and one late-tick completion check of the current field. The stored settings stay in memory.
#include "content/grass/GrassContent.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"

#include <benchmark/benchmark.h>


namespace gr {
namespace {


// Times Generate alone: instantiating the sector, destroying it and the zero-length frame that
// follows all run with the clock paused.
void BM_GenerateSector(benchmark::State& state) {
    World world;
    auto templates = content::grass::SectorTemplates(world);
    // Seeded once per run, not per iteration, so the global sequence is not restarted between
    // sectors.
    Random::SetGlobalSeed(1);
    for (auto _ : state) {
        state.PauseTiming();
        Node* sector = world.Instantiate(*templates[0], Vector3(0), Math::kIdentity);
        GrassGenerator* g = sector->GetComponentInChildren<GrassGenerator>(true);
        state.ResumeTiming();
        g->Generate(nullptr);
        state.PauseTiming();
        world.Destroy(sector);
        world.Frame(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateSector)->Unit(benchmark::kMillisecond);

// The returned manager lives on a node of the given world, so the pointer must not be used after
// that world is gone.
LevelManager* StartChain(World& world) {
    LevelManager::Settings s;
    s.sectorPrefabsList = content::grass::SectorTemplates(world);
    s.crossroadPrefab = content::grass::CrossroadTemplate(world);
    s.fieldColors = {Color(0.4f, 0.7f, 0.3f, 1), Color(0.5f, 0.8f, 0.3f, 1)};
    LevelManager* m = nullptr;
    // Configure runs inside the construction callback, so the settings are in place before the
    // first frame below.
    world.Construct("LevelManager", [&](Node& n) {
        m = n.AddComponent<LevelManager>();
        m->Configure(s);
    });
    world.Frame(1.0f / 60.0f);
    return m;
}

// Times StartChain, including its one frame. Singletons and stored settings are cleared before
// each world, so no iteration starts from the last one's state.
void BM_StartChain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SingletonRegistry::ResetAllForTesting();
        StoredSettings::DeleteAll();
        {
            World world;
            content::grass::SectorTemplates(world);
            state.ResumeTiming();
            StartChain(world);
            // Paused before the inner scope closes, which keeps the world's destruction out of the
            // timing.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartChain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompletionCheck(benchmark::State& state) {
    SingletonRegistry::ResetAllForTesting();
    StoredSettings::DeleteAll();
    World world;
    LevelManager* m = StartChain(world);
    // LateUpdate is called directly with no world frame between calls, so other components add
    // nothing to the time.
    for (auto _ : state) m->LateUpdate();
    benchmark::DoNotOptimize(m->CurrentField()->GrassLeft);
}
BENCHMARK(BM_CompletionCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
