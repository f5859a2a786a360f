/*
 * Checks how an animator turns clips, state machines, blend trees and IK goals into node poses.
 * The tests build a small world, step it by a fixed frame time and read the result back as state
 * info, node transforms, callback logs or event counts. Many clips only hold one child at a
 * constant x, so that child's position tells which state is playing and how far a blend has gone.
 * Parameters are set between steps and take effect when the next step evaluates the animator. A
 * few tests touch process-wide settings, the time scale and the log observer, and put them back
 * before they end.
 */
#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IKSolver.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace gr;

namespace {

// Exact in binary, so normalised times add up without drift: 16 frames per second.
constexpr float kDt = 1.0f / 16.0f;

// A clip that holds the "Body" child at local x = `x` for `length` seconds.
AnimationClip* HoldX(World& w, const std::string& name, float x, float length = 1, bool loop = true) {
    // The clip is created in the world's assets and handed out as a plain pointer, so it is used
    // while that world exists. The single curve given drives x.
    auto* c = w.Assets().Create<AnimationClip>(name);
    c->length = length;
    c->loop = loop;
    c->AddCurves("Body", TrackProperty::Position, Curve::Constant(x));
    return c;
}

// The nodes a test reads from: the animator sits on the root, and the body is the child that the
// clips from HoldX move.
struct Rig {
    Node* root;
    Node* body;
    Animator* animator;
};

// The child has to be named "Body", since the clips find it by that path below the animator's
// node. The controller is assigned after the component is added and before any step, which is
// early enough for the first evaluation to start in its default state.
Rig MakeRig(World& w, AnimatorController* controller) {
    Node* root = w.CreateNode("Character");
    Node* body = w.CreateNode("Body", root);
    auto* a = root->AddComponent<Animator>();
    a->controller = controller;
    return {root, body, a};
}

// Writes its tag with ".Enter" or ".Exit" to a log shared by several states, so one list shows the
// order of callbacks across them. The log pointer is null until the setup function given to
// AddBehaviour fills it in.
class Recorder : public StateMachineBehaviour {
public:
    test::CallLog* log = nullptr;
    std::string tag;
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { log->Add(tag + ".Enter"); }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { log->Add(tag + ".Exit"); }
};

// The setup function keeps a reference to the log but its own copy of the tag, so the log must
// still exist whenever the setup or a callback runs, while the tag may be a temporary.
void Record(AnimatorState& s, test::CallLog& log, std::string tag) {
    s.AddBehaviour<Recorder>([&log, tag](Recorder& r) { r.log = &log; r.tag = tag; });
}

}  // namespace

