// Cost of one steady-state frame of the real game scene, headless (render on the null backend):
// the character walking with a key held and the saw cutting, the fields, the HUD and everything
// else the scene holds, and the heap allocations of such a frame (the aim is zero).
// It runs for 600 frames and for 3000; the longer walk takes the saw farther out, where cars and
// pedestrians it has not met yet come by.
// GR_ALLOC_TRACE=1 writes a backtrace of every allocation of the measured frames to stderr, each
// headed with the frame it came in.
#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "game/core/LevelManager.h"
#include "game/core/ObjectPooler.h"
#include "game/core/Singleton.h"
#include "game/grass/FieldData.h"
#include "game/player/CharacterControll.h"
#include "game/world/WorldCommon.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {
using namespace gr;

// The library runs the benchmark more than once: each run starts a fresh game, as a new program
// would (a singleton destroyed with the last world would otherwise stay marked as gone).
void ResetClassWideState() {
    SingletonRegistry::ResetAllForTesting();
    StoredSettings::DeleteAll();
    Application::ResetForTesting();
    RunReport::Reset();
    ObjectPooler::ResetForTesting();
    // Every run draws the same numbers, so the figures of the two frame counts are one game's.
    Random::SetGlobalSeed(Random::GlobalSeed());
    ResetWorldRandomForTesting();
}

void BM_GameFrame(benchmark::State& state) {
    ResetClassWideState();
    content::RegisterContent();
    World world;
    world.GetInput().screenSize = {720, 1280};
    world.System<RenderSystem>();
    if (!content::LoadAssets(world)) {
        state.SkipWithError("the game content did not load");
        return;
    }
    world.LoadScene("game");
    SyntheticInput input(world.GetInput());
    // Past start-up: the scene settled, the character under way and the saw grown and cutting.
    for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
    input.KeyDown(Key::W);
    for (int i = 0; i < 240; ++i) world.Frame(1.0f / 60.0f);

    LevelManager* manager = world.FindObjectOfType<LevelManager>();
    FieldData* field = manager ? manager->CurrentField() : nullptr;
    const float grassBefore = field ? field->GrassLeft : 0.0f;
    // An outward square spiral keeps the saw on uncut grass (a straight walk soon leaves the
    // field): each key is held for a leg, and every second leg is longer by kLegStep frames.
    const Key turns[4] = {Key::D, Key::S, Key::A, Key::W};
    constexpr long kLegStep = 20;
    long frames = 0, leg = 0, legEnd = kLegStep;
    Key held = Key::W;
    TraceAllocations(true);
    const long before = AllocationCount();
    // The second half of the frames shows the steady state alone: buffers that grow to the
    // largest size they need (a longer path, a bigger search box) have done so by then.
    const long half = static_cast<long>(state.max_iterations / 2);
    long atHalf = before;
    for (auto _ : state) {
        TraceFrame(frames);
        if (frames == half) atHalf = AllocationCount();
        if (frames == legEnd) {
            input.KeyUp(held);
            held = turns[leg % 4];
            input.KeyDown(held);
            ++leg;
            legEnd += kLegStep * (leg / 2 + 1);
        }
        world.Frame(1.0f / 60.0f);
        ++frames;
    }
    TraceFrame(-1);
    // Read before the counters are set: adding one allocates.
    const long after = AllocationCount();
    TraceAllocations(false);
    state.counters["allocs/frame"] = static_cast<double>(after - before) / static_cast<double>(frames);
    if (frames > half)
        state.counters["allocs/frame_2nd_half"] = static_cast<double>(after - atHalf) / static_cast<double>(frames - half);
    if (field) state.counters["grass_cut"] = static_cast<double>(grassBefore - field->GrassLeft);
    auto* c = world.FindObjectOfType<CharacterControll>();
    state.counters["x"] = c ? static_cast<double>(c->node().Position().x) : 0.0;
    state.counters["z"] = c ? static_cast<double>(c->node().Position().z) : 0.0;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
