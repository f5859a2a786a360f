// Pedestrians: the two watch boxes, where a frightened pedestrian turns, the props that fall and
// come back, and the thrown box's launch (and its guard against throws that cannot land).
#include "WorldTestSupport.h"

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/Passer.h"

#include <cmath>

namespace gr::test {
namespace {

class PasserTest : public WorldLifeTest {
protected:
    // A pedestrian at `p` walking along +z (its parent unturned), with the boxes of the game.
    Passer* MakePasser(const Vector3& p) { return MakePasser(world, p); }
    Passer* MakePasser(World& world, const Vector3& p) {
        settings = world.Assets().Create<PasserSettings>("PasserSettings");
        settings->_usualSpeed = 1.5f;
        settings->_increasedSpeed = 5;
        settings->_rotationSpeed = 4;
        settings->_frightTriggerSize = Vector3(4, 3, 4);
        settings->_idleTriggerSize = Vector3(12, 3, 12);
        world.Construct("Passer", [&](Node& n) {
            n.SetPosition(p);
            passer = n.AddComponent<Passer>();
            passer->_passerSettings = Ref<PasserSettings>(settings);
        });
        return passer;
    }
    float Yaw(const Quaternion& q) { return Math::EulerAngles(q).y; }

    World world;
    PasserSettings* settings = nullptr;
    Passer* passer = nullptr;
};

TEST_F(PasserTest, StopsAndLooksInTheWideBoxAndWalksOnWhenTheSawGoes) {
    MakePasser(Vector3(0));
    Step(world);
    EXPECT_FLOAT_EQ(passer->Movement()->CurrentSpeed(), 1.5f);
    Node* saw = MakeSaw(world, Vector3(0, 0, -4.5f));  // in the wide box only
    Step(world);
    EXPECT_TRUE(passer->Trigger()->IsIdle());
    EXPECT_FALSE(passer->Trigger()->IsScared());
    EXPECT_FLOAT_EQ(passer->Movement()->CurrentSpeed(), 0.0f);
    saw->SetPosition(Vector3(0, 0, -40));
    Step(world);
    EXPECT_FALSE(passer->Trigger()->IsIdle());
    EXPECT_FLOAT_EQ(passer->Movement()->CurrentSpeed(), 1.5f);
}

TEST_F(PasserTest, TheSawInTheNarrowBoxChoosesWhereToFlee) {
    struct Case {
        Vector3 saw;  // relative to the pedestrian
        float yaw;
        float speed;  // before running away
    };
    for (const Case& c : {Case{{2, 0, 0}, 0, 5},          // behind (+x): hurry on, no turn
                          Case{{0, 0, 1.5f}, -90, 0},      // level in x, toward +z
                          Case{{-1.2f, 0, 1.2f}, -90, 0},
                          Case{{-1.6f, 0, 0}, -179.99f, 0},  // toward -x
                          Case{{0, 0, -1.5f}, -179.99f, 0}}) {
        World w;
        Passer* p = MakePasser(w, Vector3(10, 0, 10));
        Step(w);
        MakeSaw(w, Vector3(10, 0, 10) + c.saw);
        Step(w);
        ASSERT_TRUE(p->Trigger()->IsScared()) << c.saw.x << ", " << c.saw.z;
        EXPECT_NEAR(Math::Angle(p->Movement()->TargetRotation(), Math::Euler(0, c.yaw, 0)), 0.0f, 0.05f) << c.saw.x << ", " << c.saw.z;
        EXPECT_NEAR(p->Movement()->CurrentSpeed(), c.speed, 1e-5f);
    }
}

TEST_F(PasserTest, AFrightenedPedestrianIgnoresTheBoxesRunsAwayAndIsResetWhenItAppearsAgain) {
    MakePasser(Vector3(0));
    int runs = 0;
    auto* channel = world.Assets().Create<VoidEvent>("RunningAway");
    Recorder<Void> heard;
    channel->RegisterListener(&heard);
    passer->_onRunningAwayEvent = Ref<VoidEvent>(channel);
    passer->OnPasserRunningWay.Add([&] { ++runs; });
    Step(world);
    Node* saw = MakeSaw(world, Vector3(-1.6f, 0, 0));
    Step(world);
    ASSERT_TRUE(passer->Trigger()->IsScared());
    saw->SetPosition(Vector3(0, 0, -4.5f));  // into the wide box only: no change now
    Step(world);
    EXPECT_FALSE(passer->Trigger()->IsIdle());
    EXPECT_FLOAT_EQ(passer->Movement()->CurrentSpeed(), 0.0f);

    passer->StartRunAway();
    passer->StartRunAway();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(heard.values.size(), 1u);
    EXPECT_TRUE(passer->Movement()->IsRunningAway());
    EXPECT_FLOAT_EQ(passer->Movement()->CurrentSpeed(), 5.0f);
    Step(world, 60);
    // It turned round toward -179.99 degrees and ran off that way (from +z to -z).
    EXPECT_LT(passer->node().Forward().z, -0.9f);
    EXPECT_LT(passer->node().Position().z, 0.0f);

    saw->SetPosition(Vector3(0, 0, -100));
    passer->node().SetActive(false);
    passer->node().SetActive(true);
    EXPECT_FALSE(passer->Trigger()->IsScared());
    EXPECT_FALSE(passer->Movement()->IsRunningAway());
    EXPECT_FLOAT_EQ(passer->Movement()->CurrentSpeed(), 1.5f);
    EXPECT_NEAR(Math::Angle(passer->node().LocalRotation(), Math::kIdentity), 0.0f, 1e-3f);
}

TEST_F(PasserTest, PropsFallWhenFrightenedAndComeBackWhenThePedestrianAppears) {
    struct Case {
        bool skate;
        float tippedAt1s;  // z angle after 1 s
    };
    for (const Case& c : {Case{true, 75}, Case{false, 0}}) {
        World world;
        MakePasser(world, Vector3(3, 0, 0));
        Node* prop = world.CreateNode("Prop", passer->GetNode());
        prop->SetLocalPosition(Vector3(0, 0.1f, 0.5f));
        PasserProp* component = c.skate ? static_cast<PasserProp*>(prop->AddComponent<Skate>()) : prop->AddComponent<Trolley>();
        Step(world);
        passer->GetScared();
        EXPECT_TRUE(component->IsFallen());
        EXPECT_EQ(prop->Parent(), nullptr);  // left where it was in the world
        EXPECT_NEAR(prop->Position().x, 3.0f, 1e-4f);
        Step(world, 61);
        EXPECT_NEAR(prop->LocalEulerAngles().z, c.tippedAt1s, 0.5f);
        // It waits 2 s (after the tip, for the skate), then sinks 2 units in 1 s.
        const float startY = prop->Position().y;
        Step(world, c.skate ? 60 : 50);
        EXPECT_NEAR(prop->Position().y, startY, 1e-4f);
        Step(world, c.skate ? 130 : 80);
        EXPECT_NEAR(prop->Position().y, 0.1f - 2.0f, 1e-3f);

        passer->node().SetActive(false);
        passer->node().SetActive(true);
        EXPECT_FALSE(component->IsFallen());
        EXPECT_EQ(prop->Parent(), passer->GetNode());
        EXPECT_NEAR(Math::Distance(prop->LocalPosition(), Vector3(0, 0.1f, 0.5f)), 0.0f, 1e-5f);
        EXPECT_NEAR(Math::Angle(prop->LocalRotation(), Math::kIdentity), 0.0f, 1e-3f);
        Step(world, 200);  // nothing left running moves it again
        EXPECT_NEAR(prop->LocalPosition().y, 0.1f, 1e-5f);
    }
}

TEST_F(PasserTest, TheThrownBoxLandsWhereAimedOrDropsWhereItIs) {
    const float g = 9.81f;
    Vector3 v;
    // 45 degrees, 4 units away on level ground: sqrt(2G) along the ground and upward.
    ASSERT_TRUE(JumperHandler::LaunchVelocity(Vector3(0), Vector3(4, 0, 0), 45, g, v));
    EXPECT_NEAR(std::hypot(v.x, v.z), std::sqrt(2 * g), 1e-3f);
    EXPECT_NEAR(v.y, std::sqrt(2 * g), 1e-3f);
    EXPECT_GT(v.x, 0.0f);
    ASSERT_TRUE(JumperHandler::LaunchVelocity(Vector3(0), Vector3(-4, 0, 0), 45, g, v));
    EXPECT_LT(v.x, 0.0f);
    // A point too high for the angle (a negative under the root) and no distance at all (0 / 0).
    EXPECT_FALSE(JumperHandler::LaunchVelocity(Vector3(0), Vector3(1, 5, 0), 30, g, v));
    EXPECT_EQ(v, Vector3(0));
    EXPECT_FALSE(JumperHandler::LaunchVelocity(Vector3(2, 1, 2), Vector3(2, 0, 2), 45, g, v));
    EXPECT_EQ(v, Vector3(0));

    // On a body: an impossible throw leaves it at rest, to fall where it is.
    Node* box = world.CreateNode("Box");
    box->SetPosition(Vector3(0, 1, 0));
    box->AddComponent<BoxCollider>();
    auto* body = box->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    auto* jumper = box->AddComponent<JumperHandler>();
    Step(world);
    jumper->JumpToPosition(Vector3(0, 1, 0));
    EXPECT_FALSE(body->IsKinematic());
    const Vector3 vel = body->Velocity();
    EXPECT_TRUE(std::isfinite(vel.x) && std::isfinite(vel.y) && std::isfinite(vel.z));
    EXPECT_EQ(vel, Vector3(0));
}

}  // namespace
}  // namespace gr::test
