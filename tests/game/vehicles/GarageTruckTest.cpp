// The garage truck (out of its garage, waiting, onto the road, its drive ahead), placing an owned
// truck at start, the old truck mover, the truck-unlocked pop-up, the truck's earnings and its
// wheels.
#include "game/core/CoreTestSupport.h"
#include "support/TestWorld.h"

#include "content/vehicles/TruckContent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/player/CheracterDetector.h"
#include "game/ui/UIFading.h"
#include "game/vehicles/Truck.h"
#include "game/vehicles/TruckFollowCharacter.h"
#include "game/vehicles/TruckHandler.h"
#include "game/vehicles/UITruckUnlocked.h"

#include <gtest/gtest.h>

#include <functional>

namespace gr {
namespace {

// Runs trucks, their pop-up and their earnings in small worlds stepped by hand, then compares
// positions, active flags, raised events and the level manager's fields with the expected ones.
// Where ownership, traffic or the level matters, a level manager is added before the truck
// component that works with it. Components are configured first, a step or two lets them start,
// and then a test calls their methods and steps on for as long as the motion needs. Timed checks
// sit on either side of a moment, so they bound when something happens instead of naming its exact
// frame.
constexpr float kDt = 1.0f / 60.0f;

class GarageTruckTest : public test::CoreTest {};

// A listener of `e` that runs `f` (built inactive, so that it registers when it wakes).
void Listen(World& world, VoidEvent* e, std::function<void()> f) {
    world.Construct("Listener", [&](Node& n) {
        auto* l = n.AddComponent<VoidListener>();
        l->SetGameEvent(e);
        // `f` runs while the event is being raised, so whatever it captures by reference must
        // still exist at every later raise.
        l->Response().AddListener(std::move(f));
    });
}

// A garage truck at z 30 facing out of its garage (-z), with its activation trigger and
// detector, an inventory trigger and a medal, and a level manager without fields.
struct GarageTruckFixture {
    World world;
    LevelManager* manager = nullptr;
    Truck* truck = nullptr;
    Node* inventory = nullptr;
    Node* medal = nullptr;
    VoidEvent* stopped = nullptr;
    VoidEvent* onRoad = nullptr;
    test::Recorder<Void> heardStop, heardRoad;