// Idle leaves on a trigger and Jump returns by exit time. Were the trigger still set after the
// first jump, Idle would send the character straight back and the later Idle checks would fail.
TEST(AnimatorTest, TriggerMovesStateOnceAndIsConsumed) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddTrigger("jump");
    c->AddState("Idle", HoldX(w, "idle", 0));
    c->AddState("Jump", HoldX(w, "jump", 1, 0.5f, false)).AddTransition("Idle").ExitTime(1).Duration(0);
    // Index 0 is Idle, the state added first. Transitions name their destination by string, which
    // is how Jump could already point back to Idle.
    c->states[0].AddTransition("Jump").If("jump").Duration(0);
    Rig r = MakeRig(w, c);

    test::Step(w, 2, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_FLOAT_EQ(r.body->LocalPosition().x, 0);

    r.animator->SetTrigger("jump");
    test::Step(w, 1, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Jump"));
    EXPECT_FLOAT_EQ(r.body->LocalPosition().x, 1);

    // The clip is half a second and does not loop: back to Idle after it, and the consumed
    // trigger does not send it to Jump again.
    test::Step(w, 8, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    test::Step(w, 4, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));

    // A reset trigger moves nothing.
    r.animator->SetTrigger("jump");
    // Set and reset happen between two steps, so no evaluation sees the trigger raised.
    r.animator->ResetTrigger("jump");
    test::Step(w, 1, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
}

// With a condition and an exit time together, both must hold, and on a looping clip the mark comes
// round once a cycle. The clip lasts 1 s, so each frame adds 1/16 to the normalised time: 10
// frames give 0.625, one more 0.6875, twelve more 1.4375, and the next lands on 1.5.
TEST(AnimatorTest, ExitTimeOnALoopWaitsForTheNextCycleMark) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddBool("go");
    c->AddState("Walk", HoldX(w, "walk", 0)).AddTransition("Stop").If("go").ExitTime(0.5f).Duration(0);
    c->AddState("Stop", HoldX(w, "stop", 1));
    Rig r = MakeRig(w, c);

    test::Step(w, 10, kDt);  // normalised time 0.625: past this cycle's mark
    r.animator->SetBool("go", true);
    test::Step(w, 1, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Walk"));
    test::Step(w, 12, kDt);  // up to 1.4375
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Walk"));
    test::Step(w, 1, kDt);  // 1.5: the next mark
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Stop"));
}

// Idle holds x at 0 and Walk at 2, so x is twice the blend weight. Four frames after the start,
// 0.25 s of 0.5 s gives weight 0.5 and x = 1; after eight the blend is over and Walk becomes the
// current state.
TEST(AnimatorTest, TransitionBlendsThePosesOverItsDuration) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddFloat("Speed");
    c->AddState("Idle", HoldX(w, "idle", 0)).AddTransition("Walk").Greater("Speed", 0.1f).Duration(0.5f);
    c->AddState("Walk", HoldX(w, "walk", 2));
    Rig r = MakeRig(w, c);
    test::Step(w, 1, kDt);

    r.animator->SetFloat("Speed", 1);
    test::Step(w, 1, kDt);  // starts, weight 0
    EXPECT_TRUE(r.animator->IsInTransition());
    EXPECT_NEAR(r.body->LocalPosition().x, 0, 1e-5);
    EXPECT_TRUE(r.animator->GetNextAnimatorStateInfo().IsName("Walk"));
    test::Step(w, 4, kDt);  // a quarter second of half a second
    EXPECT_NEAR(r.body->LocalPosition().x, 1, 1e-5);
    test::Step(w, 4, kDt);
    EXPECT_FALSE(r.animator->IsInTransition());
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Walk"));
    EXPECT_NEAR(r.body->LocalPosition().x, 2, 1e-5);
}

// The order has to be the same for an instant switch and for a blended one. With a duration of
// 0.25 s the blend takes 4 frames, so the 8 extra steps cover its end, where the old state's exit
// has to have been logged.
TEST(AnimatorTest, BehavioursEnterTheNewStateBeforeLeavingTheOld) {
    for (float duration : {0.0f, 0.25f}) {
        World w;
        test::CallLog log;
        auto* c = w.Assets().Create<AnimatorController>("c");
        c->AddTrigger("t");
        auto& a = c->AddState("A", HoldX(w, "a", 0));
        a.AddTransition("B").If("t").Duration(duration);
        // A's behaviour is attached before B is added, while the reference to A is fresh.
        Record(a, log, "A");
        Record(c->AddState("B", HoldX(w, "b", 1)), log, "B");
        Rig r = MakeRig(w, c);

        EXPECT_TRUE(log.Lines().empty());  // nothing runs outside the animator's slot
        test::Step(w, 1, kDt);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"A.Enter"});
        r.animator->SetTrigger("t");
        test::Step(w, 1, kDt);
        test::Step(w, 8, kDt);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"A.Enter", "B.Enter", "A.Exit"})) << duration;
        EXPECT_NE(r.animator->GetBehaviour<Recorder>(), nullptr);
    }
}

