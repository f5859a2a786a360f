// Roadside pieces: the bystander's cheer and star, the greeter once per enabling, the plate,
// the cloud's guards, the axis follower, falling objects and field borders.
#include "WorldTestSupport.h"

#include "engine/scene/Template.h"
#include "game/world/Roadside.h"

namespace gr::test {
namespace {

using RoadsideTest = WorldLifeTest;

// Runs the small roadside components one by one, each test in a World of its own, and reads back
// event counts, positions and active flags. Nodes are moved by hand to stand for a saw or a foot,
// and Step lets triggers, delays and movements run before the result is checked. Several tests
// repeat an action to show that state is reset or cancelled properly, so the order of moves and
// steps matters.
TEST_F(RoadsideTest, TheBystanderCheersEveryFewLevelsAndTossesAStarHalfASecondLater) {
    for (int level = 1; level <= 16; ++level) EXPECT_EQ(PraiseNPC::CheersAt(level, 5), level == 5 || level == 10 || level == 15) << level;
    // A level step that is not positive never cheers (and divides nothing by zero).
    EXPECT_FALSE(PraiseNPC::CheersAt(10, 0));
    EXPECT_FALSE(PraiseNPC::CheersAt(0, 0));
    // In C++ 10 % -5 is 0, so a remainder test alone would cheer here; the sign of the step has to
    // be checked as well.
    EXPECT_FALSE(PraiseNPC::CheersAt(10, -5));

    World world;
    auto* star = world.Assets().Create<Template>("Star");
    star->build = [](Node& n) { n.SetName("Star"); };
    PraiseNPC* npc = nullptr;
    world.Construct("Bystander", [&](Node& n) {
        n.SetPosition(Vector3(4, 0, 0));
        npc = n.AddComponent<PraiseNPC>();
        npc->_starPrefab = Ref<Template>(star);
    });
    // The level step is left at the component's default, and level 4 must not cheer under it while
    // level 5 does.
    npc->OnLevelCompleted(4);
    npc->OnLevelCompleted(5);
    // Twenty frames are 0.33 s and twelve more make 0.53 s, which brackets the half second before
    // the star appears.
    Step(world, 20);
    EXPECT_EQ(world.FindNode("Star"), nullptr);
    Step(world, 12);
    Node* tossed = world.FindNode("Star");
    ASSERT_NE(tossed, nullptr);
    EXPECT_NEAR(Math::Distance(tossed->Position(), Vector3(4, 2, 1)), 0.0f, 1e-4f);  // forward + 2 up
}

TEST_F(RoadsideTest, TheGreeterGreetsOncePerEnabling) {
    World world;
    auto* greet = world.Assets().Create<VoidEvent>("Greet");
    Recorder<Void> greetings;
    greet->RegisterListener(&greetings);
    FatmanGreetingTrigger* fatman = nullptr;
    world.Construct("Fatman", [&](Node& n) {
        fatman = n.AddComponent<FatmanGreetingTrigger>();
        // The box reaches 2 units to each side, so the saw at x = 1 stays inside for the whole
        // test. The second greeting can therefore come only from the node being switched off and
        // on, not from a new entry.
        fatman->_triggerSize = Vector3(4, 2, 4);
        fatman->OnFatmanGreetings = Ref<VoidEvent>(greet);
    });
    MakeSaw(world, Vector3(1, 0, 0));
    Step(world, 30);
    EXPECT_EQ(greetings.values.size(), 1u);
    fatman->node().SetActive(false);
    fatman->node().SetActive(true);
    Step(world, 30);
    EXPECT_EQ(greetings.values.size(), 2u);
}

TEST_F(RoadsideTest, APlateSteppedOffAndOnWithinItsRiseStaysDown) {
    World world;
    PlateSwitch* plate = nullptr;
    world.Construct("Plate", [&](Node& n) {
        world.CreateNode("Top", &n);
        auto* box = n.AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(Vector3(2, 0.5f, 2));
        plate = n.AddComponent<PlateSwitch>();
    });
    Node* foot = world.CreateNode("Foot");
    foot->AddComponent<SphereCollider>()->SetRadius(0.3f);
    foot->SetPosition(Vector3(0, 0, 10));
    Step(world, 2);
    foot->SetPosition(Vector3(0));
    Step(world, 2);
    EXPECT_NEAR(plate->Plate()->LocalPosition().y, -0.1f, 1e-5f);
    foot->SetPosition(Vector3(0, 0, 10));
    // Ten frames catch the plate partway up, so that the foot returns while the rise is still
    // running.
    Step(world, 10);
    EXPECT_GT(plate->Plate()->LocalPosition().y, -0.1f);  // rising
    foot->SetPosition(Vector3(0));
    // Sixty frames are enough for a full rise, as the end of the test shows. A rise that was not
    // cancelled by the second step would have lifted the plate off -0.1 by now.
    Step(world, 60);
    EXPECT_NEAR(plate->Plate()->LocalPosition().y, -0.1f, 1e-5f);
    foot->SetPosition(Vector3(0, 0, 10));
    Step(world, 60);
    EXPECT_NEAR(plate->Plate()->LocalPosition().y, 0.0f, 1e-3f);
}

TEST_F(RoadsideTest, ACloudPopsUpOnlyForAPictureItHasAndWhileUnlocked) {
    World world;
    auto* popped = world.Assets().Create<VoidEvent>("Popped");
    Recorder<Void> pops;
    popped->RegisterListener(&pops);
    CloudPopUp* cloud = nullptr;
    world.Construct("Cloud", [&](Node& n) {
        cloud = n.AddComponent<CloudPopUp>();
        cloud->_onCloudPopUp = Ref<VoidEvent>(popped);
        // Two slots make 0 and 1 the valid indices; the slots stay unfilled, since only the index
        // is tested.
        cloud->_spriteBuffer.resize(2);
    });
    Step(world);
    cloud->PopUp(2);  // the buffer's length
    cloud->PopUp(-1);
    EXPECT_TRUE(pops.values.empty());
    cloud->Lock(true);
    cloud->PopUp(0);
    EXPECT_TRUE(pops.values.empty());
    cloud->Lock(false);
    cloud->PopUp(1);
    EXPECT_EQ(pops.values.size(), 1u);
}

TEST_F(RoadsideTest, FollowersFallingObjectsAndBorders) {
    World world;
    Node* target = world.CreateNode("Target");
    target->SetPosition(Vector3(10, 20, 30));
    FollowTargetPosition* follow = nullptr;
    world.Construct("Follower", [&](Node& n) {
        n.SetPosition(Vector3(1, 2, 3));
        follow = n.AddComponent<FollowTargetPosition>();
        follow->_target = Ref<Node>(target);
        follow->_offset = Vector3(5, 5, 5);
        // Only x is followed: 10 + 5 = 15, while y and z stay at 2 and 3 although the offset has
        // values for them too.
        follow->_x = true;
    });
    Step(world);
    EXPECT_EQ(follow->node().Position(), Vector3(15, 2, 3));

    Node* high = world.CreateNode("High");
    high->SetPosition(Vector3(0, -4.9f, 0));
    high->AddComponent<DestroyFalling>();
    Node* low = world.CreateNode("Low");
    low->SetPosition(Vector3(0, -5.1f, 0));
    low->AddComponent<DestroyFalling>();
    Step(world);
    EXPECT_NE(world.FindNode("High"), nullptr);
    // The nodes lie on either side of a limit at y = -5. The lower one is looked up by name
    // because its pointer must not be used once the node is destroyed.
    EXPECT_EQ(world.FindNode("Low"), nullptr);

    Node* border = world.CreateNode("Border");
    auto* b = border->AddComponent<DisableBorder>();
    b->_fieldIndex = 3;
    b->OnFieldCompleted(2);
    EXPECT_TRUE(border->ActiveSelf());
    b->OnFieldCompleted(3);
    EXPECT_FALSE(border->ActiveSelf());
}

}  // namespace
}  // namespace gr::test
