// Frame cost of a world with many updating components and running sequences, and the heap
// allocations of a steady-state frame (the aim is zero).
#include "engine/scene/World.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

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
        long before = AllocationCount();
        world.Frame(1.0f / 60.0f);
        allocations += AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