// A bool, unlike a trigger, stays true after it has moved the state, so the condition holds in all
// five frames. Without the skip, Tired would be entered again and again and the log would hold
// more than one line.
TEST(AnimatorTest, AnyStateTransitionSkipsItsOwnDestination) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddBool("tired");
    test::CallLog log;
    c->AddState("Idle", HoldX(w, "idle", 0));
    Record(c->AddState("Tired", HoldX(w, "tired", 1)), log, "Tired");
    c->AddAnyStateTransition("Tired").If("tired").Duration(0);
    Rig r = MakeRig(w, c);
    r.animator->SetBool("tired", true);
    test::Step(w, 5, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Tired"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Tired.Enter"});  // not restarted every frame
}

// The events are added with the later one first, yet they are heard as 1, 2, so time in the clip
// decides the order and not the order of adding. The mark at 0 also has to fire on the very first
// frame, not just when the loop wraps.
TEST(AnimatorTest, EventsFireOncePerLoopInClipOrder) {
    World w;
    auto* clip = HoldX(w, "walk", 0);
    clip->AddEvent(0.5f, "FootStepEvent").intParameter = 2;
    clip->AddEvent(0.0f, "FootStepEvent").intParameter = 1;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddState("Walk", clip);
    Rig r = MakeRig(w, c);
    std::vector<int> heard;
    r.animator->AddEventListener("FootStepEvent", [&](const AnimationEvent& e) { heard.push_back(e.intParameter); });

    test::Step(w, 47, kDt);  // up to 2.9375: marks 0, 0.5, 1, ..., 2.5
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    // 48 frames of 1/16 s make exactly 3.0, so the event at 0 of the fourth cycle is the seventh
    // one heard.
    test::Step(w, 1, kDt);  // 3.0: the next cycle's start
    EXPECT_EQ(heard.size(), 7u);

    // Time scale 0 freezes the animator: no time passes, no event fires.
    Time::SetTimeScale(0);
    test::Step(w, 40, kDt);
    EXPECT_EQ(heard.size(), 7u);
    EXPECT_NEAR(r.animator->GetCurrentAnimatorStateInfo().normalizedTime, 3.0, 1e-6);
    // The time scale is global: left at 0 it would freeze the tests that run after this one. The
    // checks before it are EXPECTs, which do not return early, so this line is reached even when
    // one fails.
    Time::SetTimeScale(1);
}

// No controller is involved here: the animator plays its default clip. The event lies exactly on
// the clip's end, 0.5 s, and 20 frames run 1.25 s, so it must neither be missed at the edge nor
// repeat while the clip rests there. Play starts the clip over and the event fires a second time.
TEST(AnimatorTest, EventOfAClipThatDoesNotLoopFiresOnceAtItsEnd) {
    World w;
    auto* clip = HoldX(w, "door", 0, 0.5f, false);
    clip->AddEvent(0.5f, "Opened");
    auto* root = w.CreateNode("Door");
    w.CreateNode("Body", root);
    auto* a = root->AddComponent<Animator>();
    a->defaultClip = clip;
    int opened = 0;
    a->AddEventListener("Opened", [&](const AnimationEvent&) { ++opened; });
    test::Step(w, 20, kDt);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(a->IsPlaying());
    a->Play();
    test::Step(w, 20, kDt);
    EXPECT_EQ(opened, 2);
}

