// Frame cost of a world with many updating components and running sequences, and the heap
// allocations of a steady-state frame (the aim is zero).
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocator; malloc/free underneath on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace gr;

class Spinner : public Component {
public:
    float angle = 0;
    void Update() override {
        angle += 90.0f * Time::DeltaTime();
        GetNode()->SetLocalRotation(Math::AngleAxis(angle, Math::kUp));
    }
};

class Pulser : public Component {
public:
    float value = 0;
    void Start() override { StartRoutine(Pulse()); }
    Routine Pulse() {
        for (;;) {
            value += Time::DeltaTime();
            co_await NextFrame();
        }
    }
};

void BuildWorld(World& world, int components, int routines) {
    for (int i = 0; i < components; ++i) world.CreateNode("spinner")->AddComponent<Spinner>();
    for (int i = 0; i < routines; ++i) world.CreateNode("pulser")->AddComponent<Pulser>();
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);  // past every Start
}

void BM_Frame(benchmark::State& state) {
    World world;
    BuildWorld(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    long allocations = 0;
    for (auto _ : state) {
        long before = g_allocations.load();
        world.Frame(1.0f / 60.0f);
        allocations += g_allocations.load() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
