// The crossroad's scenes: which scene a level takes, the red car's approach and stop, the lady's
// one kiss per visit and her single view check and hide watch, the driver, the ride window, and
// the hay truck's drive and door.
#include "WorldTestSupport.h"

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/core/GameEventListener.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/HayTruck.h"
#include "game/world/Crossroad.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

// Each test runs on a fresh world in which a player stands at the origin and a tagged main camera
// looks on from a fixed place. Actors are built inside Construct, so their references are filled
// in before the checks on their starting state. From then on the tests call an actor's methods
// directly, step the world at 60 frames a second and compare positions, phases and visibility with
// worked-out distances. Events are game assets, so a recorder or listener has to be attached
// before the action that raises them.
class CrossroadTest : public WorldLifeTest {
protected:
    void SetUp() override {
        WorldLifeTest::SetUp();
        player = world.CreateNode("Character");
        player->AddComponent<CharacterControll>();
        Node* cam = world.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        // The lady's hide watch measures its box around this camera, so moving the camera shifts
        // where she disappears.
        cam->SetPosition(Vector3(-7.5f, 12.5f, -7.5f));
        cam->AddComponent<Camera>();
    }
    World world;
    Node* player = nullptr;
};

// Each preset pairs a level with an index into passersSettings. The first pair that matches the
// level and has a valid index wins, so level 5 gives 1 although (5, 0) is valid too. Level 6 has
// no pair, gives -1 and falls back to a random scene.
TEST_F(CrossroadTest, ALevelTakesTheFirstValidPresetOrARandomScene) {
    auto* presets = world.Assets().Create<CrossroadActionPreset>("Presets");
    presets->actionPresets = {{5, 7}, {5, 1}, {5, 0}, {9, 0}};
    Recorder<Vector3> first, second;
    auto* a = world.Assets().Create<Vector3Event>("A");
    auto* b = world.Assets().Create<Vector3Event>("B");
    a->RegisterListener(&first);
    b->RegisterListener(&second);
    Node* at = world.CreateNode("Start");
    at->SetPosition(Vector3(3, 0, 40));
    auto* trafic = world.CreateNode("Crossroad")->AddComponent<CrossroadTrafic>();
    trafic->actionPreset = Ref<CrossroadActionPreset>(presets);
    // Both scenes share one start node and differ only in their event, so the recorder that fills
    // up tells which scene was taken, and the value it holds is the start's position.
    trafic->passersSettings = {{Ref<Vector3Event>(a), Ref<Node>(at)}, {Ref<Vector3Event>(b), Ref<Node>(at)}};
    EXPECT_EQ(trafic->PresetFor(5), 1);  // (5, 7) is out of range and skipped
    EXPECT_EQ(trafic->PresetFor(9), 0);
    EXPECT_EQ(trafic->PresetFor(6), -1);
    trafic->levelOverride = 5;
    trafic->PickActionByFieldIndex();
    ASSERT_EQ(second.values.size(), 1u);
    EXPECT_EQ(second.values[0], Vector3(3, 0, 40));
    EXPECT_TRUE(first.values.empty());
    trafic->levelOverride = 6;
    for (int i = 0; i < 40; ++i) trafic->PickActionByFieldIndex();
    // An even pick gives each scene about 20 of the 40 draws, so these low bounds leave room for
    // chance. The second bound is one higher because that recorder already holds the call made for
    // level 5.
    EXPECT_GT(first.values.size(), 5u);
    EXPECT_GT(second.values.size(), 6u);
    // Switching the component off silences both ways in, the pick by level and the direct random
    // pick.
    trafic->isActive = false;
    const std::size_t before = first.values.size() + second.values.size();
    trafic->PickActionByFieldIndex();
    trafic->PickRandomAction();
    EXPECT_EQ(first.values.size() + second.values.size(), before);
    trafic->isActive = true;
    trafic->passersSettings.clear();  // nothing to choose from
    // There is no value to compare here: the call just has to return when the list is empty.
    trafic->PickRandomAction();
}