// A listener that adds listeners while it runs (enough to move the list) finishes with its own
// state intact, and the ones it added hear the same event after it.
TEST(AnimatorTest, AListenerThatAddsListenersWhileItRunsFinishesWithItsOwnState) {
    World w;
    auto* clip = HoldX(w, "door", 0, 0.5f, false);
    clip->AddEvent(0.5f, "Opened");
    auto* root = w.CreateNode("Door");
    w.CreateNode("Body", root);
    auto* a = root->AddComponent<Animator>();
    a->defaultClip = clip;
    struct Seen {
        Animator* animator = nullptr;
        int added = 0;
        std::string after;
        std::string note = std::string(40, 'n');  // read by the listener after it added the others
    } seen;
    // The listener reaches the animator and its results through this one struct, which lives on
    // the test's stack and outlasts both rounds of steps.
    seen.animator = a;
    // One pointer: a closure this small is kept inside the handler, not on the heap, so running
    // it where the list holds it would read freed memory once the list moves (the sanitizer
    // build reports that).
    a->AddEventListener("Opened", [s = &seen](const AnimationEvent&) {
        // The inner listeners copy the pointer, so they do not depend on the outer closure.
        // Reading it again on each turn and once more after the loop is what shows that the
        // running closure survived the list's growth.
        for (int i = 0; i < 64; ++i) s->animator->AddEventListener("Opened", [s](const AnimationEvent&) { ++s->added; });
        s->after = s->note;
    });
    test::Step(w, 20, kDt);
    EXPECT_EQ(seen.after, seen.note);
    EXPECT_EQ(seen.added, 64);
    a->Play();
    test::Step(w, 20, kDt);
    // On the second play the first listener adds another 64. The 64 from the first play and the 64
    // new ones all hear this event, so 128 calls come on top of the earlier 64.
    EXPECT_EQ(seen.added, 64 + 128);
}

// The two speeds multiply: 8 frames are 0.5 s, times 2 from the parameter and 0.5 from the
// animator, which is 0.5 s of a 1 s clip. The state info reports 2, the state's own speed without
// the animator's factor.
TEST(AnimatorTest, SpeedParameterAndAnimatorSpeedScaleStateTime) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddFloat("attackSpeed", 1);
    auto& s = c->AddState("Attack", HoldX(w, "attack", 0));
    s.speedParameter = "attackSpeed";
    Rig r = MakeRig(w, c);
    r.animator->SetFloat("attackSpeed", 2);
    r.animator->speed = 0.5f;
    test::Step(w, 8, kDt);
    EXPECT_NEAR(r.animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(r.animator->GetCurrentAnimatorStateInfo().speed, 2);
}

// Weights depend on the children's positions alone, so the clips may be null. In one dimension the
// value is shared between its two neighbours: 2 lies halfway between 1 and 3 and gives 0.5 each.
// Below the first or above the last threshold the end child takes the full weight.
TEST(AnimatorTest, BlendTreeWeights) {
    BlendTree t1;
    t1.Add(nullptr, 0).Add(nullptr, 1).Add(nullptr, 3);
    struct Case { float x; std::vector<float> w; };
    for (const Case& k : std::vector<Case>{{-1, {1, 0, 0}}, {0, {1, 0, 0}}, {0.25f, {0.75f, 0.25f, 0}}, {2, {0, 0.5f, 0.5f}}, {9, {0, 0, 1}}}) {
        std::vector<float> w;
        t1.Weights(k.x, 0, w);
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], k.w[i], 1e-6) << "x=" << k.x << " child " << i;
    }

    // By speed (y) and turn (x): each child owns its own position; between them the weights
    // are shared and sum to 1.
    BlendTree t2;
    t2.type = BlendTree::Type::FreeformCartesian2D;
    t2.Add(nullptr, Vector2(0, 0)).Add(nullptr, Vector2(0, 1)).Add(nullptr, Vector2(-1, 1)).Add(nullptr, Vector2(1, 1));
    std::vector<float> w;
    t2.Weights(1, 1, w);
    EXPECT_NEAR(w[3], 1, 1e-6);
    t2.Weights(0, 0, w);
    EXPECT_NEAR(w[0], 1, 1e-6);
    // This point is equally far from (0, 0), (0, 1) and (1, 1), and further from (-1, 1), so the
    // right turn has to outweigh the left one.
    t2.Weights(0.5f, 0.5f, w);
    float sum = 0;
    for (float v : w) { EXPECT_GE(v, 0); sum += v; }
    EXPECT_NEAR(sum, 1, 1e-5);
    EXPECT_GT(w[3], w[2]);  // turning right leans on the right-turn clip
}

