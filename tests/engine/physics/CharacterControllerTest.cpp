#include "PhysicsTestUtil.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

namespace gr {
namespace {
using test::BoxAt;
using test::CallLog;
using test::FixedFrame;

// A capsule 2 tall, radius 0.5, standing with its feet at y = 0 on a ground box.
struct Mover {
    World world;
    Node* node;
    CharacterController* cc;
    explicit Mover(const Vector3& at = {0, 0, 0}) {
        BoxAt(world, "ground", {0, -0.5f, 0}, {40, 1, 40});
        node = world.CreateNode("character");
        node->SetPosition(at);
        cc = node->AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});
    }
    // Walks `frames` moves of `step`.
    void Walk(const Vector3& step, int frames) {
        for (int i = 0; i < frames; ++i) cc->Move(step);
    }
};

TEST(PhysicsCharacter, SlidesAlongAWallAndStaysOutOfIt) {
    Mover m;
    BoxAt(m.world, "wall", {0, 1, 3}, {20, 2, 1});  // its face at z = 2.5
    // Walking diagonally into the wall: stops at the wall, keeps going along it.
    m.Walk({0.1f, 0, 0.1f}, 60);
    Vector3 p = m.node->Position();
    EXPECT_LE(p.z, 2.0f + 1e-3f);
    EXPECT_GT(p.z, 1.9f);
    EXPECT_GT(p.x, 5.0f);
    EXPECT_TRUE(m.cc->collisionFlags() & CollisionSides);
    EXPECT_TRUE(m.cc->isGrounded());
    // Nothing of the capsule is inside the wall.
    for (Collider* c : Physics::OverlapCapsule(p + Vector3(0, 0.5f, 0), p + Vector3(0, 1.5f, 0), 0.499f))
        EXPECT_NE(c->node().Name(), "wall");
}

TEST(PhysicsCharacter, StepsOverSmallLedgesNotHighOnes) {
    struct Case {
        float ledge;
        bool climbs;
    } cases[] = {{0.2f, true}, {0.6f, false}};
    for (const Case& c : cases) {
        Mover m;
        m.cc->SetStepOffset(0.3f);
        BoxAt(m.world, "ledge", {0, c.ledge / 2, 5}, {10, c.ledge, 4});
        m.Walk({0, 0, 0.1f}, 50);
        Vector3 p = m.node->Position();
        if (c.climbs) {
            EXPECT_GT(p.z, 4.0f) << c.ledge;
            EXPECT_NEAR(p.y, c.ledge, 0.05f) << c.ledge;
            EXPECT_TRUE(m.cc->isGrounded());
        } else {
            EXPECT_LT(p.z, 2.6f) << c.ledge;
            EXPECT_NEAR(p.y, 0, 0.05f) << c.ledge;
        }
    }
}

TEST(PhysicsCharacter, WalksUpGentleSlopesNotSteepOnes) {
    struct Case {
        float angle;
        bool climbs;
    } cases[] = {{20, true}, {60, false}};
    for (const Case& c : cases) {
        Mover m;
        m.cc->SetSlopeLimit(45);
        m.cc->SetStepOffset(0.1f);
        Node* ramp = BoxAt(m.world, "ramp", {0, 0, 6}, {10, 0.2f, 8});
        ramp->SetRotation(Math::AngleAxis(-c.angle, Math::kRight));  // rises toward +z
        m.Walk({0, -0.05f, 0.1f}, 90);  // the ramp comes out of the ground near z = 5.7
        float y = m.node->Position().y;
        if (c.climbs) EXPECT_GT(y, 1.0f) << c.angle;
        else EXPECT_LT(y, 0.6f) << c.angle;
    }
}

TEST(PhysicsCharacter, IgnoresTriggersAndItsOwnTreeButFiresTriggers) {
    CallLog log;
    Mover m;
    // The saw it carries, solid, right in front of it.
    BoxAt(m.world, "saw", {0, 1, 0.9f}, {1, 1, 0.5f}, 10, false, m.node);
    Node* zone = BoxAt(m.world, "zone", {0, 1, 3}, {4, 2, 1}, 0, true);
    zone->AddComponent<test::TriggerRecorder>(&log);
    FixedFrame(m.world);
    m.Walk({0, 0, 0.1f}, 30);  // through its own saw and into the trigger
    EXPECT_NEAR(m.node->Position().z, 3.0f, 1e-3f);
    FixedFrame(m.world);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"zone.Enter:character"}));
    m.Walk({0, 0, 0.1f}, 20);
    FixedFrame(m.world);
    EXPECT_EQ(log.With("zone.Exit"), (std::vector<std::string>{"zone.Exit:character"}));
}

TEST(PhysicsCharacter, NodePositionMovesItAndDisablingRemovesTheCapsule) {
    Mover m;
    m.node->SetPosition({10, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, m.cc);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    // Turned on its side, the node still carries an upright capsule.
    m.node->SetRotation(Math::AngleAxis(90, Math::kForward));
    Bounds b = m.cc->bounds();
    EXPECT_NEAR(b.Size().y, 2, 1e-3f);
    EXPECT_NEAR(b.Size().x, 1, 1e-3f);
    m.node->SetRotation(Math::kIdentity);
    m.cc->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({10, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(m.cc->Move({1, 0, 0}), CollisionNone);
    EXPECT_EQ(m.node->Position(), Vector3(10, 0, 10));
}

TEST(PhysicsCharacter, DoesNotPushBodiesAndIsPushedOutOfWhatMovesIntoIt) {
    Mover m;
    Node* crateNode = BoxAt(m.world, "crate", {0, 0.5f, 2}, {1, 1, 1});
    Rigidbody* crate = crateNode->AddComponent<Rigidbody>();
    FixedFrame(m.world, 10);
    Vector3 crateAt = crateNode->Position();
    m.Walk({0, 0, 0.1f}, 30);
    FixedFrame(m.world, 5);
    EXPECT_LT(m.node->Position().z, 1.0f + 1e-3f);
    EXPECT_NEAR(Math::Distance(crateNode->Position(), crateAt), 0, 1e-2f);
    EXPECT_NEAR(Math::Magnitude(crate->Velocity()), 0, 1e-2f);
    // Asked to, it pushes the crate along.
    m.cc->SetPushPower(2);
    m.Walk({0, 0, 0.1f}, 5);
    FixedFrame(m.world, 5);
    EXPECT_GT(crateNode->Position().z, crateAt.z + 0.05f);
    m.cc->SetPushPower(0);
    // A wall set down across the capsule's side: the next move ends outside it.
    Vector3 p = m.node->Position();
    BoxAt(m.world, "slab", {p.x - 0.7f, 1, p.z}, {0.6f, 2, 4});  // reaches 0.1 into the capsule
    m.cc->Move({0, 0, 0});
    EXPECT_GE(m.node->Position().x, p.x + 0.1f - 1e-3f);
    EXPECT_LT(m.node->Position().x, p.x + 0.2f);
}

}  // namespace
}  // namespace gr
