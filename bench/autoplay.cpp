// Costs of playing: the whole headless program with the autopilot over three fields (wall time,
// and the game time it played as a counter; `speed` is game time over wall time, `cpu_speed`
// game time over the CPU time this thread spent, which a loaded machine disturbs less), and one
// mower late tick with the saw over full grass.
#include "app/Program.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassMower.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

namespace gr {
namespace {

void BM_AutoplayThreeFields(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "grassroad-bench-autoplay";
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        RunReport::Reset();
        ProgramOptions o;
        o.headless = true;
        o.autoplay = true;
        o.seed = 1;
        o.fields = 3;
        o.frames = 200000;
        o.dataDir = dir.string();
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        const auto start = std::chrono::steady_clock::now();
        const int code = RunProgram(o);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        cpuSeconds += static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
        if (code != 0) state.SkipWithError("the autopilot did not complete three fields");
        gameSeconds += static_cast<double>(RunReport::Counter("autoplay_us")) * 1e-6;
    }
    std::filesystem::remove_all(dir);
    state.counters["fields"] = static_cast<double>(RunReport::Counter("fields"));
    state.counters["game_seconds"] = gameSeconds;
    if (gameSeconds > 0) state.counters["wall_per_game_second"] = wallSeconds / gameSeconds;
    if (wallSeconds > 0) state.counters["speed"] = gameSeconds / wallSeconds;
    if (cpuSeconds > 0) state.counters["cpu_speed"] = gameSeconds / cpuSeconds;
    state.counters["cpu_seconds"] = cpuSeconds;
}
BENCHMARK(BM_AutoplayThreeFields)->Unit(benchmark::kSecond)->Iterations(1);

// One late tick of a mower of radius 1.1 over full grass: the cells under it are grown back
// before every tick.
void BM_MowerLateTickFullGrass(benchmark::State& state) {
    World world;
    auto* field = world.Assets().Create<FieldData>("Bench");
    Node* grass = world.CreateNode("Grass");
    FieldParams& p = field->Params;
    p.SetGrassTransform(grass);
    const float d = p.GrassDensity();
    p.grassPositions.resize(FieldParams::kCellCount);
    p.grassColors.assign(FieldParams::kCellCount, CellColor(0.3f, 0.7f, 0.3f, 1));
    for (int i = 0; i < FieldParams::kCellCount; ++i)
        p.grassPositions[i] = Vector3((i % FieldParams::TEXTURE_SIZE) * d, 0, (i / FieldParams::TEXTURE_SIZE) * d);
    Node* cutter = world.CreateNode("Cutter");
    cutter->SetLayer(Layers::kCutting);
    auto* sphere = cutter->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(1.1f);
    world.Frame(1.0f / 60);
    cutter->SetPosition(Vector3(20, 0.2f, 20));
    const Bounds box = sphere->bounds();
    const std::vector<int> under = p.GetIndicesBetwen(box.Min(), box.Max());
    long long cut = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i : under) p.grassColors[i].w = 1;
        p.ClearCandidates();
        state.ResumeTiming();
        cut += GrassMower::Mow(*field, *sphere, true);
    }
    state.counters["cells_cut_per_tick"] = benchmark::Counter(static_cast<double>(cut), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MowerLateTickFullGrass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
