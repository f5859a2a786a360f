/*
 * Drives rigid bodies through short simulations and checks where they end up, how fast they move
 * and which collision callbacks fire. A scene is built from nodes with colliders, given bodies,
 * then advanced with FixedFrame; forces, velocities and poses set between those calls show their
 * effect in the steps that follow. The expected numbers assume a fixed step of 0.02 s, so 50 steps
 * make one second. Each scene has its own World, which keeps motion and contacts from leaking
 * between cases.
 */
#include "PhysicsTestUtil.h"

#include "engine/physics/ConstantForce.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <vector>

namespace gr {
namespace {
using test::BoxAt;
using test::CallLog;
using test::FixedFrame;
using test::SphereAt;

// The collider goes on before the body, on the same node. The returned pointer belongs to the
// node's component, so it must not be used once the body or its world is destroyed.
Rigidbody* Ball(World& world, const std::string& name, const Vector3& pos, float radius = 0.5f) {
    Node* n = SphereAt(world, name, pos, radius);
    return n->AddComponent<Rigidbody>();
}

TEST(PhysicsBody, UpwardImpulseRisesAndFallsBackOntoTheGround) {
    World world;
    BoxAt(world, "ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* body = Ball(world, "ball", {0, 0.5f, 0});
    FixedFrame(world, 10);
    EXPECT_NEAR(body->node().Position().y, 0.5f, 0.05f);  // resting on the ground
    body->AddForce({0, 5, 0}, ForceMode::Impulse);         // mass 1: 5 m/s up
    FixedFrame(world, 25);  // about the top of the hop: 5²/(2·9.81) = 1.27 up
    float top = body->node().Position().y;
    // The centre starts at 0.5, so the ideal top is about 1.77; 1.6 leaves room for stepping
    // error.
    EXPECT_GT(top, 1.6f);
    EXPECT_GT(body->Velocity().y, -1.0f);
    FixedFrame(world, 100);
    EXPECT_NEAR(body->node().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body->Velocity().y, 0, 0.2f);
}

// Bullet's contact pools are kept small: more bodies touching at once than they hold still land
// and rest on the ground (the contacts past the pools come from the heap).
TEST(PhysicsBody, MoreContactsThanThePoolsHoldStillCollide) {
    World world;
    BoxAt(world, "ground", {0, -0.5f, 0}, {100, 1, 100});
    std::vector<Rigidbody*> balls;
    // A grid of 25 columns by 24 rows, 3 apart: balls of radius 0.5 touch the ground but not each
    // other. They start 0.1 above rest and span -36 to 36, well inside the ground's edges at ±50.
    for (int i = 0; i < 600; ++i) balls.push_back(Ball(world, "ball", {(i % 25) * 3.0f - 36, 0.6f, (i / 25) * 3.0f - 36}));
    FixedFrame(world, 30);
    for (Rigidbody* b : balls) EXPECT_NEAR(b->node().Position().y, 0.5f, 0.05f);
}

TEST(PhysicsBody, ForceModesScaleWithMassAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedVelocity;  // after one fixed step, mass 2, push 1 along x
    } cases[] = {
        {ForceMode::Force, 1.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 1.0f * 0.02f},
        {ForceMode::Impulse, 1.0f / 2},
        {ForceMode::VelocityChange, 1.0f},
    };
    for (const Case& c : cases) {
        World world;
        Rigidbody* body = Ball(world, "ball", {0, 10, 0});
        body->SetMass(2);
        body->SetUseGravity(false);
        body->AddForce({1, 0, 0}, c.mode);
        FixedFrame(world);
        EXPECT_NEAR(body->Velocity().x, c.expectedVelocity, 1e-4f) << static_cast<int>(c.mode);
        EXPECT_NEAR(body->Velocity().y, 0, 1e-6f);
    }
}

TEST(PhysicsBody, TorqueSpinsAndRelativeTorqueUsesTheBodyAxes) {
    World world;
    Rigidbody* body = Ball(world, "ball", {0, 10, 0});
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    // Must come before the relative torque, which is turned into world axes by this rotation: 2
    // about local x becomes -2 about world z.
    body->node().SetRotation(Math::AngleAxis(90, Math::kUp));  // local x is world -z
    body->AddRelativeTorque({2, 0, 0}, ForceMode::VelocityChange);
    FixedFrame(world);
    Vector3 w = body->AngularVelocity();
    EXPECT_NEAR(w.z, -2, 1e-3f);
    EXPECT_NEAR(w.x, 0, 1e-3f);
    Quaternion before = body->node().Rotation();
    FixedFrame(world, 5);
    // 2 rad/s over 5 steps is 0.2 rad, about 11 degrees.
    EXPECT_GT(Math::Angle(before, body->node().Rotation()), 5.0f);
    // A world-axis push of +2 cancels the -2 spin exactly, which works only because angular drag
    // is zero.
    body->AddTorque({0, 0, 2}, ForceMode::VelocityChange);
    FixedFrame(world);
    EXPECT_NEAR(body->AngularVelocity().z, 0, 1e-3f);
}

TEST(PhysicsBody, GravityDragAndKinematicSwitches) {
    World world;
    Rigidbody* floating = Ball(world, "floating", {0, 10, 0});
    floating->SetUseGravity(false);
    Rigidbody* dragged = Ball(world, "dragged", {5, 10, 0});
    dragged->SetUseGravity(false);
    dragged->SetDrag(5);
    dragged->SetVelocity({10, 0, 0});
    Rigidbody* kin = Ball(world, "kinematic", {10, 10, 0});
    kin->SetKinematic(true);
    FixedFrame(world, 25);
    EXPECT_NEAR(floating->node().Position().y, 10, 1e-4f);
    // Drag 5 over a 0.02 s step divides the speed by about 1.1. The bound allows 24 of the 25
    // steps, giving roughly 1.02 m/s.
    EXPECT_LT(dragged->Velocity().x, 10 * std::pow(1 / 1.1f, 24.0f));
    EXPECT_NEAR(kin->node().Position().y, 10, 1e-4f);
    // A kinematic body follows its node; leaving kinematic, it falls from there.
    kin->node().SetPosition({10, 20, 0});
    FixedFrame(world);
    EXPECT_NEAR(kin->node().Position().y, 20, 1e-4f);
    kin->SetKinematic(false);
    FixedFrame(world, 10);
    // Updating velocity before position, ten steps fall 9.81 · 0.0004 · 55 = 0.216. The continuous
    // formula gives only 0.196, so this bound is tight.
    EXPECT_LT(kin->node().Position().y, 19.8f);
}

TEST(PhysicsBody, KinematicMovePositionPushesADynamicBody) {
    World world;
    Node* pusherNode = BoxAt(world, "pusher", {0, 0, 0}, {1, 1, 1});
    Rigidbody* pusher = pusherNode->AddComponent<Rigidbody>();
    pusher->SetKinematic(true);
    Rigidbody* ball = Ball(world, "ball", {1.2f, 0, 0});
    ball->SetUseGravity(false);
    for (int i = 1; i <= 20; ++i) {
        // The target is absolute and set anew before each step, moving the box at 2.5 m/s. Its
        // face starts 0.2 short of the ball.
        pusher->MovePosition({0.05f * i, 0, 0});
        FixedFrame(world);
    }
    EXPECT_NEAR(pusherNode->Position().x, 1.0f, 1e-4f);
    // The box's face ends at x = 1.5, so a ball of radius 0.5 belongs at 2.0 or beyond; 1.9
    // tolerates slight overlap.
    EXPECT_GT(ball->node().Position().x, 1.9f);
}

TEST(PhysicsBody, CentreOfMassAndTeleport) {
    World world;
    Node* n = world.CreateNode("plank");
    n->SetPosition({0, 5, 0});
    auto* box = n->AddComponent<BoxCollider>();
    box->SetCenter({2, 0, 0});
    Rigidbody* body = n->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // Derived from the offset collider until set explicitly below.
    EXPECT_NEAR(body->CenterOfMass().x, 2, 1e-4f);
    EXPECT_NEAR(body->WorldCenterOfMass().x, 2, 1e-4f);
    body->SetCenterOfMass({0, 0, 0});
    EXPECT_EQ(body->CenterOfMass(), Vector3(0));
    // Spinning about its centre of mass (the node origin now): the node stays put.
    body->SetAngularVelocity({0, 3, 0});
    // This turns the body 0.6 rad; about the old centre, 2 units away, the origin would have
    // shifted by about 1.2.
    FixedFrame(world, 10);
    EXPECT_NEAR(Math::Magnitude(n->Position() - Vector3(0, 5, 0)), 0, 1e-3f);
    // Setting the node's pose teleports a dynamic body.
    n->SetPosition({7, 5, 0});
    FixedFrame(world);
    EXPECT_NEAR(n->Position().x, 7, 1e-3f);
    // The collider went along, still 2 units from the spin axis.
    EXPECT_NEAR(Math::Distance(box->bounds().center, n->Position()), 2, 1e-3f);
}

TEST(PhysicsBody, ConstantForceAndSleeping) {
    World world;
    BoxAt(world, "ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* body = Ball(world, "ball", {0, 3, 0});
    body->SetUseGravity(false);
    auto* cf = body->node().AddComponent<ConstantForce>();
    cf->Force = {0, -30, 0};
    FixedFrame(world, 30);
    EXPECT_NEAR(body->node().Position().y, 0.5f, 0.05f);
    FixedFrame(world, 200);
    body->Sleep();
    EXPECT_TRUE(body->IsSleeping());
    // The impulse has to wake the body at once, with no step in between.
    body->AddForce({0, 5, 0}, ForceMode::Impulse);
    EXPECT_FALSE(body->IsSleeping());
}

TEST(PhysicsBody, RemovingTheBodyLeavesItsCollidersStatic) {
    World world;
    Rigidbody* body = Ball(world, "ball", {0, 5, 0});
    Node* child = SphereAt(world, "child", {0, 6, 0}, 0.25f, 0, false, &body->node());
    Collider* own = body->node().GetComponent<Collider>();
    FixedFrame(world);
    EXPECT_EQ(own->AttachedRigidbody(), body);
    EXPECT_EQ(child->GetComponent<Collider>()->AttachedRigidbody(), body);
    EXPECT_EQ(body->Colliders().size(), 2u);
    // Fetched while the body still exists, since the node outlives it.
    Node* node = &body->node();
    world.Destroy(body);
    FixedFrame(world);
    EXPECT_EQ(own->AttachedRigidbody(), nullptr);
    float y = node->Position().y;
    FixedFrame(world, 20);
    EXPECT_EQ(node->Position().y, y);
    // It still blocks what falls on it.
    Rigidbody* dropped = Ball(world, "dropped", {0, 8, 0});
    FixedFrame(world, 100);
    // Resting on the child sphere puts the centre near 6.75; on the parent alone it would be just
    // under 6. The child's collider must therefore still be solid too.
    EXPECT_GT(dropped->node().Position().y, 6.0f);
}

// Records OnCollisionEnter with the other side's name.
class HitLog : public Component {
public:
    explicit HitLog(CallLog* log) : _log(log) {}
    void OnCollisionEnter(const Collision& c) override {
        _log->Add(node().Name() + ".Hit:" + c.collider->node().Name());
        // Overwritten by each hit, so it holds the latest one.
        normal = c.normal;
    }
    Vector3 normal{0};

private:
    CallLog* _log;
};

TEST(PhysicsBody, CollisionEnterOncePerContact) {
    // Declared before the world so that it outlives the components holding a raw pointer to it.
    CallLog log;
    World world;
    Node* ground = BoxAt(world, "ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->AddComponent<HitLog>(&log);
    Rigidbody* ball = Ball(world, "ball", {0, 2, 0});
    auto* hits = ball->node().AddComponent<HitLog>(&log);
    FixedFrame(world, 60);
    // The ball lands after about half a second and then rests; a repeated enter during that
    // contact would add lines here. The order is checked as well.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ground.Hit:ball", "ball.Hit:ground"}));
    EXPECT_NEAR(hits->normal.y, 1, 1e-3f);  // from the ground toward the ball
}

}  // namespace
}  // namespace gr
