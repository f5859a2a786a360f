// The chains of the chained truck, freeing it, and the owned truck's drive with its obstacles.
#include "game/core/CoreTestSupport.h"
#include "support/TestWorld.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassMower.h"
#include "game/player/ChainCutting.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/ChainedTruck.h"
#include "game/vehicles/TruckFollowCharacter.h"
#include "game/vehicles/TruckHandler.h"
#include "game/vehicles/TruckSettings.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

// Exercises chain cutting, the freeing of the chained truck and the owned truck's slowing for
// obstacles, with trigger volumes and timers advanced by fixed frames. The fixtures put the volume
// under test at the origin, and tests move other nodes in and out of it, then run long enough for
// contacts and timers to react. The chained truck and its handler are driven by direct calls
// instead, as if chains had broken or fields had been completed. Event recorders show that a
// result is announced once, even when its cause is reported again.
constexpr float kDt = 1.0f / 60.0f;

class VehiclesTest : public test::CoreTest {};

// A chain with a cutting volume at the origin and a saw (a mower on a character) far away.
struct ChainFixture {
    World world;
    VoidEvent* broke = nullptr;
    test::Recorder<Void> heard;
    ChainCutting* chain = nullptr;
    Node* saw = nullptr;

    ChainFixture() {
        broke = world.Assets().Create<VoidEvent>("broke");
        broke->RegisterListener(&heard);
        Node* c = world.CreateNode("Chain");
        auto* box = c->AddComponent<BoxCollider>();
        // The chain's volume is a unit cube about the origin, so a saw put at the origin is well
        // inside and one at x 20 is clear of it.
        box->SetTrigger(true);
        box->SetSize(Vector3(1));
        chain = c->AddComponent<ChainCutting>();
        chain->_chainBroke = Ref<VoidEvent>(broke);
        Node* character = world.CreateNode("Character");
        character->AddComponent<CharacterControll>();
        character->SetPosition({20, 0, 0});
        // The mower sits under a node with a `CharacterControll`, which is what sets the player's
        // saw apart from a pet's mower.
        saw = world.CreateNode("Cutter", character);
        auto* sphere = saw->AddComponent<SphereCollider>();
        sphere->SetTrigger(true);
        sphere->SetRadius(0.5f);
        saw->AddComponent<GrassMower>();
        // Two frames let the components start with the saw still outside the chain.
        test::Step(world, 2, kDt);
    }
    // Sets the saw's world position and leaves its parent at x 20, so only the cutting volume
    // moves.
    void SawAt(const Vector3& p) { saw->SetPosition(p); }
    // Seconds of frames.
    void Run(float seconds) { test::StepSeconds(world, seconds, kDt); }
};

TEST_F(VehiclesTest, ChainNeedsThreeSecondsOfSawingKeptAcrossLeavingAndBurstsOnce) {
    ChainFixture f;
    f.SawAt({0, 0, 0});
    f.Run(2.0f);
    // Two seconds of sawing use up two of the three seconds of health, so the chain is being cut
    // but still holds.
    EXPECT_TRUE(f.chain->IsCutting());
    EXPECT_FALSE(f.chain->IsBroken());
    f.SawAt({20, 0, 0});
    f.Run(1.0f);
    EXPECT_FALSE(f.chain->IsCutting());
    // The second spent away neither restores nor drains health: 3 - 2 = 1 is left. The tolerance
    // of 0.05 allows about three frames of contact delay.
    EXPECT_NEAR(f.chain->HealthPoints(), 1.0f, 0.05f);  // the lost health stays lost
    f.SawAt({0, 0, 0});
    // 0.8 seconds is just short of the remaining 1, and the next 0.4 brings the sum to 1.2 and
    // past it.
    f.Run(0.8f);
    EXPECT_FALSE(f.chain->IsBroken());
    f.Run(0.4f);
    EXPECT_TRUE(f.chain->IsBroken());
    // The saw is still there: later late ticks and a second burst raise nothing more.
    f.chain->BrokeChain();
    f.Run(0.5f);
    EXPECT_EQ(f.heard.values.size(), 1u);
    EXPECT_FALSE(f.chain->IsCutting());
}

