// The lifecycle contract: creation, start, ticks, activation, destruction, quit.
#include "engine/scene/World.h"
#include "support/Recorder.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>

using namespace gr;
using ::testing::ElementsAre;

namespace {

using test::OrderedRecorder;
using test::Recorder;

template <class T = Recorder>
T* Add(Node* n, test::CallLog& log, const std::string& id) {
    return test::AddRecorder<T>(n, log, id);
}

// Only the lines of one kind of callback, to check orders without the rest.
std::vector<std::string> Only(const test::CallLog& log, const std::string& what) {
    // Compares only the end of each line, so the dot in what matters: ".Update" does not match
    // "A.LateUpdate", whose last seven characters are "eUpdate". The size test comes first to keep
    // the subtraction from wrapping below zero.
    std::vector<std::string> out;
    for (auto& l : log.Lines())
        if (l.size() > what.size() && l.compare(l.size() - what.size(), what.size(), what) == 0) out.push_back(l);
    return out;
}

class LifecycleTest : public test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        world.GetTime().fixedDeltaTime = 1.0f;
    }  // no fixed steps unless a test asks
    test::CallLog log;  // before the world: the world's teardown still logs
    World world;
};

TEST_F(LifecycleTest, ATreeIsBuiltWholeThenWakesDepthFirstAndStartsBeforeItsFirstTick) {
    // The builder runs before anything wakes, so components find the whole tree in place from
    // their Awake on, children included.
    world.Construct("root", [&](Node& root) {
        Add(&root, log, "A");
        Add(&root, log, "B");
        Node* child = world.CreateNode("child", &root);
        Add(child, log, "C");
        EXPECT_TRUE(log.Lines().empty()) << "nothing wakes while the tree is being built";
    });
    // A component gets Awake and OnEnable together before the next one's turn, and the root's
    // components come before the child's.
    EXPECT_THAT(log.Lines(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"));
    log.Clear();
    test::Step(world);
    // 1/60 s is less than a fixed step, so no FixedUpdate yet.
    EXPECT_THAT(log.Lines(), ElementsAre("A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
                                         "B.LateUpdate", "C.LateUpdate"));
}

TEST_F(LifecycleTest, StartComesBeforeTheFirstFixedUpdateAndComponentsAddedInStartStartTheSameFrame) {
    Node* n = world.CreateNode("n");
    auto* a = Add(n, log, "A");
    a->onStart = [&](Recorder& self) { Add(self.GetNode(), log, "B"); };
    world.GetTime().fixedDeltaTime = 0.02f;
    // Two whole steps of 0.02 s fit into 0.05 s, and both components take part in the first before
    // the second begins.
    test::Step(world, 1, 0.05f);  // two fixed steps this frame
    auto lines = log.Lines();
    // B's Awake/OnEnable ran inside A.Start; both started before any FixedUpdate.
    EXPECT_THAT(lines, ElementsAre("A.Awake", "A.OnEnable", "A.Start", "B.Awake", "B.OnEnable", "B.Start", "A.FixedUpdate",
                                   "B.FixedUpdate", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate",
                                   "B.LateUpdate"));
}

TEST_F(LifecycleTest, AComponentAddedDuringUpdateWakesAtOnceAndFirstTicksNextFrameAfterItsStart) {
    Node* n = world.CreateNode("n");
    auto* a = Add(n, log, "A");
    bool added = false;
    a->onUpdate = [&](Recorder& self) {
        // Update runs again in the second frame; the flag keeps that from adding another B.
        if (!added) {
            added = true;
            Add(self.GetNode(), log, "B");
        }
    };
    test::Step(world);
    // B wakes inside A.Update but gets no LateUpdate in this frame, since it has not had its Start
    // yet.
    EXPECT_THAT(log.Lines(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"));
    log.Clear();
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

TEST_F(LifecycleTest, ExecutionOrderOrdersStartAndTicksAndEqualOrdersKeepCreationOrder) {
    Node* n = world.CreateNode("n");
    // The template argument is the execution order, lower first. late1 and late2 share 10, so
    // their creation order decides, even with another created between them.
    Add<OrderedRecorder<10>>(n, log, "late1");
    Add<OrderedRecorder<-5>>(n, log, "early");
    Add<OrderedRecorder<10>>(n, log, "late2");
    Add<OrderedRecorder<0>>(n, log, "mid");
    test::Step(world);
    EXPECT_THAT(Only(log, ".Start"), ElementsAre("early.Start", "mid.Start", "late1.Start", "late2.Start"));
    EXPECT_THAT(Only(log, ".Update"), ElementsAre("early.Update", "mid.Update", "late1.Update", "late2.Update"));
    // Awake and OnEnable follow the node's component order, not the execution order.
    EXPECT_THAT(Only(log, ".Awake"), ElementsAre("late1.Awake", "early.Awake", "late2.Awake", "mid.Awake"));
}

// Components that come later are merged into the tick lists already running: each takes its
// place by execution order, and after the ones of its order that came before it.
TEST_F(LifecycleTest, ComponentsAddedLaterTakeTheirPlaceInTheTickOrder) {
    Node* n = world.CreateNode("n");
    Add<OrderedRecorder<10>>(n, log, "late");
    Add<OrderedRecorder<0>>(n, log, "mid");
    // Puts late and mid into the tick lists, so that the four below have to be merged in rather
    // than sorted from the beginning.
    test::Step(world);
    Add<OrderedRecorder<20>>(n, log, "last");
    Add<OrderedRecorder<0>>(n, log, "mid2");
    Add<OrderedRecorder<-5>>(n, log, "first");
    Add<OrderedRecorder<5>>(n, log, "between");
    log.Clear();
    test::Step(world);
    // mid2 shares order 0 with mid and comes after it; between, with 5, goes ahead of late, with
    // 10, though it was created last.
    EXPECT_THAT(Only(log, ".Update"), ElementsAre("first.Update", "mid.Update", "mid2.Update", "between.Update", "late.Update", "last.Update"));
    EXPECT_THAT(Only(log, ".LateUpdate"),
                ElementsAre("first.LateUpdate", "mid.LateUpdate", "mid2.LateUpdate", "between.LateUpdate", "late.LateUpdate", "last.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivationMidFrameStopsTicksAndReactivationNeitherWakesNorStartsAgain) {
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    auto* ra = Add(a, log, "A");
    Add(b, log, "B");
    test::Step(world);
    log.Clear();
    // A and B have the same order and A is older, so A ticks first and B is inactive before its
    // turn: it gets neither Update nor LateUpdate.
    ra->onUpdate = [&](Recorder&) { b->SetActive(false); };
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("A.Update", "B.OnDisable", "A.LateUpdate"));
    // Without this the next frame would deactivate b again before its Update.
    ra->onUpdate = nullptr;
    log.Clear();
    b->SetActive(true);
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("B.OnEnable", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyDuringUpdateTakesEffectAtOnceAndIsIdempotent) {
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    // Order -1 puts A's Update ahead of B's, so B dies in the frame before its own tick.
    auto* ra = Add<OrderedRecorder<-1>>(a, log, "A");
    auto* rb = Add(b, log, "B");
    Ref<Recorder> refB(rb);
    Ref<Node> refNode(b);
    test::Step(world);
    log.Clear();
    ra->onUpdate = [&](Recorder&) {
        Destroy(b);
        EXPECT_FALSE(refB) << "a Ref reads empty from the call on";
        EXPECT_FALSE(refNode);
        EXPECT_EQ(FindObjectOfType<Recorder>(), ra) << "a destroyed object is not found";
        // b's memory is kept until the frame's end, so the pointer can still be passed here.
        Destroy(b);  // again: nothing happens
    };
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("A.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate"));
    EXPECT_EQ(world.FindNode("b", true), nullptr);
}

TEST_F(LifecycleTest, OnDisableOnlyForWhatWasEnabledAndOnDestroyOnlyForWhatAwoke) {
    Node* sleeping = world.Construct("sleeping", [&](Node& n) { Add(&n, log, "S"); }, nullptr, false);
    Node* awake = world.CreateNode("awake");
    auto* disabled = Add(awake, log, "D");
    // Logs D.OnDisable, which the clear below removes; a second one during destruction would then
    // stand out.
    disabled->SetEnabled(false);
    log.Clear();
    Destroy(sleeping);
    Destroy(awake);
    // S never woke: nothing. D was disabled already: no second OnDisable, but it had awoken.
    EXPECT_THAT(log.Lines(), ElementsAre("D.OnDestroy"));
}

TEST_F(LifecycleTest, AComponentOfANeverActiveNodeAwakesAtItsFirstActivationAndAPendingStartWaitsForIt) {
    Node* n = world.Construct("n", [&](Node& node) { Add(&node, log, "A"); }, nullptr, false);
    test::Step(world);
    EXPECT_TRUE(log.Lines().empty());
    n->SetActive(true);
    // A Start is still due, but the frame passes over the component while its node is inactive and
    // keeps the Start for later.
    n->SetActive(false);  // deactivated before its Start could run
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
    log.Clear();
    n->SetActive(true);
    test::Step(world);
    // Awake is not repeated, as it ran at the first activation; the postponed Start runs now.
    EXPECT_THAT(log.Lines(), ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, ADisabledComponentAwakesButStartsOnlyOnceEnabled) {
    // Disabled inside the builder, before waking, so Awake comes without an OnEnable. The node is
    // active, and that is enough for Awake.
    Node* n = world.Construct("n", [&](Node& node) { Add(&node, log, "A")->SetEnabled(false); });
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("A.Awake"));
    log.Clear();
    n->GetComponent<Recorder>()->SetEnabled(true);
    test::Step(world);
    EXPECT_THAT(log.Lines(), ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, SetParentRunsEnableAndDisableWhenActivityChangesAndCanKeepTheWorldPose) {
    Node* inactive = world.CreateNode("inactive");
    inactive->SetPosition({10, 0, 0});
    inactive->SetActive(false);
    Node* n = world.CreateNode("n");
    n->SetPosition({1, 2, 3});
    Add(n, log, "A");
    log.Clear();
    // With the world pose kept, x stays 1, and under a parent at 10 the local x becomes 1 - 10 =
    // -9.
    n->SetParent(inactive, true);
    EXPECT_THAT(log.Lines(), ElementsAre("A.OnDisable"));
    EXPECT_FLOAT_EQ(n->Position().x, 1);
    EXPECT_FLOAT_EQ(n->LocalPosition().x, -9);
    // Back at the top level the local -9 is kept and is now the world position too. n's own active
    // flag was never cleared, so leaving the inactive parent enables A again.
    n->SetParent(nullptr, false);
    EXPECT_THAT(log.Lines(), ElementsAre("A.OnDisable", "A.OnEnable"));
    EXPECT_FLOAT_EQ(n->Position().x, -9) << "without worldPositionStays the local pose is kept";
}

TEST_F(LifecycleTest, StructuralChangesInsideCallbacksAreSafe) {
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    auto* ra = Add(a, log, "A");
    auto* rb = Add(b, log, "B");
    Ref<Node> refB(b);
    ra->onDisable = [&](Recorder&) {
        // Destroys b from inside A's OnDisable, so B's OnDisable and OnDestroy run nested in it
        // and follow A.OnDisable in the log.
        Destroy(refB.Get());
        if (!world.IsQuitting()) world.CreateNode("made-in-disable");
        ra->onDisable = nullptr;
    };
    rb->onDestroy = [&](Recorder& self) {
        self.GetNode()->SetActive(true);  // on a dying node: ignored
        Add(a, log, "C");                 // on an inactive node: waits
    };
    ra->onEnable = nullptr;
    a->SetActive(false);
    // C exists but does not appear, because its node was already going inactive when it was added.
    EXPECT_THAT(log.Lines(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.OnDisable", "B.OnDisable",
                                         "B.OnDestroy"));
    test::Step(world, 2);
    EXPECT_NE(world.FindNode("made-in-disable"), nullptr);
    log.Clear();
    a->SetActive(true);
    EXPECT_THAT(log.Lines(), ElementsAre("A.OnEnable", "C.Awake", "C.OnEnable"));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndSeeTheFixedDeltaTime) {
    world.GetTime().fixedDeltaTime = 0.02f;
    Node* n = world.CreateNode("n");
    struct Fixed : Component {
        int count = 0;
        float dt = 0;
        void FixedUpdate() override {
            ++count;
            // Inside a fixed step DeltaTime gives the fixed step's length, not the frame's 1/60 s.
            dt = Time::DeltaTime();
        }
    };
    auto* f = n->AddComponent<Fixed>();
    // 60 frames of 1/60 s make 1 s, and 1 / 0.02 is 50 steps.
    test::Step(world, 60);
    EXPECT_EQ(f->count, 50);
    EXPECT_FLOAT_EQ(f->dt, 0.02f);
    Time::SetTimeScale(0);
    test::Step(world, 60);
    EXPECT_EQ(f->count, 50) << "time scale 0 stops fixed steps";
    Time::SetTimeScale(1);
    test::Step(world, 1, 5.0f);  // a long frame counts as 0.1 s
    EXPECT_EQ(f->count, 55);
    // 1 s from the first run, nothing at time scale 0, and 0.1 s from the capped frame, which also
    // held the five steps from 50 to 55.
    EXPECT_NEAR(world.GetTime().time, 1.1, 1e-6);
}

TEST_F(LifecycleTest, QuitDeliversFocusLossAndPauseThenQuitThenTearsDown) {
    Node* n = world.CreateNode("n");
    Add(n, log, "A");
    test::Step(world);
    log.Clear();
    world.Quit();
    // The world is already shut down, so the repeat adds no lines. Outside a frame Quit does its
    // work before it returns, as the log shows without a step.
    world.Quit();
    EXPECT_THAT(log.Lines(), ElementsAre("A.Focus(false)", "A.Pause(true)", "A.Quit", "A.OnDisable", "A.OnDestroy"));
}

TEST_F(LifecycleTest, DelayedDestroyHappensOnScaledTimeAndToleratesATargetAlreadyGone) {
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b");
    Ref<Node> ra(a);
    world.Destroy(a, 0.5f);
    world.Destroy(b, 0.5f);
    // Goes at once, while its delayed destruction is still pending; that one comes due in the
    // steps below and has to find nothing to do.
    Destroy(b);
    test::Step(world, 20);
    // 20 frames are about 0.33 s, short of the 0.5 s delay; 15 more make about 0.58 s.
    EXPECT_TRUE(ra);
    test::Step(world, 15);
    EXPECT_FALSE(ra);
}

TEST_F(LifecycleTest, FindAndGetComponentSeeActiveObjectsUnlessAskedForInactiveOnes) {
    Node* root = world.CreateNode("root");
    Node* child = world.CreateNode("child", root);
    auto* r = child->AddComponent<Recorder>();
    child->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(true), r);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
    EXPECT_EQ(child->GetComponentInParent<Recorder>(true), r);
    // Unlike the component searches above, Find returns the inactive child without being asked for
    // inactive ones.
    EXPECT_EQ(root->Find("child"), child);
    EXPECT_EQ(child->SceneName(), "Main");
}

// The searches keep their lists between calls: what was added, destroyed or freed since, and
// another world, must still be seen at once, in creation order, subclasses included.
TEST_F(LifecycleTest, FindSeesWhatWasAddedOrDestroyedSinceTheLastSearchAndOnlyItsOwnWorld) {
    auto* first = world.CreateNode("a")->AddComponent<Recorder>();
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(), std::vector<Recorder*>{first});
    // A subclass, so a search for Recorder has to return it even though an earlier search has
    // already built its list.
    auto* second = world.CreateNode("b")->AddComponent<OrderedRecorder<5>>();
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{first, second}));
    EXPECT_EQ(world.FindObjectOfType<OrderedRecorder<5>>(), second);
    Destroy(first);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), second) << "destroyed, not yet freed";
    test::Step(world);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(), std::vector<Recorder*>{second}) << "freed";
    {
        // The searches here have to answer for their own world: an empty one finds nothing, even
        // while the outer world holds a Recorder.
        World other;
        EXPECT_EQ(other.FindObjectOfType<Recorder>(), nullptr);
        auto* there = other.CreateNode("c")->AddComponent<Recorder>();
        EXPECT_EQ(other.FindObjectOfType<Recorder>(), there);
    }
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), second);
    second->node().SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(true), second);
}

