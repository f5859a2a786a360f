// Routine frames and task records come from per-thread free lists: routines that start and end
// at a steady rhythm take nothing from the heap, and a new high of live routines takes a few
// slabs, not a block per routine. This program counts its heap allocations to show it. Under the
// address sanitizer every frame is its own allocation on purpose, so there is nothing to count.
#include "engine/scene/World.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The counting allocator is left out under the address sanitizer, whose own one must see every
// allocation of the program (the tests skip themselves there).
#if !defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

using namespace gr;

namespace {

class Owner : public Component {};

Routine WaitsAFrame(int& ended) {
    co_await NextFrame();
    ++ended;
}

class RoutineBlocksTest : public test::Fixture {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "routine frames are not pooled under the address sanitizer";
#endif
        Fixture::SetUp();
        owner = world.CreateNode("owner")->AddComponent<Owner>();
        test::Step(world);
    }
    // Starts `count` routines that end a frame later, and lets them end.
    void Wave(int count) {
        for (int i = 0; i < count; ++i) owner->StartRoutine(WaitsAFrame(ended));
        test::Step(world, 2);
    }
    World world;
    Owner* owner = nullptr;
    int ended = 0;
};

TEST_F(RoutineBlocksTest, RoutinesAtASteadyRhythmTakeNothingFromTheHeap) {
    Wave(100);  // the lists fill once
    const long before = g_allocations.load();
    for (int i = 0; i < 20; ++i) Wave(100);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(ended, 2100);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(RoutineBlocksTest, ANewHighOfLiveRoutinesTakesAFewSlabsNotABlockEach) {
    Wave(10);
    const long before = g_allocations.load();
    Wave(5000);  // a frame and a task record each: ten thousand blocks
    const long taken = g_allocations.load() - before;
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 40);
    EXPECT_EQ(ended, 5010);
    // and they are there for the next wave as high
    const long again = g_allocations.load();
    Wave(5000);
    EXPECT_EQ(g_allocations.load() - again, 0);
}

}  // namespace
