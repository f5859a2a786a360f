// What the world's life costs: the same seeded headless autoplay, 15,000 frames (250 s of game
// time, within the first three fields), once with the road's life (cars, pedestrians, rodents,
// the crossroad's scenes, the hay truck, bystanders) and once with the game scene built without
// it. Each run is a program of its own (a child process), so that neither inherits the other's
// class-wide state. `speed` is game time over wall time, `cpu_speed` game time over the CPU time
// the game's thread spent (a loaded machine disturbs it less); `us_per_frame` and
// `cpu_us_per_frame` are the whole run's times over its frames, start-up included
// (`startup_ms` is the wall time to the end of the first frame; `played_us_per_frame` the wall
// time of the frames after it). `allocs_per_frame` is the heap allocations of the whole run over
// its frames (field completions and sector recycling included), `played_allocs_per_frame` those
// of the frames after the first (a second child plays the first frame alone to tell them apart).
// GR_ALLOC_TRACE=1 writes a backtrace of each of those to stderr.
#include "app/Program.h"
#include "content/game/GameScene.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Scene.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

namespace gr {
namespace {

constexpr std::uint64_t kFrames = 15000;

struct RunFigures {
    double wallSeconds = 0, cpuSeconds = 0, gameSeconds = 0, startupSeconds = 0;
    long long fields = 0;
    long allocations = 0;
    int code = -1;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Plays in this process; only ever called in a fresh child.
RunFigures Play(bool worldLife, std::uint64_t frames, long traceAfter, const std::filesystem::path& dir) {
    ProgramOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 1;
    o.frames = frames;
    o.dataDir = dir.string();
    if (!worldLife) {
        o.scene = "bench-road-without-life";
        Scene::Register(o.scene, [](Scene& s) { content::BuildGameScene(s, content::GameSceneOptions{.worldLife = false}); });
    }
    RunFigures f;
    const double cpu0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const long allocations0 = AllocationCount();
    if (traceAfter >= 0) TraceAllocations(true, traceAfter);
    f.code = RunProgram(o);
    f.allocations = AllocationCount() - allocations0;
    TraceAllocations(false);
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = ThreadCpuSeconds() - cpu0;
    f.gameSeconds = static_cast<double>(RunReport::Counter("autoplay_us")) * 1e-6;
    f.startupSeconds = static_cast<double>(RunReport::Counter("first_frame_us")) * 1e-6;
    f.fields = RunReport::Counter("fields");
    return f;
}

// traceAfter: the allocations to leave out of the trace (-1: no trace).
bool PlayInChild(bool worldLife, std::uint64_t frames, long traceAfter, RunFigures& out) {
    const auto dir = std::filesystem::temp_directory_path() / (std::string("grassroad-bench-worldlife-") + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        const RunFigures f = Play(worldLife, frames, traceAfter, dir);
        const ssize_t written = write(fds[1], &f, sizeof f);
        _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &out, sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(dir);
    return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Autoplay15000Frames(benchmark::State& state) {
    const bool worldLife = state.range(0) != 0;
    state.SetLabel(worldLife ? "with world life" : "without world life");
    RunFigures f, first;
    if (!PlayInChild(worldLife, 1, -1, first) || first.code != 0) state.SkipWithError("the first frame alone did not run through");
    for (auto _ : state) {
        if (!PlayInChild(worldLife, kFrames, first.allocations, f) || f.code != 0)
            state.SkipWithError("the headless autoplay did not run through");
    }
    const double frames = static_cast<double>(kFrames);
    state.counters["fields"] = static_cast<double>(f.fields);
    state.counters["game_seconds"] = f.gameSeconds;
    state.counters["cpu_seconds"] = f.cpuSeconds;
    state.counters["startup_ms"] = f.startupSeconds * 1e3;
    if (f.wallSeconds > 0) state.counters["speed"] = f.gameSeconds / f.wallSeconds;
    if (f.cpuSeconds > 0) state.counters["cpu_speed"] = f.gameSeconds / f.cpuSeconds;
    state.counters["us_per_frame"] = f.wallSeconds * 1e6 / frames;
    state.counters["cpu_us_per_frame"] = f.cpuSeconds * 1e6 / frames;
    state.counters["played_us_per_frame"] = (f.wallSeconds - f.startupSeconds) * 1e6 / (frames - 1);
    state.counters["allocs_per_frame"] = static_cast<double>(f.allocations) / frames;
    state.counters["played_allocs_per_frame"] = static_cast<double>(f.allocations - first.allocations) / (frames - 1);
}
BENCHMARK(BM_Autoplay15000Frames)->ArgName("life")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
