// Rides on the mower that overlap: the booster, the mower car of a booster garage and the
// farmer's mower at the hay truck all raise the one mount channel. The player stays on the mower
// (camera wide and quick) until the last ride that runs has ended, whichever began first, and the
// mower keeps cutting grass meanwhile.
#include "AdsFixture.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameEventListener.h"
#include "game/grass/GrassMower.h"
#include "game/grass/GrassMowerMount.h"
#include "game/mowing/MowingFixture.h"
#include "game/player/CharacterControll.h"
#include "game/player/MountHold.h"
#include "game/player/PlayerInput.h"
#include "game/vehicles/MowerRide.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace gr::test {
namespace {

using ::testing::ElementsAre;

enum class Ride { Booster, Car, Hay };

const char* Name(Ride r) { return r == Ride::Booster ? "booster" : r == Ride::Car ? "car" : "hay ride"; }

class RideOverlapTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        MakeManagerAndAds();
        ads->Loaded(AdFormat::Rewarded);
        field = MakeField(world);
        channel = world.Assets().Create<BoolEvent>("Booster");
        channel->RegisterListener(&mountRec);

        world.Construct("Character", [&](Node& body) {
            character = body.AddComponent<CharacterControll>();
            mount = world.CreateNode("GrassCutterMount", &body);
            character->SetGrassCutterMount(mount);
            Listen(body, [c = Ref<CharacterControll>(character)](bool on) { if (c) c->OnMountGrassCutter(on); });
        });
        mount->SetActive(false);
        auto* fitter = world.CreateNode("MowerMount")->AddComponent<GrassMowerMount>();
        fitter->SetEnabled(false);
        fitter->FitMount(*mount);
        cutter = fitter->MountCutter();
        manager->Character = Ref<CharacterControll>(character);
        world.Construct("Main Camera", [&](Node& cam) {
            camera = cam.AddComponent<Camera>();
            camera->fieldOfView = PlayerInput::kWalkFieldOfView;
            input = cam.AddComponent<PlayerInput>();
            Listen(cam, [p = Ref<PlayerInput>(input)](bool on) { if (p) p->OnMountGrassCutter(on); });
        });

        world.Construct("BoosterPanel", [&](Node& n) {
            n.AddComponent<RectTransform>();
            booster = n.AddComponent<UIBoosterHandler>();
            booster->_boosterEvent = Ref<BoolEvent>(channel);
        });
        world.Construct("CarPanel", [&](Node& n) {
            n.AddComponent<RectTransform>();
            car = n.AddComponent<UIBoosterCarHandler>();
            car->_boosterEvent = Ref<BoolEvent>(channel);
        });
        world.Construct("HayTruck", [&](Node& n) {
            hay = n.AddComponent<MowerRide>();
            hay->_booster = Ref<BoolEvent>(channel);
        });
        Step(world, 1);
    }

    void Listen(Node& n, std::function<void(bool)> f) {
        auto* l = n.AddComponent<BoolListener>();
        l->SetGameEvent(channel);
        l->Response().AddListener([f = std::move(f)](const bool& on) { f(on); });
    }

    // Starts a ride of `seconds`; false when it was refused.
    bool Start(Ride r, float seconds) {
        if (r == Ride::Hay) {
            hay->_rideSeconds = seconds;
            return hay->Ride();
        }
        const std::size_t shows = ads->shows.size();
        if (r == Ride::Booster) {
            booster->_boostTime = seconds;
            booster->OnBoosterActivate();
        } else {
            car->_boostTime = seconds;
            car->OnBoosterActivate();
        }
        if (ads->shows.size() == shows) return false;
        ads->Displayed(AdFormat::Rewarded);
        ads->Reward();
        ads->Hidden(AdFormat::Rewarded);
        ads->Loaded(AdFormat::Rewarded);
        return true;
    }

    // Cells the mower's disc cuts with the rider put down on fresh grass.
    int MowFresh() {
        spot += 6;
        character->node().SetPosition(field->Params.GetPosition(Cell(20 + spot, 64)));
        Step(world, 1);
        if (!cutter->ActiveInHierarchy()) return 0;
        return GrassMower::Mow(*field, *cutter->GetComponent<SphereCollider>(), true);
    }

    void StepSeconds(float s) { test::StepSeconds(world, s); }

    FieldData* field = nullptr;
    BoolEvent* channel = nullptr;
    Recorder<bool> mountRec;
    CharacterControll* character = nullptr;
    Node* mount = nullptr;
    Node* cutter = nullptr;
    Camera* camera = nullptr;
    PlayerInput* input = nullptr;
    UIBoosterHandler* booster = nullptr;
    UIBoosterCarHandler* car = nullptr;
    MowerRide* hay = nullptr;
    int spot = 0;
};

