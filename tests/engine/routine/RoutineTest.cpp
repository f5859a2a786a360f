// Timed sequences: when each wait resumes, nesting, stopping, and death with the owner.
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace gr;
using ::testing::ElementsAre;

namespace {

// Logs its Update and LateUpdate so a test sees where in the frame a routine resumed.
class Host : public Component {
public:
    // Must be set before the first frame runs, because Update and LateUpdate use it without a null
    // check.
    test::CallLog* log = nullptr;
    void Update() override { log->Add("Update"); }
    void LateUpdate() override { log->Add("LateUpdate"); }
};

// Logs the physics step's place in the frame.
class StepMarker : public WorldSystem {
public:
    explicit StepMarker(World&) {}
    test::CallLog* log = nullptr;
    void FixedStep(float) override {
        // The system is built from the World alone and gets its log afterwards, so a step taken in
        // between finds null here.
        if (log) log->Add("Step");
    }
};

// Sets a flag while the routine frame holding it exists.
struct Alive {
    bool* flag;
    explicit Alive(bool* f) : flag(f) { *flag = true; }
    ~Alive() { *flag = false; }
};

Routine Steps(test::CallLog& log) {
    log.Add("a");
    co_await NextFrame();
    log.Add("b");
    co_await NextFrame();
    log.Add("c");
}

Routine SetAfter(WaitAwaiter wait, bool& flag) {
    co_await std::move(wait);
    flag = true;
}

Routine FixedThenEnd(test::CallLog& log) {
    co_await FixedTick();
    log.Add("fixed");
    co_await EndOfFrame();
    log.Add("eof");
}

Routine Child(test::CallLog& log) {
    log.Add("child-start");
    co_await NextFrame();
    log.Add("child-end");
}

Routine Parent(test::CallLog& log) {
    co_await Child(log);
    log.Add("parent-after");
}

Routine Forever(bool& alive) {
    Alive a(&alive);
    for (;;) co_await NextFrame();
}

// Taking the child by value puts it in this routine's frame, so destroying the frame also destroys
// the child and the locals it holds.
Routine WaitOn(Routine child) { co_await std::move(child); }

Routine StopsItself(Component& owner, int& after) {
    co_await NextFrame();
    owner.StopAllRoutines();
    ++after;  // runs on to the next wait, then it is gone
    co_await NextFrame();
    ++after;
}

Routine RecordFrame(std::vector<std::uint64_t>& at) {
    co_await NextFrame();
    at.push_back(Time::FrameCount());
}

Routine StartsAnother(Component& owner, std::vector<std::uint64_t>& at) {
    co_await NextFrame();
    // Started while routines are being resumed: its wait belongs to the next frame.
    owner.StartRoutine(RecordFrame(at));
}

Routine Count(int& ran) {
    ++ran;
    co_return;
}

class RoutineTest : public test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        node = world.CreateNode("host");
        host = node->AddComponent<Host>();
        host->log = &log;
        test::Step(world);  // past Start
        // The first frame logs an Update and a LateUpdate of its own; clearing them lets a test
        // compare the whole log from its first line.
        log.Clear();
    }
    test::CallLog log;  // before the world: the world's teardown still logs
    World world;
    Node* node = nullptr;
    Host* host = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenResumesAfterUpdateNextFrame) {
    host->StartRoutine(Steps(log));
    EXPECT_THAT(log.Lines(), ElementsAre("a"));
    test::Step(world, 2);
    // Each frame resumes the routine once, between Update and LateUpdate: "b" falls in the first
    // frame and "c" in the second, while "a" was logged inside StartRoutine itself.
    EXPECT_THAT(log.Lines(), ElementsAre("a", "Update", "b", "LateUpdate", "Update", "c", "LateUpdate"));
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroWhileRealSecondsGoOn) {
    bool scaledDone = false, realDone = false;
    host->StartRoutine(SetAfter(Seconds(0.5), scaledDone));
    host->StartRoutine(SetAfter(RealSeconds(0.5), realDone));
    Time::SetTimeScale(0);
    // 40 frames of 1/60 s are about 0.67 s of real time, past the half second, while scaled time
    // has not moved.
    test::Step(world, 40);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    Time::SetTimeScale(1);
    // 28 frames make about 0.467 s of scaled time, just short of 0.5; the three below bring it to
    // about 0.517 s. The frozen frames counted for nothing.
    test::Step(world, 28);
    EXPECT_FALSE(scaledDone);
    test::Step(world, 3);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, FixedTickResumesAfterThePhysicsStepAndEndOfFrameAfterLateUpdate) {
    world.System<StepMarker>().log = &log;
    host->StartRoutine(FixedThenEnd(log));
    // One frame of 0.02 s holds one physics step, so both waits can be seen ending within the same
    // frame: first after the step, then after LateUpdate.
    test::Step(world, 1, 0.02f);
    EXPECT_THAT(log.Lines(), ElementsAre("Step", "fixed", "Update", "LateUpdate", "eof"));
}