    GarageTruckFixture() {
        manager = test::AddLevelManager(world);
        stopped = world.Assets().Create<VoidEvent>("stopped");
        onRoad = world.Assets().Create<VoidEvent>("onRoad");
        // The recorders join before the truck exists, so no raise can be missed, and the size of
        // `values` is the number of raises.
        stopped->RegisterListener(&heardStop);
        onRoad->RegisterListener(&heardRoad);
        world.Construct("GarageTruck", [&](Node& n) {
            n.SetPosition({5, 0, 30});
            // Half a turn about the up axis points the truck's forward at -z, so driving out
            // lowers z from 30.
            n.SetRotation(Math::AngleAxis(180, Math::kUp));
            auto* box = n.AddComponent<BoxCollider>();
            box->SetTrigger(true);
            n.AddComponent<CheracterDetector>();
            inventory = n.GetWorld().CreateNode("Inventory", &n);
            medal = n.GetWorld().CreateNode("Medal", &n);
            truck = n.AddComponent<Truck>();
            // These fields are filled in while the node is still being constructed, so the truck
            // finds its children and events in place when it starts.
            truck->inventoryTrigger = Ref<Node>(inventory);
            truck->medal = Ref<Node>(medal);
            truck->distanceFromGarage = 4;
            truck->_onTruckStoped = Ref<VoidEvent>(stopped);
            truck->onDriveToRoad = Ref<VoidEvent>(onRoad);
            truck->toRoadSeconds = 1.0f;
            truck->toRoadZ = -23;
        });
        // One frame lets the truck start, which is when it switches its trigger off and hides the
        // medal and the inventory.
        test::Step(world, 1, kDt);
    }
    Collider* Trigger() { return truck->GetComponent<Collider>(); }
};

TEST_F(GarageTruckTest, DrivesOutOfItsGarageAndWaitsWithItsMedalUntilTakenToTheRoad) {
    GarageTruckFixture f;
    EXPECT_FALSE(f.Trigger()->Enabled());
    EXPECT_FALSE(f.medal->ActiveSelf());
    EXPECT_FALSE(f.inventory->ActiveSelf());  // not the player's yet
    EXPECT_FALSE(f.truck->onRoad);

    f.truck->MoveFromGarage();
    // Half a second is still within the wait for the door, so z must not have changed at all.
    test::StepSeconds(f.world, 0.5f);
    EXPECT_FLOAT_EQ(f.truck->node().Position().z, 30.0f);  // the door falls first
    test::StepSeconds(f.world, 2.0f);
    EXPECT_LT(f.truck->node().Position().z, 30.0f);
    // This makes 5 seconds since the call, enough for the drive and its eased stop to be over.
    test::StepSeconds(f.world, 2.5f);
    // Out by the garage distance plus the stop distance, and a short eased stop beyond.
    const float z = f.truck->node().Position().z;
    // The way out is 4 from the garage plus a stop distance of 10, so 30 - 14 = 16. The easing may
    // carry the truck up to 3 further, which leaves z above 13 and at most 16.
    EXPECT_LE(z, 16.0f);
    EXPECT_GT(z, 16.0f - 3.0f);
    EXPECT_FLOAT_EQ(f.truck->node().Position().x, 5.0f);
    EXPECT_EQ(f.heardStop.values.size(), 1u);
    EXPECT_TRUE(f.truck->IsWaiting());
    EXPECT_TRUE(f.Trigger()->Enabled());
    EXPECT_TRUE(f.medal->ActiveSelf());
    // Waiting outside does not make the truck the player's; ownership comes with reaching the
    // road.
    EXPECT_FALSE(f.manager->IsOwnsTruck);

    // The player moves on before taking it: the drive waits for the road.
    f.truck->MoveTruck();
    // A drive asked for off the road is remembered in `needToMove` rather than started, and is
    // taken up on arrival.
    EXPECT_TRUE(f.truck->needToMove);
    EXPECT_FALSE(f.truck->IsDriving());

    f.truck->DriveToRoad();
    // Traffic is claimed for the crossing and released on arrival, so both ends of the flag are
    // checked.
    EXPECT_TRUE(f.manager->IsTrafficBusy);
    EXPECT_FALSE(f.medal->ActiveSelf());
    EXPECT_TRUE(f.truck->IsDrivingToRoad());
    f.truck->DriveToRoad();  // a second activation changes nothing
    // The crossing takes `toRoadSeconds`, here 1 second, so 1.2 seconds covers it with a small
    // margin.
    test::StepSeconds(f.world, 1.2f);
    EXPECT_TRUE(f.truck->onRoad);
    EXPECT_TRUE(f.manager->IsOwnsTruck);
    EXPECT_FALSE(f.manager->IsTrafficBusy);
    // A single raise also shows that the second `DriveToRoad` did not start a second crossing.
    EXPECT_EQ(f.heardRoad.values.size(), 1u);
    EXPECT_NEAR(f.truck->node().Position().z, -23.0f, 1e-3f);
    // It faces along the road, and drove on at once: with no field to reach it stops again and
    // shows its inventory trigger.
    EXPECT_NEAR(f.truck->node().Forward().x, 1.0f, 1e-3f);
    // The remembered request is used up by the arrival, so it cannot start another drive later.
    EXPECT_FALSE(f.truck->needToMove);
    test::StepSeconds(f.world, 1.0f);
    EXPECT_FALSE(f.truck->IsDriving());
    EXPECT_TRUE(f.inventory->ActiveSelf());
}

TEST_F(GarageTruckTest, ATruckTakenAwayWhenItReachesTheRoadDrivesNoFurther) {
    GarageTruckFixture f;
    // The truck is destroyed from within its own arrival event, so the code that raised the event
    // must cope with the truck being gone when the listener returns.
    Listen(f.world, f.onRoad, [&]() { f.world.Destroy(&f.truck->node()); });
    // A `Ref` turns false once its target is destroyed, while the raw pointer in the fixture could
    // no longer be used to ask.
    Ref<Truck> truck(f.truck);
    // This leaves a drive pending, so there is something the truck would go on to do after the
    // event if it had not been taken away.
    truck->MoveTruck();
    truck->DriveToRoad();
    test::StepSeconds(f.world, 1.5f);
    EXPECT_FALSE(truck);
    // Ownership belongs to the level manager and holds even though the garage truck no longer
    // exists.
    EXPECT_TRUE(f.manager->IsOwnsTruck);
    EXPECT_EQ(f.heardRoad.values.size(), 1u);
}

TEST_F(GarageTruckTest, OnTheRoadItIsPlacedBesideTheCharacterEachTimeTheCharacterComesNear) {
    World world;
    LevelManager* m = test::AddLevelManager(world);
    // Ownership is set before the truck is created, since the truck decides at its start whether
    // it is already on the road.
    m->IsOwnsTruck = true;
    Node* c = world.CreateNode("Character");
    m->Character = Ref<CharacterControll>(c->AddComponent<CharacterControll>());
    c->SetPosition({3, 0, 20});
    Node* t = world.CreateNode("Truck");
    t->SetPosition({0, 0, -23});
    auto* truck = t->AddComponent<Truck>();
    test::Step(world, 2, kDt);
    EXPECT_TRUE(truck->onRoad);  // owned at start: on the road
    // The character at z 20 is too far from the road, so the truck keeps the x it was given.
    EXPECT_FLOAT_EQ(t->Position().x, 0.0f);
    c->SetPosition({7, 0, 9});
    test::Step(world, 1, kDt);
    // Coming from z 20 to z 9 counts as coming near, and the truck takes the character's x once.
    EXPECT_FLOAT_EQ(t->Position().x, 7.0f);
    EXPECT_TRUE(truck->isShown);
    // Walking on along the near side does not drag it along.
    c->SetPosition({12, 0, 5});
    test::Step(world, 1, kDt);
    // `isShown` is still true from the last approach, so the new x of 12 is ignored.
    EXPECT_FLOAT_EQ(t->Position().x, 7.0f);
    c->SetPosition({12, 0, 10});
    test::Step(world, 1, kDt);
    // Backing off to z 10 clears `isShown`, which arms the next approach; the limit therefore lies
    // between 9 and 10.
    EXPECT_FALSE(truck->isShown);
    c->SetPosition({15, 0, 2});
    test::Step(world, 1, kDt);
    EXPECT_FLOAT_EQ(t->Position().x, 15.0f);
    // Placing changes x alone, and the truck stays in its lane at z -23.
    EXPECT_FLOAT_EQ(t->Position().z, -23.0f);
}

TEST_F(GarageTruckTest, SpawnHandlerPlacesAndDrivesAnOwnedTruckOnlyAndAlwaysGoes) {
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        // Process-wide state outlives a world, so it is reset for each case to keep the first from
        // affecting the second.
        test::ResetProcessState();
        World world;
        LevelManager* m = test::AddLevelManager(world);
        m->IsOwnsTruck = owned;
        auto* tpl = world.Assets().Create<Template>("GarageTruck");
        tpl->build = [](Node& root) { root.AddComponent<Truck>(); };
        Node* spot = world.CreateNode("Spot");
        spot->SetPosition({4, 0, -23});
        spot->SetRotation(Math::AngleAxis(90, Math::kUp));
        spot->AddComponent<BoxCollider>();
        auto* spawn = spot->AddComponent<TruckSpawnHandler>();
        spawn->truckPrefab = Ref<Template>(tpl);
        // The spot removes itself during the step, so it is watched through a `Ref` and the raw
        // pointer is not used afterwards.
        Ref<Node> spotRef(spot);
        test::Step(world, 1, kDt);
        EXPECT_FALSE(spotRef);
        std::vector<Truck*> trucks = world.FindObjectsOfType<Truck>();
        // The count is asserted, not just expected, because the lines below index the first truck.
        ASSERT_EQ(trucks.size(), owned ? 1u : 0u);
        if (owned) {
            EXPECT_NEAR(trucks[0]->node().Position().x, 4.0f, 1e-4f);
            // The spot's quarter turn about the up axis takes forward from +z to +x, and the
            // spawned truck must have copied it.
            EXPECT_NEAR(trucks[0]->node().Forward().x, 1.0f, 1e-4f);
            EXPECT_TRUE(trucks[0]->IsDriving());  // owned: it drives at once, it does not wait
            EXPECT_FALSE(trucks[0]->needToMove);
        }
    }
}

TEST_F(GarageTruckTest, OldTruckHandlerHidesAnUnownedTruckAndShowsItWhereItIsPut) {
    World world;
    test::AddLevelManager(world);
    Node* view = world.CreateNode("View");
    view->SetPosition({1, 2.5f, 1});
    auto* old = world.CreateNode("Old")->AddComponent<TruckHandlerOld>();
    old->truckView = Ref<Node>(view);
    old->onRaplaceRotation = Vector3(0, 90, 0);
    test::Step(world, 1, kDt);
    // The level manager is left without an owned truck, so the handler hides the view at its
    // start.
    EXPECT_FALSE(view->ActiveSelf());
    old->Replace({10, 0, -20});
    EXPECT_TRUE(view->ActiveSelf());
    EXPECT_FLOAT_EQ(view->Position().x, 10.0f);
    // The target passed in has y 0, but only its x and z are taken over.
    EXPECT_FLOAT_EQ(view->Position().y, 2.5f);  // keeps its own height
    EXPECT_FLOAT_EQ(view->Position().z, -20.0f);
    // `onRaplaceRotation` is in degrees, and a yaw of 90 turns the view's forward to +x.
    EXPECT_NEAR(view->Forward().x, 1.0f, 1e-4f);
}

TEST_F(GarageTruckTest, UnlockedPopUpOpensItsLockShowsTitleThenDescriptionAndFadesOutByItself) {
    World world;
    Node* popup = nullptr;
    Node *title = nullptr, *description = nullptr, *closed = nullptr, *open = nullptr;
    world.Construct("Popup", [&](Node& n) {
        popup = &n;
        n.AddComponent<Canvas>();
        n.AddComponent<CanvasGroup>();
        auto* fading = n.AddComponent<UIFading>();
        auto make = [&](const char* name, bool on) {
            Node* c = n.GetWorld().CreateNode(name, &n);
            // The starting states matter: the lock begins closed with everything else hidden, and
            // closing the pop-up has to bring this back.
            c->SetActive(on);
            return c;
        };
        title = make("Title", false);
        description = make("Description", false);
        closed = make("LockClose", true);
        open = make("LockOpen", false);
        auto* h = n.AddComponent<UITruckUnlockedHandler>();
        h->_uiFading = Ref<UIFading>(fading);
        h->_title = Ref<Node>(title);
        h->_description = Ref<Node>(description);
        h->_lockClose = Ref<Node>(closed);
        h->_loclOpen = Ref<Node>(open);
    });
    struct Shown {
        float at;
        bool closed, open, title, description;
    };
    // Seconds after opening.
    const Shown table[] = {{0.9f, true, false, false, false},
                           {1.1f, false, true, false, false},
                           {1.4f, false, true, true, false},
                           {3.4f, false, true, true, true},
                           {6.2f, false, true, true, true}};
    float now = 0;
    for (const Shown& s : table) {
        // The times count from opening, so only the difference is stepped, for example 1.1 - 0.9 =
        // 0.2 seconds for the second row.
        test::StepSeconds(world, s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(closed->ActiveSelf(), s.closed);
        EXPECT_EQ(open->ActiveSelf(), s.open);
        EXPECT_EQ(title->ActiveSelf(), s.title);
        EXPECT_EQ(description->ActiveSelf(), s.description);
    }
    test::StepSeconds(world, 1.0f);
    // At 7.2 seconds the pop-up has deactivated itself without any call to close it.
    EXPECT_FALSE(popup->ActiveSelf());
    // Closed, it is back as it was for the next time.
    EXPECT_TRUE(closed->ActiveSelf());
    EXPECT_FALSE(open->ActiveSelf());
    EXPECT_FALSE(title->ActiveSelf());
    EXPECT_FALSE(description->ActiveSelf());
}

TEST_F(GarageTruckTest, TruckEarnsAtItsLevelAndOnItsRhythmAfter) {
    struct Case {
        int every, startLevel;
        std::vector<int> earnedAt;
    };
    // The rhythm counts from level 5, not from the starting level: every 3 from level 7 gives 8
    // and 11. An interval of 0 means level 5 alone, so starting at 7 earns nothing.
    const Case cases[] = {{0, 1, {5}}, {3, 1, {5, 8, 11}}, {3, 7, {8, 11}}, {0, 7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "every " << c.every << " from " << c.startLevel);
        test::ResetProcessState();
        World world;
        LevelManager* m = test::AddLevelManager(world);
        m->CurrentFieldIndex = c.startLevel - 1;
        auto* earned = world.Assets().Create<VoidEvent>("earned");
        std::vector<int> at;
        // The level is noted at the moment of the raise, so the list shows when the truck earned
        // as well as how often.
        Listen(world, earned, [&]() { at.push_back(m->Level()); });
        auto* h = world.CreateNode("Truck")->AddComponent<TruckEarnHandler>();
        h->earnEveryLevels = c.every;
        h->onTruckEarn = Ref<VoidEvent>(earned);
        test::Step(world, 1, kDt);
        for (int level = c.startLevel; level <= 12; ++level) {
            // `Level()` is one more than the field index, hence the subtraction.
            m->CurrentFieldIndex = level - 1;
            h->TryToEarn();
            h->TryToEarn();  // told twice at one level, it earns once
        }
        EXPECT_EQ(at, c.earnedAt);
    }
}

// The scene's truck, as the road has it.
struct ContentTruck {
    World world;
    LevelManager* manager = nullptr;
    Node* truck = nullptr;
    ContentTruck() {
        manager = test::AddLevelManager(world);
        // The assets are loaded before the truck is added.
        content::vehicles::LoadTruckAssets(world);
        content::vehicles::AddTruck(world);
        // Ownership is set before the first frame, so the truck's components already find it when
        // they start.
        manager->IsOwnsTruck = true;
        test::Step(world, 2, kDt);
        truck = world.FindNode("OwnedTruck", true);
    }
};

TEST_F(GarageTruckTest, ParkedAtItsEarningLevelTheTruckThrowsCoinsThatReachTheMoneyCounter) {
    ContentTruck f;
    ASSERT_NE(f.truck, nullptr);
    ASSERT_TRUE(f.truck->ActiveInHierarchy());
    auto* drive = f.truck->GetComponent<TruckFollowCharacter>();
    auto coins = [&] {
        int n = 0;
        // Other kinds of flying collectables may be in the world, so the type is checked.
        for (FlyingCollectables* p : f.world.FindObjectsOfType<FlyingCollectables>())
            if (p->_type == CollectableType::Money) ++n;
        return n;
    };
    f.manager->CurrentFieldIndex = 3;  // level 4: nothing yet
    // Parking is announced by hand, which tests the earning without driving a whole route.
    drive->onParked.Invoke(Void{});
    EXPECT_EQ(coins(), 0);
    f.manager->CurrentFieldIndex = 4;
    drive->onParked.Invoke(Void{});
    EXPECT_EQ(coins(), 10);
    EXPECT_EQ(RunReport::Counter("truck_coins"), 10);
    // The balance is read after the throw and before the flight, so the gain of 10 below is the
    // thrown coins arriving, one unit each.
    const int before = f.manager->MoneysCount();
    test::StepSeconds(f.world, 8.0f);
    EXPECT_EQ(f.manager->MoneysCount(), before + 10);
}

TEST_F(GarageTruckTest, WheelsRollForwardAsFastAsTheTruckGoesAndStandWhenItStops) {
    ContentTruck f;
    ASSERT_NE(f.truck, nullptr);
    auto* drive = f.truck->GetComponent<TruckFollowCharacter>();
    ASSERT_EQ(drive->_wheels.size(), 4u);
    Node* wheel = &drive->_wheels[0]->node();
    Node* tyre = wheel->FindChild("Tyre");
    ASSERT_NE(tyre, nullptr);
    // A point on the tyre's top, in the tyre's own space.
    const Vector3 top = glm::inverse(tyre->Rotation()) * Vector3(0, 0.45f, 0);
    auto topNow = [&] { return tyre->Rotation() * top; };
    EXPECT_NEAR(topNow().y, 0.45f, 1e-4f);
    drive->SetWheelSpeed(2.0f);
    test::Step(f.world, 1, kDt);
    // Rolling forward (+x): the top moves ahead. 2 units a second on a 0.45 wheel.
    const Vector3 p = topNow();
    EXPECT_GT(p.x, 0.0f);
    // The angle is measured from straight up towards +x. One frame rolls 2 / 0.45 / 60, about
    // 0.074 radians.
    EXPECT_NEAR(std::atan2(p.x, p.y), 2.0f / 0.45f * kDt, 1e-3f);
    drive->SetWheelSpeed(0);
    test::Step(f.world, 5, kDt);
    // Five frames at zero speed must leave the point where it was, with no coasting.
    EXPECT_NEAR(glm::length(topNow() - p), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace gr
