#include "PhysicsTestUtil.h"

#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

namespace gr {
namespace {
using test::BoxAt;
using test::CallLog;
using test::FixedFrame;
using test::SphereAt;
using test::TriggerRecorder;
using Lines = std::vector<std::string>;

// A trigger volume "zone" and a solid "mover" outside it, each with a recorder.
struct Fixture {
    CallLog log;
    World world;
    Node* zone;
    Node* mover;
    Fixture() {
        zone = BoxAt(world, "zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        mover = SphereAt(world, "mover", {5, 0, 0}, 0.5f);
        zone->AddComponent<TriggerRecorder>(&log);
        mover->AddComponent<TriggerRecorder>(&log);
        FixedFrame(world);
    }
};

TEST(PhysicsTrigger, EnterStayExitWithoutBodiesInPairOrder) {
    Fixture f;
    EXPECT_TRUE(f.log.Lines().empty());
    f.mover->SetPosition({1.2f, 0, 0});  // sphere reaches 0.7 < 1: inside
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover", "mover.Enter:zone"}));
    f.log.Clear();
    FixedFrame(f.world, 2);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Stay:mover", "mover.Stay:zone", "zone.Stay:mover", "mover.Stay:zone"}));
    f.log.Clear();
    f.mover->SetPosition({1.6f, 1.6f, 0});  // bounds still overlap, the sphere is clear of the corner
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Exit:mover", "mover.Exit:zone"}));
    f.log.Clear();
    FixedFrame(f.world);
    EXPECT_TRUE(f.log.Lines().empty());
}

TEST(PhysicsTrigger, CallbacksOnlyAfterFixedSteps) {
    Fixture f;
    f.mover->SetPosition({0, 0, 0});
    test::Step(f.world, 1, 0.005f);  // a frame shorter than a fixed step runs no step
    EXPECT_TRUE(f.log.Lines().empty());
    test::Step(f.world, 4, 0.005f);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover", "mover.Enter:zone"}));
}

TEST(PhysicsTrigger, LeavingByDisableDeactivateOrDestroyGivesTheOtherSideAnExit) {
    enum How { Disable, Deactivate, DeactivateParent, Destroy };
    for (How how : {Disable, Deactivate, DeactivateParent, Destroy}) {
        SCOPED_TRACE(how);
        Fixture f;
        Node* holder = f.world.CreateNode("holder");
        f.mover->SetParent(holder);
        f.mover->SetPosition({0, 0, 0});
        FixedFrame(f.world);
        f.log.Clear();
        switch (how) {
            case Disable: f.mover->GetComponent<Collider>()->SetEnabled(false); break;
            case Deactivate: f.mover->SetActive(false); break;
            case DeactivateParent: holder->SetActive(false); break;
            case Destroy: f.world.Destroy(f.mover); break;
        }
        // At once, and only the side that stayed hears it.
        EXPECT_EQ(f.log.Lines(), (Lines{"zone.Exit:mover"}));
        f.log.Clear();
        FixedFrame(f.world, 2);
        EXPECT_TRUE(f.log.Lines().empty());
    }
}

TEST(PhysicsTrigger, DisabledComponentsAndIgnoredLayersHearNothing) {
    Fixture f;
    f.mover->GetComponent<TriggerRecorder>()->SetEnabled(false);
    f.mover->SetPosition({0, 0, 0});
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover"}));
    f.log.Clear();
    Physics::IgnoreLayerCollision(0, 4);
    f.mover->SetLayer(4);
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Exit:mover"}));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 0));
    f.log.Clear();
    Physics::IgnoreLayerCollision(0, 4, false);
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover"}));
}

TEST(PhysicsTrigger, TwoSolidsDoNotTrigger) {
    Fixture f;
    f.zone->GetComponent<Collider>()->SetTrigger(false);
    f.mover->SetPosition({0, 0, 0});
    FixedFrame(f.world);
    EXPECT_TRUE(f.log.Lines().empty());
    f.zone->GetComponent<Collider>()->SetTrigger(true);
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover", "mover.Enter:zone"}));
}

// Disables its own trigger on the first enter (a one-shot detector).
class OneShot : public Component {
public:
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(Collider&) override {
        ++enters;
        GetComponent<Collider>()->SetEnabled(false);
    }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST(PhysicsTrigger, CallbackThatDisablesItsTriggerGetsNothingMoreFromThePair) {
    Fixture f;
    auto* shot = f.zone->AddComponent<OneShot>();
    f.mover->SetPosition({0, 0, 0});
    FixedFrame(f.world, 3);
    EXPECT_EQ(shot->enters, 1);
    EXPECT_EQ(shot->stays, 0);
    EXPECT_EQ(shot->exits, 0);
    // The zone's recorder (before OneShot) heard the enter. The zone left before the mover heard
    // its enter, so the mover hears neither an enter nor an exit: exits follow enters only.
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover"}));
}

TEST(PhysicsTrigger, ChildCollidersReportToTheirBodyAndCarriedSawFires) {
    CallLog log;
    World world;
    // A character carrying a saw on a child node, no body anywhere: moved by its parent.
    Node* character = world.CreateNode("character");
    Node* saw = BoxAt(world, "saw", {0, 0, 0}, {1, 1, 1}, 10, true, character);
    saw->AddComponent<TriggerRecorder>(&log);
    Node* fence = BoxAt(world, "fence", {10, 0, 0}, {1, 1, 1}, 0, true);
    fence->AddComponent<TriggerRecorder>(&log);
    // A kinematic pickup whose trigger sits on a child node: the body's node hears it too.
    Node* pickup = world.CreateNode("pickup");
    pickup->SetPosition({20, 0, 0});
    pickup->AddComponent<Rigidbody>()->SetKinematic(true);
    pickup->AddComponent<TriggerRecorder>(&log);
    Node* pickTrigger = SphereAt(world, "pickTrigger", {20, 0, 0}, 0.5f, 0, true, pickup);
    FixedFrame(world);
    EXPECT_EQ(pickTrigger->GetComponent<Collider>()->AttachedRigidbody(), pickup->GetComponent<Rigidbody>());

    character->SetPosition({10, 0, 0});
    FixedFrame(world);
    EXPECT_EQ(log.Lines(), (Lines{"saw.Enter:fence", "fence.Enter:saw"}));
    log.Clear();
    character->SetPosition({20, 0, 0});
    FixedFrame(world);
    EXPECT_EQ(log.With("pickup"), (Lines{"pickup.Enter:saw"}));
    EXPECT_EQ(log.With("saw.Enter"), (Lines{"saw.Enter:pickTrigger"}));
    EXPECT_EQ(log.With("fence"), (Lines{"fence.Exit:saw"}));
}

// A system made by a trigger callback, while the world is calling its systems.
class LateSystem : public WorldSystem {
public:
    explicit LateSystem(World&) {}
    void FixedStep(float) override { ++steps; }
    int steps = 0;
};

class MakesSystem : public Component {
public:
    void OnTriggerEnter(Collider&) override { GetWorld().System<LateSystem>(); }
};

TEST(PhysicsTrigger, CallbackMayCreateTheFirstInstanceOfASystem) {
    Fixture f;
    f.zone->AddComponent<MakesSystem>();
    f.mover->SetPosition({0, 0, 0});
    FixedFrame(f.world);
    LateSystem* late = f.world.GetSystem<LateSystem>();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(&f.world.System<LateSystem>(), late);  // found, not made twice
    FixedFrame(f.world, 2);
    EXPECT_EQ(late->steps, 2);
}

TEST(PhysicsTrigger, ResizingAColliderOrScalingItsNodeChangesItsPairs) {
    Fixture f;
    f.mover->SetPosition({2, 0, 0});
    FixedFrame(f.world);
    EXPECT_TRUE(f.log.Lines().empty());
    f.mover->GetComponent<SphereCollider>()->SetRadius(1.5f);
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Enter:mover", "mover.Enter:zone"}));
    f.log.Clear();
    f.mover->SetLocalScale(Vector3(0.5f));  // radius 0.75: out again
    FixedFrame(f.world);
    EXPECT_EQ(f.log.Lines(), (Lines{"zone.Exit:mover", "mover.Exit:zone"}));
}

}  // namespace
}  // namespace gr