// At 0.25 between thresholds 0 and 1 the weights are 0.75 and 0.25, so x = 0.75 * 0 + 0.25 * 4 =
// 1.
TEST(AnimatorTest, BlendTreeStateMixesClipsBySpeed) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddFloat("Speed");
    BlendTree tree;
    tree.parameter = "Speed";
    tree.Add(HoldX(w, "idle", 0), 0).Add(HoldX(w, "walk", 4, 2), 1);
    c->AddBlendTreeState("Move", tree);
    Rig r = MakeRig(w, c);
    r.animator->SetFloat("Speed", 0.25f);
    test::Step(w, 1, kDt);
    EXPECT_NEAR(r.body->LocalPosition().x, 1, 1e-5);
    // Length is the weighted mean: 0.75 * 1 + 0.25 * 2 = 1.25 s.
    EXPECT_NEAR(r.animator->GetCurrentAnimatorStateInfo().length, 1.25, 1e-5);
}

// Switching the node off and on drops both the parameters and the state. The bool reads false
// straight after reactivation, before any step, and Idle then begins at time 0, so one frame later
// its normalised time is a single frame and not a continued count.
TEST(AnimatorTest, ReactivationResetsToTheDefaultStateAndParameters) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddBool("Moving");
    c->AddState("Idle", HoldX(w, "idle", 0)).AddTransition("Run").If("Moving").Duration(0);
    c->AddState("Run", HoldX(w, "run", 1)).AddTransition("Idle").IfNot("Moving").Duration(0);
    Rig r = MakeRig(w, c);
    r.animator->SetBool("Moving", true);
    test::Step(w, 3, kDt);
    ASSERT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Run"));

    r.root->SetActive(false);
    test::Step(w, 1, kDt);
    r.root->SetActive(true);
    EXPECT_FALSE(r.animator->GetBool("Moving"));
    test::Step(w, 1, kDt);
    auto info = r.animator->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_NEAR(info.normalizedTime, kDt, 1e-6);
}

// Eight frames bring the clip to t = 0.5, from which the expected values follow: red 0.5, a z turn
// of 10 * 0.5 = 5 degrees, and the wheel raised from its rest height 0.5 to 1.
TEST(AnimatorTest, ProceduralAndColourTracksAndRestPose) {
    World w;
    auto* root = w.CreateNode("Truck");
    auto* body = w.CreateNode("Body", root);
    body->SetLocalPosition({0, 1, 0});
    auto* values = body->AddComponent<AnimatedValues>();
    values->Set("_Color", {1, 1, 1, 1});
    auto* clip = w.Assets().Create<AnimationClip>("wobble");
    clip->length = 1;
    clip->AddProcedural("Body", TrackProperty::Rotation, [](float t) { return Vector4(0, 0, 10 * t, 0); });
    clip->AddNamed("Body", TrackProperty::Color, "_Color", [](float t) { return Vector4(t, 0, 0, 1); });
    // Relative tracks: offsets from the rest pose of a node that already stands and turns.
    auto* wheel = w.CreateNode("Wheel", root);
    wheel->SetLocalPosition({2, 0.5f, 0});
    wheel->SetLocalEulerAngles({0, 90, 0});
    clip->AddProcedural("Wheel", TrackProperty::Position, [](float t) { return Vector4(0, t, 0, 0); }).relative = true;
    clip->AddProcedural("Wheel", TrackProperty::Rotation, [](float t) { return Vector4(90 * t, 0, 0, 0); }).relative = true;
    auto* a = root->AddComponent<Animator>();
    a->defaultClip = clip;
    test::Step(w, 8, kDt);
    EXPECT_NEAR(values->Get("_Color").x, 0.5f, 1e-5);
    EXPECT_NEAR(body->LocalEulerAngles().z, 5, 1e-3);
    EXPECT_EQ(body->LocalPosition(), Vector3(0, 1, 0));  // not driven: left alone
    EXPECT_NEAR(Math::Distance(wheel->LocalPosition(), {2, 1, 0}), 0, 1e-5);
    // A relative rotation is applied after the rest rotation, in the wheel's own turned axes: the
    // 45 degree offset stands on the right of the product. Swapping the factors would give a
    // different orientation.
    const Quaternion want = Math::Euler(0, 90, 0) * Math::Euler(45, 0, 0);
    EXPECT_NEAR(Math::Angle(wheel->LocalRotation(), want), 0, 1e-2);
}