TEST_F(RoutineTest, UntilAndWhileCheckTheirConditionEachFrame) {
    int counter = 0;
    bool untilDone = false, whileDone = false;
    host->StartRoutine(SetAfter(Until([&counter] { return counter >= 3; }), untilDone));
    host->StartRoutine(SetAfter(While([&counter] { return counter < 5; }), whileDone));
    for (int i = 0; i < 4; ++i) {
        // The conditions are checked during the step, so they see the raised counter: 3 in the
        // third pass ends Until, while 4 in the last pass still keeps While waiting. The fifth
        // frame, with 5, ends it.
        ++counter;
        test::Step(world);
    }
    EXPECT_TRUE(untilDone);
    EXPECT_FALSE(whileDone);
    ++counter;
    test::Step(world);
    EXPECT_TRUE(whileDone);
}

TEST_F(RoutineTest, ANestedRoutineRunsInsideItsParentWhichGoesOnTheFrameItEnds) {
    host->StartRoutine(Parent(log));
    test::Step(world);
    // The child's first part runs inside StartRoutine. When the child ends, the parent goes on in
    // the same resume, without a frame in between, so both lines come before LateUpdate.
    EXPECT_THAT(log.Lines(), ElementsAre("child-start", "Update", "child-end", "parent-after", "LateUpdate"));
}

TEST_F(RoutineTest, StopRoutineAndStopAllFromInsideEndThemAndFreeNestedFrames) {
    bool childAlive = false;
    // Starting the parent runs through it into Forever, up to the child's first wait, so the flag
    // is already set on return.
    RoutineHandle h = host->StartRoutine(WaitOn(Forever(childAlive)));
    EXPECT_TRUE(childAlive);
    EXPECT_TRUE(h.IsRunning());
    host->StopRoutine(h);
    EXPECT_FALSE(childAlive) << "stopping the parent destroys the child it waits on";
    EXPECT_FALSE(h.IsRunning());

    int after = 0;
    host->StartRoutine(StopsItself(*host, after));
    test::Step(world, 3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutinesDieWithDeactivationAndDestructionButNotWithDisabling) {
    bool alive = false;
    host->StartRoutine(Forever(alive));
    host->SetEnabled(false);
    test::Step(world);
    EXPECT_TRUE(alive) << "enabled = false does not stop a routine";
    node->SetActive(false);
    EXPECT_FALSE(alive);

    std::vector<std::string> errors;
    // The observer holds a reference to the local errors, so it is taken off again before the
    // vector goes out of scope.
    Log::SetObserver([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    EXPECT_FALSE(host->StartRoutine(Forever(alive)).IsRunning()) << "refused on an inactive node";
    Log::SetObserver({});
    EXPECT_EQ(errors.size(), 1u);
    // A refused routine never runs its body, so no Alive was made and the flag stays as it was.
    EXPECT_FALSE(alive);

    node->SetActive(true);
    host->StartRoutine(Forever(alive));
    EXPECT_TRUE(alive);
    Destroy(node);
    EXPECT_FALSE(alive);
}

TEST_F(RoutineTest, AWaitCreatedWhileRoutinesResumeIsFirstCheckedNextFrame) {
    std::vector<std::uint64_t> resumedAt;
    host->StartRoutine(StartsAnother(*host, resumedAt));
    // The number of the coming frame, in which StartsAnother resumes. The routine it starts there
    // waits one frame more, hence first + 1.
    std::uint64_t first = world.GetTime().frameCount + 1;
    test::Step(world, 3);
    EXPECT_THAT(resumedAt, ElementsAre(first + 1));
}

TEST_F(RoutineTest, ARoutineCanBeCreatedWithoutStartingAndStartedBeforeTheOwnerStarts) {
    int ran = 0;
    Routine r = Count(ran);
    // Calling the coroutine only creates it; the body waits until StartRoutine takes the routine
    // over.
    EXPECT_EQ(ran, 0);
    Node* fresh = world.CreateNode("fresh");
    auto* h = fresh->AddComponent<Host>();
    h->log = &log;
    EXPECT_FALSE(h->HasStarted());
    h->StartRoutine(std::move(r));
    EXPECT_EQ(ran, 1);
}

}  // namespace

namespace {

Routine CountFrames(int& frames) {
    for (;;) {
        co_await NextFrame();
        ++frames;
    }
}

Routine StartsMany(Component& owner, int many, int& frames) {
    co_await NextFrame();
    for (int i = 0; i < many; ++i) owner.StartRoutine(CountFrames(frames));
}

}  // namespace

// A routine that starts more routines than the scheduler's list has room for moves the list while
// the frame's routines resume: the ones after it still resume in that frame, each once, and the
// new ones from the next frame on.
TEST_F(RoutineTest, StartingManyRoutinesWhileRoutinesResumeSkipsAndRepeatsNone) {
    constexpr int kMany = 1500;
    int first = 0, last = 0, started = 0;
    host->StartRoutine(CountFrames(first));
    host->StartRoutine(StartsMany(*host, kMany, started));
    host->StartRoutine(CountFrames(last));
    test::Step(world);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    // The 1500 new routines were started in this frame but stopped at their first wait, before
    // their increment. In the next frame each adds 1, giving 1500.
    EXPECT_EQ(started, 0);
    test::Step(world);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(started, kMany);
    // StartsMany has ended by now, so what runs is the 1500 and the two counters started around
    // it.
    EXPECT_EQ(world.Routines().RunningCount(), static_cast<std::size_t>(kMany + 2));
}
