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

// Components that never tick, as colliders, renderers, rectangles and data holders are.
class Inert : public Component {
public:
    int value = 0;
};
class Tag : public Component {
public:
    float weight = 1;
};
class Follower : public Component {
public:
    Node* target = nullptr;
    void LateUpdate() override {
        if (target) GetNode()->SetLocalPosition(target->LocalPosition());
    }
};
class Stepper : public Component {
public:
    float speed = 0;
    void FixedUpdate() override { speed += 0.5f * Time::DeltaTime(); }
};

// A mix like a game scene's: per node three components that never tick, one node in ten with an
// Update, one in twenty with a LateUpdate, one in fifty with a FixedUpdate.
void BM_FrameMix(benchmark::State& state) {
    World world;
    world.GetTime().fixedDeltaTime = 1.0f / 60.0f;
    const int nodes = static_cast<int>(state.range(0));
    Node* first = nullptr;
    for (int i = 0; i < nodes; ++i) {
        Node* n = world.CreateNode("node");
        if (!first) first = n;
        n->AddComponent<Inert>();
        n->AddComponent<Tag>();
        n->AddComponent<Inert>();
        if (i % 10 == 0) n->AddComponent<Spinner>();
        if (i % 20 == 0) n->AddComponent<Follower>()->target = first;
        if (i % 50 == 0) n->AddComponent<Stepper>();
    }
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
    long allocations = 0;
    for (auto _ : state) {
        long before = AllocationCount();
        world.Frame(1.0f / 60.0f);
        allocations += AllocationCount() - before;
    }
    state.counters["components"] = static_cast<double>(world.ComponentCount());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameMix)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
