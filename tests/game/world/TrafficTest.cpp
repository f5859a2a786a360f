// Road traffic: the scheduler's gates (the player near the road, a truck driving onto it), one
// unit at a time entering at the right edge of the view and taken away once it has left (or
// after the time limit, with an error), and the road car's braking behind an obstacle.
#include "WorldTestSupport.h"

#include "engine/render/Camera.h"
#include "game/core/LevelManager.h"
#include "game/grass/FrustumCulling.h"
#include "game/player/CharacterControll.h"
#include "game/world/Traffic.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/ui/AudioClipsData.h"
#include "game/ui/LevelSoundsHandler.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

class TrafficTest : public WorldLifeTest {
protected:
    void SetUp() override {
        WorldLifeTest::SetUp();
        Node* cam = world.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        cam->SetPosition(Vector3(0, 10, -20));
        cam->SetRotation(Math::LookRotation(Vector3(0, -0.4f, 1), Math::kUp));
        cam->AddComponent<Camera>();
        frustum = cam->AddComponent<FrustumPlanes>();
        player = world.CreateNode("Character");
        player->AddComponent<CharacterControll>();
    }
    // A scheduler 60 units behind the view with one car that drives toward -x at `speed`.
    Traffic* MakeTraffic(float speed = 10, bool facingBack = false) {
        world.Construct("Traffic", [&](Node& n) {
            n.SetPosition(Vector3(-60, 0, 10));
            n.SetRotation(Math::AngleAxis(facingBack ? 90.0f : -90.0f, Math::kUp));
            traffic = n.AddComponent<Traffic>();
            traffic->_minCooldown = traffic->_maxCooldown = 1;
            traffic->_cameraFrustum = Ref<FrustumPlanes>(frustum);
            Node* unit = world.CreateNode("Car", &n);
            car = unit->AddComponent<TrafficCar>();
            car->_speed = speed;
            car->_maxSpeed = speed;
        });
        return traffic;
    }

    World world;
    FrustumPlanes* frustum = nullptr;
    Node* player = nullptr;
    Traffic* traffic = nullptr;
    TrafficCar* car = nullptr;
};

TEST_F(TrafficTest, ACarComesOnlyWhileThePlayerIsNearTheRoadAndNoTruckDrivesOntoIt) {
    LevelManager* lm = AddOneFieldLevelManager(world);
    MakeTraffic();
    player->SetPosition(Vector3(0, 0, 6));
    Step(world, 600);
    EXPECT_EQ(traffic->Spawned(), 0);
    EXPECT_FALSE(car->node().ActiveSelf());

    // A truck drives onto the road: the scheduler starts over, every frame, until it is done.
    lm->IsTrafficBusy = true;
    player->SetPosition(Vector3(0, 0, 5));
    Step(world, 600);
    EXPECT_EQ(traffic->Spawned(), 0);
    lm->IsTrafficBusy = false;
    Step(world, 70);
    ASSERT_EQ(traffic->Spawned(), 1);
    ASSERT_TRUE(car->node().ActiveSelf());

    // It entered at the right edge of the view, on the scheduler's line.
    const Plane right = frustum->Planes()[1];
    EXPECT_NEAR(car->node().Position().z, 10.0f, 1e-3f);
    EXPECT_GT(car->node().Position().x, 0.0f);
    EXPECT_LT(std::fabs(right.GetDistanceToPoint(car->node().Position())), 12.0f);
    // Taken away once it is 35 units behind the camera's x; one car at a time.
    for (int i = 0; i < 1200 && car->node().ActiveSelf(); ++i) {
        Step(world);
        if (car->node().ActiveSelf()) {
            EXPECT_GT(car->node().Position().x, -35.5f);
        }
    }
    EXPECT_FALSE(car->node().ActiveSelf());
    EXPECT_EQ(traffic->Spawned(), 1);
}

