// Start-up: the program from its start to the end of its first frame (the game scene built, its
// 15 sectors generated, the save loaded), headless and offscreen. The save is made by one run
// before the timed ones, so that every timed run loads it as a returning player's start does.
// The reported time is the first frame's; "whole_run_ms" adds the teardown after it.
#include "app/Program.h"
#include "engine/core/RunReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace gr {
namespace {

void Startup(benchmark::State& state, bool offscreen) {
    const auto dir = std::filesystem::temp_directory_path() / (offscreen ? "grassroad-bench-startup-gl" : "grassroad-bench-startup");
    std::filesystem::remove_all(dir);
    ProgramOptions o;
    o.headless = !offscreen;
    o.offscreen = offscreen;
    o.seed = 1;
    o.frames = 1;
    o.dataDir = dir.string();
    RunReport::Reset();
    if (RunProgram(o) != 0) {
        state.SkipWithError(offscreen ? "the program did not start offscreen (no EGL here?)" : "the program did not start");
        return;
    }
    double whole = 0;
    for (auto _ : state) {
        RunReport::Reset();
        const auto start = std::chrono::steady_clock::now();
        const int code = RunProgram(o);
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) state.SkipWithError("the program failed");
        state.SetIterationTime(static_cast<double>(RunReport::Counter("first_frame_us")) * 1e-6);
    }
    std::filesystem::remove_all(dir);
    state.counters["whole_run_ms"] = benchmark::Counter(whole * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_StartupHeadless(benchmark::State& state) { Startup(state, false); }
void BM_StartupOffscreen(benchmark::State& state) { Startup(state, true); }
BENCHMARK(BM_StartupHeadless)->Name("Startup/Headless")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupOffscreen)->Name("Startup/Offscreen")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