struct Overlap {
    Ride first;
    float firstSeconds;
    Ride second;
    float secondSeconds;  // the second ride begins 2 s after the first
    bool secondRefused;
};

TEST_F(RideOverlapTest, ThePlayerRidesUntilTheLastRideEndsAndTheMowerCutsMeanwhile) {
    const Overlap cases[] = {
        {Ride::Booster, 10, Ride::Car, 20, false},   // the first ends first
        {Ride::Booster, 20, Ride::Car, 5, false},    // the first ends last
        {Ride::Car, 10, Ride::Booster, 20, false},
        {Ride::Car, 20, Ride::Booster, 5, false},
        {Ride::Hay, 10, Ride::Booster, 20, false},
        {Ride::Hay, 20, Ride::Car, 5, false},
        // The farmer lends no mower to a player already riding one.
        {Ride::Booster, 10, Ride::Hay, 20, true},
        {Ride::Car, 10, Ride::Hay, 20, true},
    };
    for (const Overlap& c : cases) {
        SCOPED_TRACE(std::string(Name(c.first)) + " then " + Name(c.second) + (c.firstSeconds < 2 + c.secondSeconds ? ", first ends first" : ", first ends last"));
        mountRec.values.clear();
        ASSERT_TRUE(Start(c.first, c.firstSeconds));
        StepSeconds(2);
        ASSERT_EQ(Start(c.second, c.secondSeconds), !c.secondRefused);
        const float firstEnd = c.firstSeconds;
        const float secondEnd = c.secondRefused ? firstEnd : 2 + c.secondSeconds;
        const float last = std::max(firstEnd, secondEnd);

        // A second past the ride that ends first: still riding, unless that was the only ride.
        StepSeconds(std::min(firstEnd, secondEnd) + 1 - 2);
        if (!c.secondRefused) {
            EXPECT_TRUE(character->IsMount);
            EXPECT_TRUE(mount->ActiveSelf());
            EXPECT_GT(MowFresh(), 15) << "the mower still cuts";
            EXPECT_EQ(input->CameraSpeed(), 3.0f);
            EXPECT_EQ(camera->fieldOfView, PlayerInput::kMountFieldOfView);
            EXPECT_EQ(MountHold::Riders(*channel), 1);
            StepSeconds(last - std::min(firstEnd, secondEnd));
        }
        // A second past the last ride: walking again, once.
        EXPECT_FALSE(character->IsMount);
        EXPECT_FALSE(mount->ActiveSelf());
        EXPECT_EQ(MowFresh(), 0);
        EXPECT_EQ(input->CameraSpeed(), 2.0f);
        EXPECT_EQ(camera->fieldOfView, PlayerInput::kWalkFieldOfView);
        EXPECT_THAT(mountRec.values, ElementsAre(true, false)) << "one mounting, one dismounting";
        EXPECT_EQ(MountHold::Riders(*channel), 0);
        EXPECT_FALSE(booster->IsRunning() || car->IsRunning() || hay->IsRiding());
        StepSeconds(3);  // the car's badge slides out
    }
}

TEST_F(RideOverlapTest, ARideWhoseClockGoesWithItsPanelLetsGoOfTheMower) {
    // The booster runs under the car's ride; the booster's panel goes away: the car still
    // carries the player, and its end puts the player back on foot.
    ASSERT_TRUE(Start(Ride::Car, 10));
    ASSERT_TRUE(Start(Ride::Booster, 30));
    StepSeconds(1);
    booster->node().SetActive(false);
    EXPECT_TRUE(character->IsMount);
    StepSeconds(10);
    EXPECT_FALSE(character->IsMount);
    EXPECT_THAT(mountRec.values, ElementsAre(true, false));
}

}  // namespace
}  // namespace gr::test
