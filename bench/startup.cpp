// Start-up: the program from its start to the end of its first frame (the game scene built, its
// 15 sectors generated, the save loaded), headless and offscreen. The save is made by one run
// before the timed ones, so that every timed run loads it as a returning player's start does.
//   Startup/Headless, Startup/Offscreen   in this process (RunProgram up to its first frame;
//                                         "whole_run_ms" adds the teardown)
//   Startup/*Process                      the grassroad program as a process of its own, from
//                                         spawn to exit after one frame (loading, first touches
//                                         of memory, the driver's start and the teardown too)
#include "app/Program.h"
#include "engine/core/RunReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// The program beside this benchmark: build/bench/bench_startup -> build/app/grassroad.
std::filesystem::path ProgramPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path().parent_path() / "app" / "grassroad";
}

int RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartupProcess(benchmark::State& state, bool offscreen) {
    const auto program = ProgramPath();
    if (program.empty() || !std::filesystem::exists(program)) {
        state.SkipWithError("no grassroad program beside this benchmark");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / (offscreen ? "grassroad-bench-process-gl" : "grassroad-bench-process");
    std::filesystem::remove_all(dir);
    const std::vector<std::string> args = {program.string(), offscreen ? "--offscreen" : "--headless", "--frames", "1", "--seed", "1",
                                           "--data-dir", dir.string()};
    if (RunProcess(args) != 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = RunProcess(args);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (code != 0) state.SkipWithError("the program failed");
    }
    std::filesystem::remove_all(dir);
}

void BM_StartupHeadless(benchmark::State& state) { Startup(state, false); }
void BM_StartupHeadlessProcess(benchmark::State& state) { StartupProcess(state, false); }
void BM_StartupOffscreenProcess(benchmark::State& state) { StartupProcess(state, true); }
void BM_StartupOffscreen(benchmark::State& state) { Startup(state, true); }
BENCHMARK(BM_StartupHeadless)->Name("Startup/Headless")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupOffscreen)->Name("Startup/Offscreen")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupHeadlessProcess)->Name("Startup/HeadlessProcess")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupOffscreenProcess)->Name("Startup/OffscreenProcess")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