TEST_F(VehiclesTest, OnlyTheSawCutsAndABurstFromOutsideWithHealthLeftRaisesNothing) {
    ChainFixture f;
    // A mower that is not the player's (a pet's) does not cut the chain.
    Node* other = f.world.CreateNode("PetCutter");
    auto* s = other->AddComponent<SphereCollider>();
    s->SetTrigger(true);
    other->AddComponent<GrassMower>();
    // Four seconds is longer than the three a saw would need, so a chain that is still whole was
    // not being cut.
    f.Run(4.0f);
    EXPECT_FALSE(f.chain->IsCutting());
    EXPECT_FALSE(f.chain->IsBroken());
    // Called with full health, this marks the chain broken, but the event belongs to a chain that
    // was sawn through and stays silent.
    f.chain->BrokeChain();
    EXPECT_TRUE(f.chain->IsBroken());
    f.Run(0.1f);
    EXPECT_TRUE(f.heard.values.empty());
}

TEST_F(VehiclesTest, SixthBrokenChainFreesTheTruckOnceAndTheDriveTakesOver) {
    World world;
    LevelManager* m = test::AddLevelManager(world);
    auto* received = world.Assets().Create<VoidEvent>("received");
    test::Recorder<Void> heard;
    received->RegisterListener(&heard);
    Node* rig = world.CreateNode("Rig");
    Node* truck = world.CreateNode("Truck", rig);
    auto* drive = truck->AddComponent<TruckFollowCharacter>();
    auto* chained = truck->AddComponent<ChainedTruck>();
    // The chained truck holds back the drive on the same node and hands over to it once the road
    // is reached.
    chained->_followScript = Ref<TruckFollowCharacter>(drive);
    chained->_truckReceived = Ref<VoidEvent>(received);
    chained->_toRoadSeconds = 0.5f;
    test::Step(world, 2, kDt);
    // While chained, the drive is off and traffic is kept busy; both flip after the arrival.
    EXPECT_FALSE(drive->IsActive);
    EXPECT_TRUE(m->IsTrafficBusy);
    // Five reports are one short of the six needed, so neither freedom nor ownership may show yet.
    for (int i = 0; i < 5; ++i) chained->OnChaineBroken();
    EXPECT_FALSE(chained->IsFreed());
    EXPECT_FALSE(m->IsOwnsTruck);
    chained->OnChaineBroken();
    chained->OnChaineBroken();  // a late report changes nothing
    EXPECT_TRUE(chained->IsFreed());
    EXPECT_TRUE(m->IsOwnsTruck);
    // Freeing raises the event at once, before the truck has moved, and the seventh report does
    // not raise it again.
    EXPECT_EQ(heard.values.size(), 1u);
    // 40 frames are about 0.67 seconds, which covers the 0.5 seconds to the road.
    test::Step(world, 40, kDt);
    EXPECT_TRUE(chained->IsOnRoad());
    EXPECT_TRUE(drive->IsActive);
    EXPECT_FALSE(m->IsTrafficBusy);
    // The position is measured in the rig's space, where the truck started at 0 and rolls 5 ahead
    // along z.
    EXPECT_NEAR(truck->LocalPosition().z, 5.0f, 1e-3f);
}

TEST_F(VehiclesTest, ChainedTruckIsShownFromTheSpawnIndexAndPushedOn) {
    World world;
    LevelManager* m = test::AddLevelManager(world);
    auto* settings = world.Assets().Create<TruckSettings>("settings");
    settings->UnlockLevelIndex = 3;
    Node* chainedNode = world.CreateNode("Chained");
    chainedNode->SetActive(false);
    Node* handlerNode = world.CreateNode("Handler");
    // The handler stays inactive until its fields are set, so it wakes with its settings and
    // chained truck already known.
    handlerNode->SetActive(false);
    auto* h = handlerNode->AddComponent<TruckHandler>();
    h->_settings = Ref<TruckSettings>(settings);
    h->_chainedTruck = Ref<Node>(chainedNode);
    handlerNode->SetActive(true);
    test::Step(world, 1, kDt);
    // With no push yet, the spawn index is the settings' `UnlockLevelIndex`.
    EXPECT_EQ(h->SpawnIndex(), 3);
    h->OnFieldCompleted(2);
    EXPECT_FALSE(chainedNode->ActiveSelf());
    // The comparison includes the index itself: field 2 is too early, and 3 is enough.
    h->OnFieldCompleted(3);
    EXPECT_TRUE(chainedNode->ActiveSelf());
    // Hidden by hand, so that the next completion shows whether the handler would bring it back.
    chainedNode->SetActive(false);
    h->UpdateSpawnIndex();  // Level 1 + 3
    // The pushed index is also stored, under the handler's key.
    EXPECT_EQ(StoredSettings::GetInt(TruckHandler::kSpawnIndexKey, 0), 4);
    // Field 3 was enough before, but the index is now 4, so the truck stays hidden.
    h->OnFieldCompleted(3);
    EXPECT_FALSE(chainedNode->ActiveSelf());
    m->IsOwnsTruck = true;
    // Field 9 is well past the index, so owning a truck is what keeps the chained one away here.
    h->OnFieldCompleted(9);
    EXPECT_FALSE(chainedNode->ActiveSelf());
}