// The half turn makes the car face -z, toward the player at the origin. It drives from z = 40 to
// 17, brakes over 2.5 units to about 14.5, raises its event once, then drives on past the player
// and hides its body.
TEST_F(CrossroadTest, TheRedCarDrivesUpStopsBeforeThePlayerAndLeaves) {
    auto* stoped = world.Assets().Create<VoidEvent>("Stoped");
    Recorder<Void> stops;
    stoped->RegisterListener(&stops);
    RedCar* car = nullptr;
    world.Construct("RedCar", [&](Node& n) {
        n.SetRotation(Math::AngleAxis(180, Math::kUp));
        world.CreateNode("Body", &n);
        car = n.AddComponent<RedCar>();
        car->_onCarStoped = Ref<VoidEvent>(stoped);
    });
    Node* body = car->node().Child(0);
    EXPECT_FALSE(body->ActiveSelf());
    car->ReInit(Vector3(0, 5, 40));
    EXPECT_EQ(car->node().Position(), Vector3(0, 0, 40));  // keeps its own height
    car->StartMovement();
    EXPECT_TRUE(body->ActiveSelf());
    const int frames = StepUntil(world, [&] { return car->CurrentPhase() != RedCar::Phase::Approach; }, 10);
    // At 10 units a second a frame covers about 0.17 units, so the tolerance allows for roughly
    // two frames of overshoot.
    EXPECT_NEAR(car->node().Position().z, 17.0f, 0.4f);
    EXPECT_NEAR(frames / 60.0f, 2.3f, 0.1f);  // 23 units at 10
    // Half a second is 30 frames; the extra one keeps rounding in the summed frame times from
    // leaving a last bit of speed.
    Step(world, 31);
    EXPECT_FLOAT_EQ(car->CurrentSpeed(), 0.0f);  // stopped within 0.5 s
    EXPECT_GT(car->node().Position().z, 14.0f);  // 2.5 units of braking
    Step(world, 31);
    EXPECT_EQ(stops.values.size(), 1u);
    StepSeconds(world, 7);
    EXPECT_EQ(car->CurrentPhase(), RedCar::Phase::Done);
    EXPECT_FALSE(body->ActiveSelf());
    EXPECT_LT(car->node().Position().z, -10.0f);
}

// LevelDigit keeps the last decimal digit. Field 27 gives 7 and cuts the scene of a car whose
// _level is 8, so the digit that matches is one below _level.
TEST_F(CrossroadTest, AFieldWhoseLastDigitMatchesCutsTheScene) {
    EXPECT_EQ(RedCar::LevelDigit(27), 7);
    EXPECT_EQ(RedCar::LevelDigit(30), 0);
    EXPECT_EQ(RedCar::LevelDigit(9), 9);
    RedCar* car = nullptr;
    world.Construct("RedCar", [&](Node& n) {
        n.SetRotation(Math::AngleAxis(180, Math::kUp));
        world.CreateNode("Body", &n);
        car = n.AddComponent<RedCar>();
        car->_level = 8;
    });
    car->ReInit(Vector3(0, 0, 40));
    car->StartMovement();
    Step(world, 10);
    car->OnFieldCompleted(26);
    Step(world);
    const float z = car->node().Position().z;
    EXPECT_LT(z, 40.0f);
    car->OnFieldCompleted(27);
    Step(world, 30);
    // The cut is immediate: driving on would cover about 5 units in these 30 frames, and even
    // braking would change z.
    EXPECT_FLOAT_EQ(car->node().Position().z, z);
}

// Without the half turn the car faces +z and moves away from the player, so the approach can never
// end by distance. A time limit of no more than 62 seconds has to end it, or the car would drive
// on for good.
TEST_F(CrossroadTest, ARedCarFacingAwayGivesUpWithAnError) {
    RedCar* car = nullptr;
    world.Construct("RedCar", [&](Node& n) {
        world.CreateNode("Body", &n);
        car = n.AddComponent<RedCar>();
    });
    // The recorder has to exist before the car sets off, so that it catches the error logged when
    // the approach is given up.
    LogRecorder log;
    car->ReInit(Vector3(0, 0, 40));
    car->StartMovement();
    StepSeconds(world, 62);
    EXPECT_EQ(car->CurrentPhase(), RedCar::Phase::Done);
    EXPECT_THAT(log.Of(LogLevel::Error), ::testing::Contains(::testing::HasSubstr("did not come within 17 units")));
}

