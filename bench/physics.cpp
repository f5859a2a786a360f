// Query and step costs of a field of 500 colliders: the mower's vertical rays (one per uncut
// cell under the saw, every frame), sphere overlaps, and one fixed step with triggers and
// bodies. Also counts heap allocations of the query loops (the aim is zero).
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {
using namespace gr;

constexpr int kColliders = 500;
constexpr int kCutting = 10;

// 500 colliders over a 40 x 40 field: props (boxes, spheres, capsules, some triggers), a few
// on the cutting layer, and the saw on the cutting layer carried by a "character" node.
struct Field {
    World world;
    Node* character = nullptr;
    Field() {
        Random rng(7);
        for (int i = 0; i < kColliders - 1; ++i) {
            Node* n = world.CreateNode("prop");
            n->SetPosition({rng.Range(-20.0f, 20.0f), rng.Range(-0.5f, 2.0f), rng.Range(-20.0f, 20.0f)});
            n->SetLayer(i % 50 == 0 ? kCutting : i % 7);
            switch (i % 3) {
                case 0: n->AddComponent<BoxCollider>()->SetSize({rng.Range(0.3f, 1.5f), 1, rng.Range(0.3f, 1.5f)}); break;
                case 1: n->AddComponent<SphereCollider>()->SetRadius(rng.Range(0.2f, 0.8f)); break;
                default: n->AddComponent<CapsuleCollider>()->SetRadius(0.3f); break;
            }
            if (i % 5 == 0) n->GetComponent<Collider>()->SetTrigger(true);
        }
        character = world.CreateNode("character");
        Node* saw = world.CreateNode("saw", character);
        saw->SetLayer(kCutting);
        saw->SetLocalPosition({0, 0.2f, 1});
        auto* blade = saw->AddComponent<BoxCollider>();
        blade->SetSize({3, 0.2f, 1.5f});
        blade->SetTrigger(true);
        world.Frame(1.0f / 60);
    }
};

// 10,000 vertical 10-unit rays on a 100 x 100 grid over the field, after the saw moved.
void RunRays(benchmark::State& state, int mask) {
    Field f;
    float t = 0;
    long hits = 0;
    RaycastHit hit;
    long before = AllocationCount();
    for (auto _ : state) {
        t += 0.1f;
        f.character->SetPosition({std::sin(t) * 10, 0, std::cos(t) * 10});
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 100; ++c) {
                Vector3 origin(-20 + c * 0.4f, -5, -20 + r * 0.4f);
                hits += Physics::Raycast(origin, Math::kUp, hit, 10, mask);
            }
    }
    state.counters["hits/frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}
void BM_Rays10kCuttingLayer(benchmark::State& state) { RunRays(state, 1 << kCutting); }
void BM_Rays10kAllLayers(benchmark::State& state) { RunRays(state, kAllLayers); }

// 1,000 sphere overlaps of radius 1 into a buffer, spread over the field.
void BM_SphereOverlaps1k(benchmark::State& state) {
    Field f;
    Collider* buffer[8];
    long found = 0;
    float t = 0;
    long before = AllocationCount();
    for (auto _ : state) {
        t += 0.1f;
        f.character->SetPosition({std::sin(t) * 10, 0, std::cos(t) * 10});
        for (int i = 0; i < 1000; ++i) {
            Vector3 center(-20 + (i % 40) * 1.0f, 0.5f, -20 + (i / 40) * 1.6f);
            found += Physics::OverlapSphereNonAlloc(center, 1, buffer);
        }
    }
    state.counters["found/frame"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}

// One fixed step: the saw moves through the field's triggers, 20 bodies bounce on the ground.
void BM_FixedStep(benchmark::State& state) {
    Field f;
    Node* ground = f.world.CreateNode("ground");
    ground->SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int i = 0; i < 20; ++i) {
        Node* n = f.world.CreateNode("pickup");
        n->SetPosition({static_cast<float>(i % 5) * 2 - 5, 3.0f + static_cast<float>(i / 5), 0});
        n->AddComponent<SphereCollider>()->SetRadius(0.3f);
        n->AddComponent<Rigidbody>();
    }
    // Each field's big grass trigger lies over the props standing in it.
    for (int i = 0; i < 5; ++i) {
        Node* zone = f.world.CreateNode("grassTrigger");
        zone->SetPosition({0, 0.5f, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({40, 1, 40});
        box->SetTrigger(true);
    }
    PhysicsWorld& physics = f.world.System<PhysicsWorld>();
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        f.character->SetPosition({std::sin(t) * 15, 0, std::cos(t) * 15});
        physics.FixedStep(0.02f);
    }
    state.counters["triggerPairs"] = static_cast<double>(physics.TriggerPairCount());
}

}  // namespace

BENCHMARK(BM_Rays10kCuttingLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rays10kAllLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereOverlaps1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