// A truck with its front trigger at the origin and two capsule movers beside it.
struct DriveFixture {
    World world;
    TruckFollowCharacter* truck = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;
    DriveFixture() {
        Node* t = world.CreateNode("Truck");
        t->SetPosition({-10, 0, 0});
        truck = t->AddComponent<TruckFollowCharacter>();
        Node* front = world.CreateNode("Front", t);
        // The truck stands at x -10 and the front is 10 ahead of it, which centres the trigger on
        // the origin, reaching 1 to each side.
        front->SetLocalPosition({10, 0, 0});
        auto* box = front->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(2));
        front->AddComponent<TruckObstacleTrigger>();
        // Both movers start 5 away along z, clear of the trigger, so the count begins at zero.
        a = Mover("A", {0, 0, 5});
        b = Mover("B", {0, 0, -5});
        // Ground-level scenery without a body never counts.
        Node* wall = world.CreateNode("Wall");
        wall->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
        test::Step(world, 2, kDt);
    }
    Node* Mover(const char* name, Vector3 p) {
        Node* n = world.CreateNode(name);
        n->SetPosition(p);
        auto* c = n->AddComponent<CharacterController>();
        c->SetRadius(0.3f);
        c->SetHeight(1.0f);
        return n;
    }
    void Run(float seconds) { test::StepSeconds(world, seconds, kDt); }
};

TEST_F(VehiclesTest, TruckSlowsWhileAnyObstacleIsInsideAndSpeedsUpOnceAllLeft) {
    DriveFixture f;
    EXPECT_EQ(f.truck->ObstacleCount(), 0);  // the wall is scenery
    EXPECT_FLOAT_EQ(f.truck->MaxSpeed(), TruckFollowCharacter::MAX_SPEED);
    f.a->SetPosition({0, 0, 0});
    f.b->SetPosition({0.2f, 0, 0.2f});
    f.Run(1.0f);
    EXPECT_EQ(f.truck->ObstacleCount(), 2);
    // The limit falls by 15 a second from 10, so it reaches zero after about 0.67 seconds and must
    // stay there, not go below.
    EXPECT_FLOAT_EQ(f.truck->MaxSpeed(), 0.0f);  // 10 / 15 s after the first entered
    // One leaves: the other still holds the truck.
    f.a->SetPosition({0, 0, 5});
    f.Run(1.0f);
    EXPECT_EQ(f.truck->ObstacleCount(), 1);
    EXPECT_FLOAT_EQ(f.truck->MaxSpeed(), 0.0f);
    // The other is deactivated inside: the set is empty and the truck speeds up again.
    f.b->SetActive(false);
    f.Run(0.3f);
    EXPECT_EQ(f.truck->ObstacleCount(), 0);
    // Speeding up also runs at 15 a second, giving about 4.5 after 0.3 seconds. The tolerance
    // allows for roughly one frame, which is worth 0.25.
    EXPECT_NEAR(f.truck->MaxSpeed(), 15.0f * 0.3f, 0.3f);
    f.Run(1.0f);
    // Another second would add 15 more, so this shows the limit being capped at `MAX_SPEED`.
    EXPECT_FLOAT_EQ(f.truck->MaxSpeed(), TruckFollowCharacter::MAX_SPEED);
    // Destroyed inside counts as leaving too.
    f.a->SetPosition({0, 0, 0});
    f.Run(0.2f);
    EXPECT_EQ(f.truck->ObstacleCount(), 1);
    // The node is gone after this, so `f.a` must not be used again.
    f.world.Destroy(f.a);
    f.Run(0.1f);
    EXPECT_EQ(f.truck->ObstacleCount(), 0);
}

}  // namespace
}  // namespace gr