TEST_F(LifecycleTest, ATemplateBuildsOnlyWhenInstantiatedAndAnInactiveOneStaysAsleep) {
    Template t("Pickup", [&](Node& root) { Add(&root, log, "P"); });
    // The root is built inactive, so P is added without waking until SetActive(true) below.
    t.defaultActive = false;
    t.layer = 14;
    EXPECT_TRUE(log.Lines().empty());
    Node* n = world.Instantiate(t, Vector3(1, 2, 3), Math::kIdentity);
    EXPECT_EQ(n->Name(), "Pickup");
    EXPECT_EQ(n->Layer(), 14);
    EXPECT_FLOAT_EQ(n->Position().z, 3);
    EXPECT_TRUE(log.Lines().empty());
    n->SetActive(true);
    EXPECT_THAT(log.Lines(), ElementsAre("P.Awake", "P.OnEnable"));
}

TEST_F(LifecycleTest, LoadingASceneAloneUnloadsTheOthersButKeepsWhatSurvivesLoads) {
    Scene::Register("test-one", [](Scene& s) {
        Node* n = s.GetWorld().CreateNode("one");
        // Takes the node out of the scene's fate, so loading test-two alone later leaves it in
        // place.
        s.GetWorld().DontDestroyOnLoad(s.GetWorld().CreateNode("keeper"));
        (void)n;
    });
    Scene::Register("test-two", [](Scene& s) { s.GetWorld().CreateNode("two"); });
    world.LoadScene("test-one");
    ASSERT_NE(world.FindNode("one"), nullptr);
    EXPECT_EQ(world.FindNode("one")->SceneName(), "test-one");
    world.LoadScene("test-two", LoadMode::Additive);
    EXPECT_NE(world.FindNode("one"), nullptr);
    // The default mode loads a scene alone: test-one goes with its node, where the additive load
    // above left it.
    world.LoadScene("test-two");
    EXPECT_EQ(world.FindNode("one"), nullptr);
    EXPECT_NE(world.FindNode("keeper"), nullptr);
    EXPECT_EQ(world.LoadScene("no-such-scene"), nullptr);
}

TEST_F(LifecycleTest, SiblingOrderAndChildLookup) {
    Node* p = world.CreateNode("p");
    Node* a = world.CreateNode("a", p);
    Node* b = world.CreateNode("b", p);
    Node* c = world.CreateNode("c", p);
    // The order goes from a, b, c to b, c, a, which puts c at index 1.
    a->SetAsLastSibling();
    EXPECT_EQ(p->Child(0), b);
    EXPECT_EQ(p->Child(2), a);
    EXPECT_EQ(c->SiblingIndex(), 1);
    EXPECT_EQ(p->FindChild("c"), c);
    // With three children the last index is 2; one past it gives null instead of failing.
    EXPECT_EQ(p->Child(3), nullptr);
}

}  // namespace