TEST_F(TrafficTest, AUnitFacingTheWrongWayIsTakenAwayAfterTheTimeLimitWithAnError) {
    MakeTraffic(10, true);
    traffic->_leaveTimeLimit = 3;
    LogRecorder log;
    Step(world, 70);
    ASSERT_TRUE(car->node().ActiveSelf());
    Step(world, 200);
    EXPECT_FALSE(car->node().ActiveSelf());
    EXPECT_THAT(log.Of(LogLevel::Error), ::testing::Contains(::testing::HasSubstr("did not leave the view")));
}

TEST_F(TrafficTest, TheEntryIsWhereTheRayMeetsTheRightPlaneOrNowhere) {
    const Plane facing(Vector3(-1, 0, 0), Vector3(20, 0, 0));
    const auto hit = Traffic::EntryPoint(Vector3(-60, 0, 3), facing);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->x, 20.0f, 1e-4f);
    EXPECT_NEAR(hit->z, 3.0f, 1e-4f);
    EXPECT_FALSE(Traffic::EntryPoint(Vector3(-60, 0, 3), Plane(Vector3(0, 0, 1), Vector3(0))).has_value());  // parallel
    EXPECT_FALSE(Traffic::EntryPoint(Vector3(40, 0, 3), facing).has_value());  // behind the origin
}

TEST_F(TrafficTest, ACarBrakesBehindAnObstacleAndSpeedsUpOnceTheWayIsClear) {
    auto* stopped = world.Assets().Create<VoidEvent>("Stopped");
    Recorder<Void> stops;
    stopped->RegisterListener(&stops);
    Node* n = world.CreateNode("Car");
    n->SetRotation(Math::AngleAxis(-90, Math::kUp));
    // The engine's hum, its volume the car's share of its top speed.
    auto* hum = world.Assets().Create<AudioClipsData>("Hum");
    auto* clip = world.Assets().Create<AudioClip>("hum");
    clip->SetSamples(std::vector<float>(2205, 0.1f), 22050);
    hum->_audioClips.emplace_back(clip);
    auto* engine = n->AddComponent<AudioSource>();
    engine->PlayOnAwake = false;
    auto* looped = n->AddComponent<LoopedSoundVolumeHandler>();
    looped->clipsData = Ref<AudioClipsData>(hum);
    auto* c = n->AddComponent<TrafficCar>();
    c->soundHandler = Ref<LoopedSoundVolumeHandler>(looped);
    c->_speed = 12;
    c->_maxSpeed = 12;
    c->_triggerSize = Vector3(2, 2, 2);
    c->_triggerCenter = Vector3(-3, 1, 0);
    c->onStop = Ref<VoidEvent>(stopped);
    // An obstacle that moves with the car's look-ahead for 2 s.
    Node* block = world.CreateNode("Block");
    block->SetLayer(WorldLayers::kTraffic);
    block->AddComponent<BoxCollider>()->SetTrigger(true);
    for (int i = 0; i < 120; ++i) {
        block->SetPosition(n->Position() + Vector3(-3, 1, 0));
        Step(world);
        if (i == 30) {
            EXPECT_NEAR(engine->Volume(), c->CurrentSpeed() / 12, 1e-5f);
        }
        if (i == 72) {  // 12 at 10 per s² is gone after 1.2 s
            EXPECT_FLOAT_EQ(c->CurrentSpeed(), 0.0f);
        }
    }
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_TRUE(engine->Loop());
    EXPECT_FLOAT_EQ(engine->Volume(), 0.0f);  // standing still: silent
    EXPECT_FLOAT_EQ(c->CurrentSpeed(), 0.0f);
    EXPECT_EQ(stops.values.size(), 1u);
    EXPECT_TRUE(c->IsStoped());
    block->SetPosition(Vector3(500, 0, 0));
    Step(world, 30);
    EXPECT_NEAR(c->CurrentSpeed(), 5.0f, 0.2f);
    EXPECT_NEAR(engine->Volume(), 5.0f / 12, 0.02f);
    EXPECT_FALSE(c->IsStoped());
}

}  // namespace
}  // namespace gr::test
