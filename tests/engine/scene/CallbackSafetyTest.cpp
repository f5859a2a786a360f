// Any callback may destroy, disable or re-parent anything, itself included: what dies ignores
// further Destroy calls, loops over a node's components never skip one, memory of what died is
// freed only at the frame's end, and the world stays consistent.
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "support/Recorder.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace gr;
using ::testing::ElementsAre;
using test::AddRecorder;
using test::Recorder;

namespace {

class CallbackSafetyTest : public test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // Frames here last 1/60 s, so a fixed step of 1 s would need sixty of them; no FixedUpdate
        // lines mix into the expected logs.
        world.GetTime().fixedDeltaTime = 1.0f;
        Log::SetObserver([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    Recorder* Add(Node* n, const std::string& id) { return AddRecorder(n, log, id); }

    test::CallLog log;  // before the world: the world's teardown still logs
    // Sits before the world like the log: members are destroyed in reverse order, so the vector
    // outlives the world's teardown.
    std::vector<std::string> errors;
    World world;
};

// Counts the frames it runs through.
Routine CountFrames(int& frames) {
    for (;;) {
        // Counts before waiting, so StartRoutine itself already adds 1 and each later frame adds
        // another.
        ++frames;
        co_await NextFrame();
    }
}

TEST_F(CallbackSafetyTest, DestroyFromInsideADestroyPathIsIgnored) {
    struct Case {
        const char* name;
        // Sets up hooks on A and B of node n, then destroys what the case destroys.
        std::function<void(Node*, Recorder*, Recorder*)> act;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the node from an OnDisable of its own destruction",
         [](Node* n, Recorder* a, Recorder*) {
             // By this time the node is already dying, so the call changes nothing: both
             // components are disabled first, then both are destroyed.
             a->onDisable = [](Recorder& self) { Destroy(&self.node()); };
             Destroy(n);
         },
         {"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}},
        {"a component from its own OnDestroy",
         [](Node*, Recorder* a, Recorder*) {
             a->onDestroy = [](Recorder& self) { Destroy(&self); };
             Destroy(a);
         },
         {"A.OnDisable", "A.OnDestroy"}},
        {"a component from its own OnDestroy while its node dies",
         [](Node* n, Recorder* a, Recorder*) {
             a->onDestroy = [](Recorder& self) { Destroy(&self); };
             Destroy(n);
         },
         {"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}},
        {"a sibling's node from OnDestroy",
         [](Node* n, Recorder*, Recorder* b) {
             // Destroying B alone starts the node's destruction from inside B.OnDestroy. B is
             // already dying, so A gets its two calls and B's are not repeated.
             b->onDestroy = [n](Recorder&) { Destroy(n); };
             Destroy(b);
         },
         {"B.OnDisable", "B.OnDestroy", "A.OnDisable", "A.OnDestroy"}},
        {"a component that enables itself again in the OnDisable of its destruction",
         [](Node*, Recorder* a, Recorder*) {
             a->onDisable = [](Recorder& self) {
                 // If a dying component obeyed these, the log would gain an OnEnable and a second
                 // OnDisable.
                 self.SetEnabled(false);
                 self.SetEnabled(true);
             };
             Destroy(a);
         },
         {"A.OnDisable", "A.OnDestroy"}},
        {"a node that activates itself again in the OnDisable of its destruction",
         [](Node* n, Recorder* a, Recorder*) {
             a->onDisable = [](Recorder& self) {
                 // The same attempt through the node: obeying it would switch B off and on as
                 // well, and the extra lines would break the expected order.
                 self.node().SetActive(false);
                 self.node().SetActive(true);
             };
             Destroy(n);
         },
         {"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = world.CreateNode("n");
        // Tells later whether the case destroyed the node or just a component of it; the raw
        // pointer cannot, since its memory may be freed.
        Ref<Node> ref(n);
        Recorder* a = Add(n, "A");
        Recorder* b = Add(n, "B");
        test::Step(world);
        log.Clear();
        c.act(n, a, b);
        EXPECT_THAT(log.Lines(), ::testing::ElementsAreArray(c.expected));
        // The frame's end frees what the case destroyed. A node that is still alive is then
        // destroyed too, and its calls are cleared, so the next case starts with an empty log.
        test::Step(world);
        if (ref) Destroy(ref.Get());
        test::Step(world);
        log.Clear();
    }
}

TEST_F(CallbackSafetyTest, AComponentDestroyedInsideActivationOrDeactivationSkipsNoSibling) {
    // A destroys itself (or B) inside one callback; every other component still gets its calls.
    struct Case {
        const char* name;
        std::function<void(Recorder* a, Recorder* b)> hook;
        std::vector<std::string> expectedWake;  // when n activates
        std::vector<std::string> expectedSleep; // when n deactivates
        // 3 for the case that destroys in OnDisable, since nothing has died yet after waking.
        std::size_t aliveAfterWake;
    };
    const std::vector<Case> cases = {
        {"itself in Awake", [](Recorder* a, Recorder*) { a->onAwake = [](Recorder& self) { Destroy(&self); }; },
         {"A.Awake", "A.OnDestroy", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"},
         {"B.OnDisable", "C.OnDisable"},
         2},
        {"an earlier sibling in OnEnable",
         [](Recorder* a, Recorder* b) { b->onEnable = [a](Recorder&) { Destroy(a); }; },
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.OnDisable", "A.OnDestroy", "C.Awake", "C.OnEnable"},
         {"B.OnDisable", "C.OnDisable"},
         2},
        {"itself in OnDisable", [](Recorder* a, Recorder*) { a->onDisable = [](Recorder& self) { Destroy(&self); }; },
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"},
         {"A.OnDisable", "A.OnDestroy", "B.OnDisable", "C.OnDisable"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inactive, so the hooks are in place before any Awake can run; SetActive below then
        // sets off the whole sequence.
        Node* n = world.Construct("n", [&](Node& node) {
            Recorder* a = Add(&node, "A");
            Recorder* b = Add(&node, "B");
            Add(&node, "C");
            c.hook(a, b);
        }, nullptr, false);
        n->SetActive(true);
        EXPECT_THAT(log.Lines(), ::testing::ElementsAreArray(c.expectedWake));
        // The destroyed slot stays until the frame's end; lookups pass over it.
        Recorder* first = n->GetComponent<Recorder>();
        // In the first two cases A is dead but still holds the first slot, so the lookup has to go
        // on to B.
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->IsDestroyed());
        EXPECT_EQ(n->GetComponents<Recorder>().size(), c.aliveAfterWake);
        EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), c.aliveAfterWake);
        int frames = 0;
        // B is alive in every case at this point, so its routine is the one to follow: the count
        // is 1 on starting and 2 after the step below. Deactivation stops it, so three more frames
        // leave it at 2.
        for (Recorder* r : n->GetComponents<Recorder>())
            if (r->id == "B") r->StartRoutine(CountFrames(frames));
        test::Step(world);
        log.Clear();
        n->SetActive(false);
        EXPECT_THAT(log.Lines(), ::testing::ElementsAreArray(c.expectedSleep));
        const int before = frames;
        test::Step(world, 3);
        EXPECT_EQ(frames, before) << "routines of a component whose node went inactive never resume";
        for (Recorder* r : n->GetComponents<Recorder>()) EXPECT_FALSE(r->IsActiveAndEnabled()) << r->id;
        Destroy(n);
        test::Step(world);
        log.Clear();
    }
}

TEST_F(CallbackSafetyTest, ComponentsOfADeadSlotAreCompactedAtTheFrameEnd) {
    Node* n = world.CreateNode("n");
    Recorder* a = Add(n, "A");
    Add(n, "B");
    Destroy(a);
    EXPECT_EQ(n->Components().size(), 2u) << "the slot stays until the frame's end";
    test::Step(world);
    ASSERT_EQ(n->Components().size(), 1u);
    // Compaction moved B down from index 1 to 0, so an index kept across a frame's end may name
    // another component.
    EXPECT_EQ(static_cast<Recorder*>(n->Components()[0].get())->id, "B");
}

TEST_F(CallbackSafetyTest, SetParentOntoADestroyedOrDyingNodeIsRefused) {
    struct Case {
        const char* name;
        bool fromOnDisable;  // re-parent from inside the parent's destruction
    };
    for (const Case& c : {Case{"destroyed", false}, Case{"dying", true}}) {
        SCOPED_TRACE(c.name);
        errors.clear();
        Node* parent = world.CreateNode("parent");
        Recorder* p = Add(parent, "P");
        Node* n = world.CreateNode("n");
        Add(n, "N");
        Ref<Node> ref(n);
        if (c.fromOnDisable) {
            // Runs while the parent is being destroyed but is not yet gone: accepting the child
            // here would attach a living node to one about to be freed.
            p->onDisable = [n](Recorder& self) { n->SetParent(&self.node()); };
            Destroy(parent);
        } else {
            Destroy(parent);
            // The parent is destroyed but its memory lasts until the frame's end, so the pointer
            // can still be passed and the call can refuse it.
            n->SetParent(parent);
        }
        EXPECT_EQ(n->Parent(), nullptr);
        EXPECT_EQ(errors.size(), 1u);
        // The steps free the parent. Had n been attached to it, n would have gone with it.
        test::Step(world, 2);
        ASSERT_TRUE(ref) << "the node lives on where it was";
        EXPECT_EQ(world.FindNode("n"), n);
        EXPECT_TRUE(n->GetComponent<Recorder>()->IsActiveAndEnabled());
        Destroy(n);
        test::Step(world);
    }
}

// Set by destructors: a test reads them where the objects' own memory may already be gone.
bool g_channelFreed = false;
bool g_probeFreed = false;

// A channel that calls its listeners in order; a listener may destroy the channel.
class Channel : public DataAsset {
public:
    ~Channel() override { g_channelFreed = true; }
    std::vector<std::function<void()>> listeners;
    int calls = 0;
    void Raise() {
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            listeners[i]();
            // Written after the listener returns, so the channel's memory has to outlive a
            // listener that destroyed the channel; the loop's next look at listeners needs the
            // same.
            ++calls;
        }
    }
};

TEST_F(CallbackSafetyTest, DataAssetsAreFreedAtTheFrameEnd) {
    g_channelFreed = false;
    Channel* channel = world.Assets().Create<Channel>("channel");
    Ref<Channel> ref(channel);
    channel->listeners.push_back([this, channel] { world.Destroy(channel); });
    channel->listeners.push_back([] { EXPECT_FALSE(g_channelFreed) << "still in use by its own raise"; });
    channel->Raise();
    EXPECT_FALSE(g_channelFreed);
    EXPECT_FALSE(ref) << "a Ref reads empty from the call on";
    EXPECT_EQ(world.Assets().Find<Channel>("channel"), nullptr);
    test::Step(world);
    EXPECT_TRUE(g_channelFreed);

    // A template destroyed by its own build finishes building.
    struct Probe {
        ~Probe() { g_probeFreed = true; }
    };
    g_probeFreed = false;
    auto probe = std::make_shared<Probe>();
    Template* t = world.Assets().Create<Template>("pickup");
    t->build = [this, t, probe](Node& root) {
        world.Destroy(t);
        EXPECT_FALSE(g_probeFreed) << "the build's captures are still in use";
        Add(&root, "P");
    };
    // From here the build function holds the last reference to the probe, so ~Probe marks the
    // moment the function itself is freed.
    probe.reset();
    Node* n = world.Instantiate(*t);
    // The component was added after the template was destroyed, which shows the build ran on to
    // its end.
    EXPECT_NE(n->GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(g_probeFreed);
    test::Step(world);
    EXPECT_TRUE(g_probeFreed);
}

TEST_F(CallbackSafetyTest, TheCurrentWorldIsALiveOneWhateverOrderWorldsEndIn) {
    ASSERT_EQ(World::Current(), &world);
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    EXPECT_EQ(World::Current(), b.get());
    // a is not the current world, so its end changes nothing. When b ends, a is gone already and
    // the fixture's world is the next most recent.
    a.reset();
    EXPECT_EQ(World::Current(), b.get());
    b.reset();
    EXPECT_EQ(World::Current(), &world) << "the most recently created world still alive";

    auto c = std::make_unique<World>();
    auto d = std::make_unique<World>();
    // Makes the older of the two current, so its end has to choose a new one: d, created later
    // than the fixture's world.
    c->MakeCurrent();
    c.reset();
    EXPECT_EQ(World::Current(), d.get());
    d.reset();
    EXPECT_EQ(World::Current(), &world);
}

TEST_F(CallbackSafetyTest, QuitFromInsideAFrameWaitsForTheFrameEnd) {
    struct Quitter : Recorder {
        using Recorder::Recorder;
        // Has to be set right after creation, because the destructor writes through it unchecked.
        bool* freed = nullptr;
        ~Quitter() override { *freed = true; }
    };
    bool freed = false;
    Node* n = world.CreateNode("n");
    auto* q = AddRecorder<Quitter>(n, log, "Q");
    q->freed = &freed;
    test::Step(world);
    log.Clear();
    q->onUpdate = [&](Recorder& self) {
        // Called inside a frame, Quit only asks for the end: the lambda running now belongs to the
        // component, and freeing that here would take the captures away under it. LateUpdate still
        // comes, then focus loss, pause, quit and teardown.
        world.Quit();
        EXPECT_FALSE(freed) << "the component's own frame is still running";
        EXPECT_TRUE(self.IsActiveAndEnabled());
    };
    test::Step(world);
    EXPECT_TRUE(freed);
    EXPECT_TRUE(world.IsQuitting());
    EXPECT_THAT(log.Lines(), ElementsAre("Q.Update", "Q.LateUpdate", "Q.Focus(false)", "Q.Pause(true)", "Q.Quit",
                                         "Q.OnDisable", "Q.OnDestroy"));
}

// Starts a routine on another component when the frame holding it is destroyed.
struct StartsOnDestruction {
    Component* other;
    int* frames;
    // Runs in the middle of stopping, so it adds a routine to the scheduler while the scheduler is
    // removing others.
    ~StartsOnDestruction() { other->StartRoutine(CountFrames(*frames)); }
};

Routine HoldsAGuard(Component* other, int* frames) {
    StartsOnDestruction guard{other, frames};
    for (;;) co_await NextFrame();
}

TEST_F(CallbackSafetyTest, StopAllSurvivesARoutineStartedByADestructorOfAStoppedOne) {
    World own;  // a world of its own: its task list holds exactly these routines
    Node* n = own.CreateNode("n");
    Node* m = own.CreateNode("m");
    Recorder* owner = AddRecorder(n, log, "O");
    // On a node of its own, because a component of n would be inactive by the time the destructors
    // ask it to start a routine.
    Recorder* other = AddRecorder(m, log, "X");
    int frames = 0;
    RoutineHandle h1 = owner->StartRoutine(HoldsAGuard(other, &frames));
    RoutineHandle h2 = owner->StartRoutine(HoldsAGuard(other, &frames));
    n->SetActive(false);  // stops both of the owner's routines
    EXPECT_FALSE(h1.IsRunning());
    EXPECT_FALSE(h2.IsRunning());
    EXPECT_EQ(frames, 2) << "each destructor started a routine, which ran to its first wait";
    EXPECT_EQ(own.Routines().RunningCount(), 2u);
    test::Step(own, 2);
    // Two routines over two frames add 4 to the 2 from their start.
    EXPECT_EQ(frames, 6);
}

}  // namespace
