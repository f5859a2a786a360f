// Cost of the animation slot: walking characters (a two-clip blend with footstep events and an
// IK pass on both hands) and hopping pets (a four-clip 2D blend), and the heap allocations of
// a steady-state frame (the aim is zero).
#include "content/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/scene/World.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {
using namespace gr;

class HandsOnBar : public Component, public AnimatorIKReceiver {
public:
    int steps = 0;
    // Targets are set anew on every callback from the node's position plus fixed offsets; its
    // rotation plays no part. A character at (3, 0, 0) gets a bar centre of (3, 1.2, 0.5), hands
    // at x 2.75 and 3.25, and a look target of (3, 1.7, 3.5).
    void OnAnimatorIK(int) override {
        auto* a = GetComponent<Animator>();
        const Vector3 at = GetNode()->Position() + Vector3(0, 1.2f, 0.5f);
        a->SetIKPosition(AvatarIKGoal::LeftHand, at + Vector3(-0.25f, 0, 0));
        a->SetIKPosition(AvatarIKGoal::RightHand, at + Vector3(0.25f, 0, 0));
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->SetLookAtPosition(at + Vector3(0, 0.5f, 3));
        a->SetLookAtWeight(1);
    }
};

// Builds the crowd, runs it until warm, then times one World::Frame per iteration; setup and
// warm-up stay outside the timed loop.
void BM_AnimatorFrame(benchmark::State& state) {
    World world;
    const int characters = static_cast<int>(state.range(0)), pets = static_cast<int>(state.range(1));
    int steps = 0;
    for (int i = 0; i < characters; ++i) {
        Node* n = world.CreateNode("character");
        n->SetPosition({float(i), 0, 0});
        auto* a = n->AddComponent<Animator>();
        a->rig = content::BuildHumanoidSkeleton(*n);
        a->controller = content::AnimationLibrary::Controller(world.Assets(), "character");
        a->SetFloat("Speed", 0.8f);
        a->AddEventListener("FootStepEvent", [&steps](const AnimationEvent&) { ++steps; });
        n->AddComponent<HandsOnBar>();
    }
    for (int i = 0; i < pets; ++i) {
        Node* n = world.CreateNode("pet");
        world.CreateNode("Body", n);
        auto* a = n->AddComponent<Animator>();
        a->controller = content::AnimationLibrary::Controller(world.Assets(), "pet");
        a->SetFloat("speed", 0.7f);
        // Cycles through -0.5, 0 and 0.5 for pets 0, 1 and 2, so neighbours blend with different
        // weights.
        a->SetFloat("right", (i % 3 - 1) * 0.5f);
    }
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);  // warm: every buffer at its size
    long allocations = 0;
    for (auto _ : state) {
        // The counter runs from program start and is never reset, so only the difference across
        // the frame counts.
        long before = AllocationCount();
        world.Frame(1.0f / 60.0f);
        allocations += AllocationCount() - before;
    }
    // An average, so rare allocations show up as fractions: 5 over 100 iterations reads 0.05.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(steps);
}
// Each pair is characters, then pets: {1, 3} times one character with three pets.
BENCHMARK(BM_AnimatorFrame)->Args({1, 3})->Args({20, 20})->Args({100, 100})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
