// The truck garage on the road: which slots build it, and the whole way of its truck from the
// closed garage to the road, where the owned truck takes its place.
#include "content/props/PropsContent.h"
#include "content/vehicles/TruckContent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/grass/CutInteruction.h"
#include "game/inventory/CharacterInventory.h"
#include "game/vehicles/Garages.h"
#include "game/vehicles/Truck.h"
#include "game/vehicles/TruckHandler.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

class TruckGarageTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        manager = AddDisabledLevelManager(*world);
        manager->InventoryCollection = Ref<InventoryCollection>(catalogue);
    }
    // The player: a character with its capsule, known to the level manager.
    CharacterControll* MakePlayer() {
        CharacterControll* c = MakeCharacter();
        auto* capsule = c->node().AddComponent<CharacterController>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.6f);
        manager->Character = Ref<CharacterControll>(c);
        return c;
    }
    LevelManager* manager = nullptr;
};

TEST_F(TruckGarageTest, SlotsOfItsLevelsBuildTheTruckGarageWhileThePlayerHasNoTruck) {
    auto kind = [&](const char* name) {
        auto* t = world->Assets().Create<Template>(name);
        t->build = [](Node&) {};
        return Ref<Template>(t);
    };
    const std::vector<Ref<Template>> kinds = {kind("Normal"), kind("Booster"), kind("Loot"), kind("Truck")};
    using T = GarageHandler::GarageType;
    struct Case {
        int index, every;
        bool ownsTruck;
        T built;
    };
    // Booster slots are every third; the truck garage goes before them.
    const Case cases[] = {{4, 4, false, T::Truck},  {8, 4, false, T::Truck},  {12, 4, false, T::Truck}, {12, 4, true, T::Booster},
                          {4, 4, true, T::Normal},  {5, 4, false, T::Normal}, {6, 4, false, T::Booster}, {4, 0, false, T::Normal},
                          {0, 4, false, T::Booster}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.index << " every " << c.every << (c.ownsTruck ? " with a truck" : ""));
        manager->IsOwnsTruck = c.ownsTruck;
        GarageHandler::CurrentIndex = c.index;
        Node* n = world->CreateNode("Slot");
        n->SetActive(false);
        auto* slot = n->AddComponent<GarageHandler>();
        slot->_garageTypes = kinds;
        slot->isBoosterCarSpawn = true;
        slot->_truckGarageEvery = c.every;
        n->SetActive(true);
        EXPECT_EQ(slot->BuiltType(), c.built);
        EXPECT_EQ(slot->Garage()->Name(), std::vector<const char*>({"Normal", "Booster", "Loot", "Truck"})[static_cast<int>(c.built)]);
        EXPECT_EQ(GarageHandler::CurrentIndex, c.index + 1);
        world->Destroy(n);
    }
}

TEST_F(TruckGarageTest, TheGarageOpensBeforeThePlayerItsTruckComesOutAndTakenDrivesToTheRoadAsTheOwnedTruck) {
    CharacterControll* c = MakePlayer();
    content::vehicles::LoadTruckAssets(*world);
    TruckHandler* handler = content::vehicles::AddTruck(*world);
    Step();
    c->Inventory->GainItem(outfitA, 1);
    struct Heard : IGameEventListener<Void> {
        int count = 0;
        void OnEventRaised(const Void&) override { ++count; }
    } received;
    VoidEvent* receivedChannel = world->Assets().Find<VoidEvent>(content::vehicles::kTruckReceived);
    receivedChannel->RegisterListener(&received);

    // Two truck garages: stepping before one opens that one only.
    Node* garage = world->Instantiate(*content::vehicles::TruckGarageTemplate(*world));
    garage->SetPosition({20, 0, 26});
    Node* other = world->Instantiate(*content::vehicles::TruckGarageTemplate(*world));
    other->SetPosition({80, 0, 26});
    Truck* truck = garage->GetComponentInChildren<Truck>();
    Truck* otherTruck = other->GetComponentInChildren<Truck>();
    ASSERT_NE(truck, nullptr);
    const Ref<Node> truckNode(&truck->node());
    Node* medal = truck->medal.Get();
    c->node().SetPosition({10, 0, 5});
    Step(5);
    EXPECT_FALSE(medal->ActiveSelf());
    c->node().SetPosition({20, 0, 17.5f});
    Step(3);
    EXPECT_EQ(garage->GetComponent<GarageDoor>()->LastTrigger(), "DoorFall");
    EXPECT_EQ(other->GetComponent<GarageDoor>()->LastTrigger(), "");
    c->node().SetPosition({10, 0, 5});
    Step(180);
    EXPECT_TRUE(truck->IsWaiting());
    EXPECT_TRUE(medal->ActiveSelf());
    EXPECT_LT(truck->node().Position().z, 19.0f);  // out in the field
    EXPECT_FALSE(otherTruck->IsWaiting());
    EXPECT_FALSE(manager->IsOwnsTruck);

    // The player comes to it: it drives onto the road and the owned truck stands there instead.
    c->node().SetPosition(truck->node().Position() + Vector3(-1.5f, 0, -2.0f));
    Step(3);
    EXPECT_TRUE(truck->IsDrivingToRoad());
    EXPECT_FALSE(medal->ActiveSelf());
    c->node().SetPosition({10, 0, 5});
    Step(240);
    EXPECT_FALSE(truckNode) << "the garage truck handed over";
    EXPECT_TRUE(manager->IsOwnsTruck);
    EXPECT_FALSE(manager->IsTrafficBusy);
    EXPECT_EQ(received.count, 1);
    Node* owned = handler->_normalTruck.Get();
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(owned->ActiveSelf());
    EXPECT_NEAR(owned->Position().x, 24.0f, 0.01f);
    EXPECT_NEAR(owned->Position().z, handler->_roadZ, 0.01f);
    EXPECT_TRUE(world->FindNode("TruckUnlockedPopup", false) != nullptr) << "the pop-up tells of it";

    // The other garage stays shut for a player who has a truck now; its trigger goes on contact.
    c->node().SetPosition({80, 0, 17.5f});
    Step(3);
    EXPECT_EQ(other->GetComponent<GarageDoor>()->LastTrigger(), "");
    EXPECT_EQ(other->GetComponentInChildren<GarageTrigger>(true), nullptr);
    Step(200);
    EXPECT_FALSE(otherTruck->IsWaiting());
    EXPECT_EQ(received.count, 1);
    receivedChannel->UnregisterListener(&received);
}