// Four frames are 0.25 s, where the line from 1 to 0 stands at 0.75. The renderer must receive a
// material of its own before it is tinted, otherwise the shared one would change as well.
TEST(AnimatorTest, ColourTrackTintsTheRenderersOwnMaterial) {
    World w;
    auto shared = std::make_shared<Material>();
    shared->SetMainColor({1, 1, 1, 1});
    auto* root = w.CreateNode("Door");
    auto* panel = w.CreateNode("Panel", root);
    auto* renderer = panel->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    auto* clip = w.Assets().Create<AnimationClip>("flash");
    clip->AddCurves("Panel", TrackProperty::Color, LinearCurve({{0, 1}, {1, 0}}));  // red only
    // AddCurves takes no material property name, so it is set on the track just added.
    clip->tracks.back().propertyName = "_Color";
    clip->loop = false;
    auto* a = root->AddComponent<Animator>();
    a->defaultClip = clip;
    test::Step(w, 4, kDt);
    EXPECT_NEAR(renderer->GetSharedMaterial()->GetMainColor().r, 0.75f, 1e-5);
    EXPECT_EQ(renderer->GetSharedMaterial()->GetMainColor().g, 1);  // no curve: the rest value
    EXPECT_EQ(shared->GetMainColor(), Color(1, 1, 1, 1));          // others using it keep theirs
}

// --- inverse kinematics --------------------------------------------------------------------

namespace {
struct Arm {
    Node* shoulder;
    Node* elbow;
    Node* hand;
};
// An arm along +x from `at`: two bones of length 1, slightly bent at the elbow.
Arm MakeArm(World& w, Node* parent, Vector3 at) {
    // The nodes are nested, so turning the upper arm carries the elbow and hand along, and the
    // solver can place the hand by rotations alone. The arm's full reach is 1 + 1 = 2.
    Node* s = w.CreateNode("UpperArm", parent);
    s->SetLocalPosition(at);
    Node* e = w.CreateNode("LowerArm", s);
    e->SetLocalPosition({1, 0, 0});
    e->SetLocalEulerAngles({0, -10, 0});
    Node* h = w.CreateNode("Hand", e);
    h->SetLocalPosition({1, 0, 0});
    return {s, e, h};
}
}  // namespace

// The goals include one behind the arm, one at 1.999, just short of the full reach of 2, and one
// at distance 5. For the last the arm cannot arrive, so it must point at the goal with the hand 2
// away from the shoulder.
TEST(IKSolverTest, TwoBoneReachesReachableGoalsAndStretchesTowardOthers) {
    World w;
    struct Case { Vector3 target; bool reachable; };
    for (const Case& k : std::vector<Case>{{{1.5f, 0, 0.5f}, true},
                                           {{0.3f, 1.2f, 0.2f}, true},
                                           {{-1, 0.5f, 0.5f}, true},
                                           {{1.999f, 0, 0}, true},
                                           {{0, 0, 5}, false}}) {
        Arm arm = MakeArm(w, nullptr, {0, 0, 0});
        const float upper = Math::Distance(arm.shoulder->Position(), arm.elbow->Position());
        IKSolver::TwoBone(*arm.shoulder, *arm.elbow, *arm.hand, k.target, 1, Math::kForward);
        if (k.reachable) {
            EXPECT_NEAR(Math::Distance(arm.hand->Position(), k.target), 0, 2e-3) << k.target.x << "," << k.target.y;
        } else {
            Vector3 dir = glm::normalize(arm.hand->Position() - arm.shoulder->Position());
            EXPECT_NEAR(glm::dot(dir, Math::SafeNormalize(k.target)), 1, 1e-3);
            EXPECT_NEAR(Math::Distance(arm.hand->Position(), arm.shoulder->Position()), 2, 2e-3);
        }
        // Bones keep their lengths: only rotations change.
        EXPECT_NEAR(Math::Distance(arm.shoulder->Position(), arm.elbow->Position()), upper, 1e-5);
        EXPECT_NEAR(Math::Distance(arm.elbow->Position(), arm.hand->Position()), 1, 1e-5);
        // Each case starts from a newly built arm, so no pose carries over from the goal before.
        w.Destroy(arm.shoulder);
    }
}