// The view check raises an event, a listener answers it with BlowKiss, and hasKiss blocks further
// kisses until the next visit. ReInit and StartMovement can be called again without a stop in
// between, so they must replace the running check and watch instead of adding to them.
TEST_F(CrossroadTest, TheLadyBlowsOneKissPerVisitWithOneViewCheckAndOneHideWatch) {
    auto* sees = world.Assets().Create<VoidEvent>("Sees");
    Lady* lady = nullptr;
    ViewField* view = nullptr;
    world.Construct("Lady", [&](Node& n) {
        n.SetRotation(Math::AngleAxis(180, Math::kUp));
        Node* figure = world.CreateNode("LadyView", &n);
        (void)figure;
        n.AddComponent<LadyMovement>()->speed = 1.4f;
        view = n.AddComponent<ViewField>();
        view->viewAngle = 40;
        view->onTargetInRange = Ref<VoidEvent>(sees);
        lady = n.AddComponent<Lady>();
        lady->ladyView = Ref<Node>(figure);
    });
    int kisses = 0;
    world.Construct("Listener", [&](Node& n) {
        auto* l = n.AddComponent<VoidListener>();
        l->SetGameEvent(sees);
        l->Response().AddListener([&, lady]() {
            const bool had = lady->hasKiss();
            lady->BlowKiss();
            // The listener may be called many times in a visit, so only a change of hasKiss from
            // false to true counts as a kiss.
            if (!had && lady->hasKiss()) ++kisses;
        });
    });
    Step(world);
    for (int visit = 0; visit < 3; ++visit) {
        lady->ReInit(Vector3(0, 0, 10));
        lady->StartMovement();
        Step(world, 30);
    }
    EXPECT_EQ(kisses, 3);  // the player, in front of her, is in view: once per visit
    // One check every 0.05 s makes 20 in the next 60 frames; three left running side by side would
    // make 60.
    const int checks = view->Checks();
    Step(world, 60);
    // Each visit replaced the view check: one check every 0.05 s, not one per visit.
    EXPECT_NEAR(view->Checks() - checks, 20, 1);
    EXPECT_TRUE(lady->IsWatchingToHide());

    // Out of the box around the camera she is hidden and stops.
    lady->node().SetPosition(Vector3(0, 0, -40));
    // Moving her does not hide her by itself. The running watch has to notice the new position on
    // a later frame, and it then ends itself.
    Step(world, 2);
    EXPECT_FALSE(lady->IsWatchingToHide());
    EXPECT_FALSE(lady->ladyView->ActiveSelf());
    EXPECT_FALSE(lady->GetComponent<LadyMovement>()->canMove);

    // The view: within 40 degrees of -z; with the distance check only near.
    EXPECT_TRUE(view->InView(Vector3(0, 0, -1), 100));
    // The angle counts to each side of her forward direction: this point is about 27 degrees off
    // and is seen, the next is about 63 degrees off and is not. A full cone of 40 degrees would
    // reach only 20 to each side and miss both.
    EXPECT_TRUE(view->InView(Vector3(0.5f, 0, -1), 100));
    EXPECT_FALSE(view->InView(Vector3(1, 0, -0.5f), 100));
    EXPECT_FALSE(view->InView(Vector3(0, 0, 1), 1));
    // Until this flag is set the distance is ignored, which is why points at 100 units passed
    // above.
    view->checkByDistance = true;
    view->viewDistance = 5;
    EXPECT_FALSE(view->InView(Vector3(0, 0, -1), 6));
    EXPECT_TRUE(view->InView(Vector3(0, 0, -1), 4));
}