TEST_F(TruckGarageTest, ItsTruckKnocksOverTheFenceSegmentsInItsWayAndDrivesThroughNoStandingPost) {
    CharacterControll* c = MakePlayer();
    content::props::ConfigurePropLayers();
    content::vehicles::LoadTruckAssets(*world);
    content::vehicles::AddTruck(*world);
    Step();
    c->Inventory->GainItem(outfitA, 1);
    // The field's far and near fences as the road builds them: ten segments of 4 along x, each
    // with its post at its start, armed as in the current field.
    std::vector<CutInteruction*> fences;
    for (float z : {20.5f, -20.5f})
        for (int i = 0; i < 10; ++i) {
            Node* seg = world->CreateNode("Fence");
            seg->SetPosition({2.0f + 4.0f * i, 0, z});
            auto* cut = seg->AddComponent<CutInteruction>();
            auto* box = seg->AddComponent<BoxCollider>();
            box->SetTrigger(true);
            box->SetSize({4.0f, 1.0f, 0.3f});
            box->SetCenter({0, 0.5f, 0});
            world->CreateNode("Post", seg)->SetLocalPosition({-2.0f, 0.45f, 0});
            content::props::FitFenceSegment(*seg, *world, false);
            fences.push_back(cut);
        }
    Step();
    for (CutInteruction* f : fences) f->Setup();
    // Where a field's garage slot puts its garage, the door over the far fence.
    Node* garage = world->Instantiate(*content::vehicles::TruckGarageTemplate(*world));
    garage->SetPosition({19.93f, 0, 25.99f});
    Truck* truck = garage->GetComponentInChildren<Truck>();
    ASSERT_NE(truck, nullptr);
    const Ref<Node> truckNode(&truck->node());
    // Posts still standing inside the truck's body (bumper to tailgate, wheel to wheel), frame by frame.
    int through = 0;
    auto step = [&](int frames) {
        for (int i = 0; i < frames && truckNode; ++i) {
            Step();
            if (!truckNode) break;
            for (CutInteruction* f : fences) {
                if (f->IsCut()) continue;
                const Vector3 post = f->node().Position() + Vector3(-2.0f, 0, 0);
                const Vector3 local = glm::inverse(truckNode->Rotation()) * (post - truckNode->Position());
                through += std::abs(local.x) < 1.16f + 0.09f && local.z > -2.35f - 0.09f && local.z < 2.91f + 0.09f;
            }
        }
    };
    c->node().SetPosition({19.93f, 0, 17.5f});
    step(3);
    c->node().SetPosition({5, 0, 5});
    step(180);
    ASSERT_TRUE(truck->IsWaiting());
    c->node().SetPosition(truck->node().Position() + Vector3(-1.5f, 0, -2.0f));
    step(3);
    c->node().SetPosition({5, 0, 5});
    step(240);
    EXPECT_FALSE(truckNode) << "on the road, handed over";
    EXPECT_EQ(through, 0) << "frames times posts inside the truck";
    int knockedFar = 0, knockedNear = 0;
    for (std::size_t i = 0; i < fences.size(); ++i) (i < 10 ? knockedFar : knockedNear) += fences[i]->IsCut();
    EXPECT_GE(knockedFar, 1);
    EXPECT_GE(knockedNear, 1);
    EXPECT_LE(knockedFar + knockedNear, 6) << "only those in its way";
    EXPECT_FALSE(fences[0]->IsCut() || fences[9]->IsCut() || fences[10]->IsCut() || fences[19]->IsCut());
}

}  // namespace
}  // namespace gr::test
