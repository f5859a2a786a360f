// Cost of the player on a frame: the character walking (capsule mover, animator with its IK
// pass, outfit and saw), the saw's growth, the input sample with the camera follow, and the heap
// allocations of a steady-state frame; and the start-up cost of reading the item catalogue.
#include "content/player/PlayerContent.h"
#include "engine/core/Embedded.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "game/player/CharacterControll.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {
using namespace gr;

void BM_PlayerFrame(benchmark::State& state) {
    World world;
    if (!content::player::LoadPlayerAssets(world)) {
        state.SkipWithError("player assets did not load");
        return;
    }
    content::player::AddPlayer(world, Vector3(0));
    SyntheticInput input(world.GetInput());
    input.KeyDown(Key::W);
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);
    long frames = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    auto* c = world.FindObjectOfType<CharacterControll>();
    state.counters["walked"] = c ? static_cast<double>(glm::length(c->node().Position())) : 0.0;
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

void BM_ReadItemCatalogue(benchmark::State& state) {
    const EmbeddedFile* f = Embedded::Find("data/items.json");
    for (auto _ : state) {
        World world;
        auto r = content::player::ParseItemCatalogue(std::string_view(f->data, f->size), "items.json", world);
        benchmark::DoNotOptimize(r.Ok());
    }
}
BENCHMARK(BM_ReadItemCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