namespace {
// Sets its goals from inside the IK callback and counts the calls. It looks up the Animator on its
// own node, so it has to be added to the same node as the animator.
class Reacher : public Component, public AnimatorIKReceiver {
public:
    Vector3 hand{0}, look{0}, bodyOffset{0};
    int calls = 0;
    void OnAnimatorIK(int layer) override {
        EXPECT_EQ(layer, 0);
        ++calls;
        auto* a = GetComponent<Animator>();
        a->SetIKPosition(AvatarIKGoal::RightHand, hand);
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->SetLookAtPosition(look);
        a->SetLookAtWeight(1, 0, 1, 0);
        // The offset is added to the body position the animator reports. If the pose were not put
        // back between frames, it would pile up: after two frames the hips would stand at 1.4
        // instead of 0.7.
        a->SetBodyPosition(a->BodyPosition() + bodyOffset);
    }
};
}  // namespace

TEST(AnimatorTest, IKPassMovesBodyHandAndHeadForOneFrame) {
    World w;
    Node* root = w.CreateNode("Character");
    Node* hips = w.CreateNode("Hips", root);
    Node* head = w.CreateNode("Head", hips);
    head->SetLocalPosition({0, 1, 0});
    MakeArm(w, hips, {0, 0.5f, 0});
    auto* a = root->AddComponent<Animator>();
    // The rig names bones by path from the animator's node, so these strings must match the node
    // names used above and in MakeArm.
    a->rig.hips = "Hips";
    a->rig.head = "Hips/Head";
    a->rig.rightUpperArm = "Hips/UpperArm";
    a->rig.rightLowerArm = "Hips/UpperArm/LowerArm";
    a->rig.rightHand = "Hips/UpperArm/LowerArm/Hand";
    auto* r = root->AddComponent<Reacher>();
    r->bodyOffset = {0, 0.7f, 0.2f};
    r->hand = {1.2f, 1.5f, 0.9f};
    r->look = {3, 1.7f, 3};

    // LateUpdate of this probe sees the pose after the IK pass.
    struct Probe : Component {
        // LateUpdate follows these node pointers unchecked, so they must be set before the first
        // step.
        Node* hips; Node* hand; Node* head; Vector3 hipsAt{0}, handAt{0}, lookDir{0};
        void LateUpdate() override { hipsAt = hips->Position(); handAt = hand->Position(); lookDir = head->Forward(); }
    };
    auto* p = root->AddComponent<Probe>();
    p->hips = hips;
    p->hand = root->Find("Hips/UpperArm/LowerArm/Hand");
    p->head = head;
    test::Step(w, 1, kDt);
    EXPECT_EQ(r->calls, 1);
    EXPECT_NEAR(Math::Distance(p->hipsAt, {0, 0.7f, 0.2f}), 0, 1e-5);
    EXPECT_NEAR(Math::Distance(p->handAt, r->hand), 0, 2e-3);
    EXPECT_NEAR(glm::dot(p->lookDir, glm::normalize(r->look - head->Position())), 1, 1e-4);

    // The offset is for one frame: the next pass starts from the unraised body again.
    test::Step(w, 1, kDt);
    EXPECT_NEAR(Math::Distance(p->hipsAt, {0, 0.7f, 0.2f}), 0, 1e-5);
}

