// The character's small companions and the saw bonus.
#include "tests/game/player/PlayerFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/player/AvoidNpc.h"
#include "game/player/CheracterDetector.h"
#include "game/player/SawBonus.h"
#include "game/player/SawCuttingResistance.h"
#include "game/player/StepSoundsHandler.h"
#include "game/ui/AudioClipsData.h"

#include <cmath>

namespace gr::test {
namespace {

// Turning toward a zero-length direction divides by zero and gives NaN, which then spreads through
// every later rotation. Checking all four parts catches it.
bool Finite(const Quaternion& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

using CompanionsTest = PlayerTest;

// The first hit by a character raises the channel and disables the volume; ResetTrigger arms both
// again. The callback is called directly here, past the disabled collider, so the count staying at
// 1 shows that the detector itself refuses a second report. A collider without a character does
// not use up the arming.
TEST_F(CompanionsTest, DetectorReportsTheCharacterOncePerArming) {
    CharacterControll* c = MakeCharacter();
    auto* body = c->node().AddComponent<SphereCollider>();
    Node* n = world->CreateNode("Detector");
    auto* volume = n->AddComponent<SphereCollider>();
    volume->SetTrigger(true);
    auto* detector = n->AddComponent<CheracterDetector>();
    auto* channel = world->Assets().Create<VoidEvent>("Detected");
    detector->onCheracterDetected = Ref<VoidEvent>(channel);
    int raised = 0;
    struct Listener : IGameEventListener<Void> {
        int* count = nullptr;
        void OnEventRaised(const Void&) override { ++*count; }
    } listener;
    listener.count = &raised;
    channel->RegisterListener(&listener);
    Node* stranger = world->CreateNode("Stranger");
    auto* other = stranger->AddComponent<SphereCollider>();
    detector->OnTriggerEnter(*other);
    EXPECT_EQ(raised, 0);
    detector->OnTriggerEnter(*body);
    detector->OnTriggerEnter(*body);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(volume->Enabled());
    detector->ResetTrigger();
    EXPECT_TRUE(volume->Enabled());
    detector->OnTriggerEnter(*body);
    EXPECT_EQ(raised, 2);
    // The world belongs to the fixture and outlives this local listener, so the channel must let
    // go of it first.
    channel->UnregisterListener(&listener);
}

// With the neighbour on the same spot there is no direction to turn away from, and the rotation
// must stay finite. Once it stands on the +x side the body's forward leans to -x, and after the
// exit it eases back to +z.
TEST_F(CompanionsTest, AvoidingANeighbourAtTheSamePlaceStaysFinite) {
    CharacterControll* c = MakeCharacter();
    Node* body = world->CreateNode("Avoid", &c->node());
    world->CreateNode("Look", body)->SetLocalPosition(Vector3(0, 0, 0));
    auto* avoid = body->AddComponent<AvoidNpc>();
    Node* npc = world->CreateNode("Npc");
    auto* npcCollider = npc->AddComponent<SphereCollider>();
    Step();
    avoid->OnTriggerEnter(*npcCollider);
    Step(5);
    EXPECT_TRUE(Finite(body->LocalRotation()));
    // Beside the character: the body turns away from it.
    npc->SetPosition(Vector3(1, 0, 1));
    Step(30);
    EXPECT_LT(body->Forward().x, -0.1f);
    avoid->OnTriggerExit(*npcCollider);
    Step(120);
    EXPECT_NEAR(body->Forward().z, 1.0f, 1e-3f);
}

// The opposite of avoiding: the cutter turns toward the object. A crate at the blade's very centre
// gives no direction and must leave the rotation finite. At (2, 0, 1.5), beside the cutter at z
// 1.5, it pulls forward to +x; once removed, the cutter eases back to +z.
TEST_F(CompanionsTest, CuttingResistanceTurnsTowardTheObjectAndBack) {
    CharacterControll* c = MakeCharacter();
    Node* cutter = world->CreateNode("Cutter", &c->node());
    cutter->SetLocalPosition(Vector3(0, 0, 1.5f));
    Node* probe = world->CreateNode("Probe", cutter);
    probe->SetLocalScale(Vector3(1));
    auto* resistance = probe->AddComponent<SawCuttingResistance>();
    Node* crate = world->CreateNode("Crate");
    crate->SetPosition(probe->Position());  // exactly at the blade's centre
    Step();
    resistance->AddObject(crate);
    Step(3);
    EXPECT_TRUE(Finite(cutter->Rotation()));
    crate->SetPosition(Vector3(2, 0, 1.5f));
    Step();
    EXPECT_GT(cutter->Forward().x, 0.1f);
    resistance->RemoveObject(crate);
    Step(120);
    EXPECT_NEAR(cutter->Forward().z, 1.0f, 1e-3f);
}

// The saws leave 120 degrees apart, starting from the bonus node's own heading: 90, 210 and 330.
// The node's turn to 90 shows that the spread follows it and is not fixed to the world.
TEST_F(CompanionsTest, BonusThrowsThreeSawsThatFlyForTenSeconds) {
    auto* t = world->Assets().Create<Template>("FlyingSaw");
    t->build = [](Node& root) { root.AddComponent<FlyingSaw>(); };
    Node* n = world->CreateNode("Bonus");
    n->SetRotation(Math::AngleAxis(90, Math::kUp));
    auto* bonus = n->AddComponent<SawBonus>();
    bonus->_sawPrefab = Ref<Template>(t);
    bonus->Activate();
    auto saws = world->FindObjectsOfType<FlyingSaw>();
    ASSERT_EQ(saws.size(), 3u);
    const float expected[] = {90, 210, 330};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(saws[i]->node().EulerAngles().y, expected[i], 1e-3f);
    Step(60);
    // The saws start at the origin, so the distance from it is the length flown: 10 units in 60
    // steps. Ten further seconds take them past their lifetime, and they must have removed
    // themselves.
    EXPECT_NEAR(Math::Magnitude(saws[0]->node().Position()), 10.0f, 0.1f);
    StepSeconds(10);
    EXPECT_TRUE(world->FindObjectsOfType<FlyingSaw>().empty());
}

// A set's index moves on when it plays, so the index tells which set a step used. OnGrass is read
// at each step: the first moves the grass set to 1, the second the concrete set. One step arrives
// as a named animation event, the other as a direct call, and both must lead to the same sound.
TEST_F(CompanionsTest, FootstepsPickTheSetOfTheGround) {
    CharacterControll* c = MakeCharacter();
    auto* source = c->node().AddComponent<AudioSource>();
    c->AudioSource = Ref<AudioSource>(source);
    auto clip = [&](const char* name) { return world->Assets().Create<AudioClip>(name); };
    auto* grass = world->Assets().Create<AudioClipsData>("grass");
    auto* concrete = world->Assets().Create<AudioClipsData>("concrete");
    for (AudioClipsData* set : {grass, concrete}) {
        // Playing in order makes the index predictable. With two clips, one step gives 1; a single
        // clip could wrap back to 0 and hide the step.
        set->_randomly = false;
        set->_volume = 0.5f;
        set->_audioClips = {Ref<AudioClip>(clip("a")), Ref<AudioClip>(clip("b"))};
    }
    auto* steps = c->node().AddComponent<StepSoundsHandler>();
    steps->_grassFootSteps = Ref<AudioClipsData>(grass);
    steps->_concreteFootSteps = Ref<AudioClipsData>(concrete);
    Step();
    c->OnGrass = true;
    AnimationEvent step;
    step.functionName = "FootStepEvent";
    steps->OnAnimationEvent(step);
    EXPECT_EQ(grass->Index(), 1);
    EXPECT_EQ(concrete->Index(), 0);
    c->OnGrass = false;
    steps->FootStepEvent();
    EXPECT_EQ(concrete->Index(), 1);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    // An empty set plays nothing and leaves the source alone.
    concrete->_audioClips.clear();
    // Differs from the sets' 0.5, so a volume written by the empty set would show.
    source->SetVolume(0.2f);
    steps->FootStepEvent();
    EXPECT_FLOAT_EQ(source->Volume(), 0.2f);
}

}  // namespace
}  // namespace gr::test