// The driver's event is raised on each entry while multiActive is set, and otherwise once until
// ResetNPC. The ride window compares the vegetable count with a price of 10.
TEST_F(CrossroadTest, TheDriverAnswersThePlayerAndTheRideWindowShowsWhatIsAffordable) {
    auto* close = world.Assets().Create<VoidEvent>("Close");
    Recorder<Void> heard;
    close->RegisterListener(&heard);
    Driver* driver = nullptr;
    world.Construct("Driver", [&](Node& n) {
        n.SetPosition(Vector3(0, 0, 30));
        auto* box = n.AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(4, 3, 4));
        driver = n.AddComponent<Driver>();
        driver->onPlayerCloseToDriver = Ref<VoidEvent>(close);
    });
    auto* body = player->AddComponent<SphereCollider>();
    body->SetRadius(0.5f);
    for (bool multi : {true, false}) {
        heard.values.clear();
        driver->multiActive = multi;
        // The reset lets the driver answer again in the second round, after the entries of the
        // first.
        driver->ResetNPC();
        for (int i = 0; i < 2; ++i) {
            player->SetPosition(Vector3(0, 1, 30));
            Step(world, 3);
            player->SetPosition(Vector3(0, 1, 0));
            // The player has to be seen outside the box for a few frames, or the next move in
            // would not count as a new entry.
            Step(world, 3);
        }
        EXPECT_EQ(heard.values.size(), multi ? 2u : 1u);
    }

    LevelManager* lm = AddOneFieldLevelManager(world);
    Step(world);
    Node* yes = world.CreateNode("Available");
    Node* no = world.CreateNode("Unavailable");
    Node* have = world.CreateNode("Have");
    auto* haveText = have->AddComponent<Text>();
    // The two counts lie on either side of the price. Both passes share the same nodes, so the
    // second window has to switch one button on and the other off, and it does so during
    // Construct, with no frame stepped.
    for (int vegetables : {9, 10}) {
        lm->SetVegetableCount(vegetables);
        world.Construct("RideWindow", [&](Node& n) {
            auto* w = n.AddComponent<DriverWindowHandler>();
            w->availableButton = Ref<Node>(yes);
            w->unavailableButton = Ref<Node>(no);
            w->curentAmountView = Ref<Text>(haveText);
        });
        EXPECT_EQ(yes->ActiveSelf(), vegetables >= 10);
        EXPECT_EQ(no->ActiveSelf(), vegetables < 10);
        EXPECT_EQ(haveText->text, std::to_string(vegetables));
    }
}

TEST_F(CrossroadTest, TheHayTruckParksDrivesAboutThirtyUnitsAndItsDoorSwings) {
    HayTruck* truck = nullptr;
    Driver* driver = nullptr;
    Node* view = nullptr;
    world.Construct("HayTruck", [&](Node& n) {
        n.SetPosition(Vector3(0, 0.5f, -100));
        view = world.CreateNode("TruckView", &n);
        Node* d = world.CreateNode("Driver", &n);
        driver = d->AddComponent<Driver>();
        driver->multiActive = false;
        truck = n.AddComponent<HayTruck>();
        truck->truckView = Ref<Node>(view);
        truck->driver = Ref<Driver>(driver);
    });
    EXPECT_FALSE(view->ActiveSelf());
    EXPECT_FALSE(driver->node().ActiveSelf());
    truck->Replace(Vector3(10, 3, 20));
    // Only x and z are taken from the target; the truck keeps its own height of 0.5.
    EXPECT_EQ(truck->node().Position(), Vector3(10, 0.5f, 20));
    EXPECT_TRUE(view->ActiveSelf() && driver->node().ActiveSelf());
    truck->StartDrive();
    StepSeconds(world, 5);
    // 1 s of smooth acceleration to 10 (5 units), then 2.5 s at 10 (25 units).
    EXPECT_NEAR(truck->node().Position().z, 50.0f, 0.4f);
    EXPECT_FALSE(truck->IsDriving());
    // Unlike the red car, the truck stays visible where its drive ends.
    EXPECT_TRUE(view->ActiveSelf());
    truck->Replace(Vector3(0, 0, 0));
    EXPECT_NEAR(truck->node().Position().z, 0.0f, 1e-5f);
    EXPECT_FALSE(driver->IsActivated());

    Node* hinge = world.CreateNode("Door");
    // The hinge starts with a tilt about x to show that the swing changes only the y angle and
    // keeps the rest of the rotation.
    hinge->SetLocalEulerAngles(Vector3(5, 0, 0));
    auto* door = hinge->AddComponent<HayTruckDoor>();
    auto* closed = world.Assets().Create<VoidEvent>("Closed");
    Recorder<Void> closes;
    closed->RegisterListener(&closes);
    door->onClosed = Ref<VoidEvent>(closed);
    door->Open();
    Step(world, 40);
    EXPECT_NEAR(hinge->LocalEulerAngles().y, 75.0f, 0.1f);
    EXPECT_NEAR(hinge->LocalEulerAngles().x, 5.0f, 0.1f);
    door->Close();
    // The recorder was listening during Open as well, so a count of one also shows that opening
    // raises nothing.
    EXPECT_EQ(closes.values.size(), 1u);  // at once, when the closing starts
    Step(world, 40);
    EXPECT_NEAR(hinge->LocalEulerAngles().y, 0.0f, 0.1f);
}

}  // namespace
}  // namespace gr::test