// Destroying the asset takes effect on the animator at once: state info is empty and nothing plays
// before another step runs. Later steps and a reactivation, which would normally return to the
// default state, must cope with having no controller.
TEST(AnimatorTest, ADestroyedControllerLeavesTheAnimatorIdle) {
    World w;
    auto* c = w.Assets().Create<AnimatorController>("c");
    c->AddFloat("Speed");
    c->AddState("Idle", HoldX(w, "idle", 3));
    Rig r = MakeRig(w, c);
    test::Step(w, 2, kDt);
    ASSERT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    w.Assets().Destroy(c);
    EXPECT_EQ(r.animator->GetCurrentAnimatorStateInfo().nameHash, 0);
    EXPECT_FALSE(r.animator->IsPlaying());
    test::Step(w, 2, kDt);
    EXPECT_FALSE(r.animator->HasParameter(Animator::StringToHash("Speed")));
    // Nothing is checked after this; the test passes if reactivating and stepping without a
    // controller simply runs through.
    r.root->SetActive(false);
    r.root->SetActive(true);
    test::Step(w, 1, kDt);
}

namespace {
// Swaps the animator's controller from inside its own state callback.
class Swapper : public StateMachineBehaviour {
public:
    AnimatorController* other = nullptr;
    int updates = 0;
    void OnStateUpdate(Animator& a, const AnimatorStateInfo&, int) override {
        ++updates;
        a.controller = other;
        a.SetFloat("Speed", 1);  // still the old controller's parameters until the next frame
    }
};
}  // namespace

// The first step still finishes with the old controller's pose, x = 1, although the swap happened
// during it. The second step binds the new one and shows x = 5.
TEST(AnimatorTest, ControllerSwappedInsideACallbackBindsAtTheNextEvaluation) {
    World w;
    auto* second = w.Assets().Create<AnimatorController>("second");
    second->AddState("Other", HoldX(w, "other", 5));
    auto* first = w.Assets().Create<AnimatorController>("first");
    first->AddFloat("Speed");
    // The setup function captures the second controller, which is why that one is created first.
    first->AddState("Start", HoldX(w, "start", 1)).AddBehaviour<Swapper>([second](Swapper& s) { s.other = second; });
    Rig r = MakeRig(w, first);
    test::Step(w, 1, kDt);
    EXPECT_FLOAT_EQ(r.body->LocalPosition().x, 1);
    test::Step(w, 1, kDt);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo().IsName("Other"));
    EXPECT_FLOAT_EQ(r.body->LocalPosition().x, 5);
}

// Two animators share the controller, yet two errors are expected and not four: the report is made
// once per controller. The transition to the unknown state does not fire even though its condition
// is true for the first animator.
TEST(AnimatorTest, BrokenNamesInAControllerAreNamedOnceAndNeverFire) {
    World w;
    std::vector<std::string> errors;
    // The observer is global and writes into a local vector, so it must be removed before the test
    // ends.
    Log::SetObserver([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    auto* c = w.Assets().Create<AnimatorController>("pet");
    c->AddBool("go");
    c->AddState("Idle", HoldX(w, "idle", 0)).AddTransition("Nowhere").If("go").Duration(0);
    c->states[0].AddTransition("Run").If("gone").Duration(0);
    c->AddState("Run", HoldX(w, "run", 1));
    Rig a = MakeRig(w, c);
    Rig b = MakeRig(w, c);
    a.animator->SetBool("go", true);
    test::Step(w, 3, kDt);
    // Removed ahead of the checks, because the ASSERT below returns from the test when it fails
    // and would leave the observer pointing at a vector that is gone.
    Log::SetObserver({});
    EXPECT_TRUE(a.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_TRUE(b.animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Animator controller 'pet': transition from 'Idle' goes to unknown state 'Nowhere'");
    EXPECT_EQ(errors[1], "Animator controller 'pet': transition from 'Idle' uses unknown parameter 'gone'");
}
