// The ride-on mower's looks: grass thrown out behind in the colours being cut, dust from the
// wheels while it rolls, and wheels that steer toward where the rider wants to go.
#include "WorldTestSupport.h"

#include "engine/particles/ParticleSystem.h"
#include "game/player/CharacterControll.h"
#include "game/world/CarHandler.h"

namespace gr::test {
namespace {

using CarHandlerTest = WorldLifeTest;

TEST_F(CarHandlerTest, ThrowsGrassInTheCutColoursAndSteersItsWheels) {
    World world;
    CharacterControll* character = nullptr;
    CarHandler* handler = nullptr;
    ParticleSystem *left = nullptr, *right = nullptr, *dust = nullptr;
    Node *wheel = nullptr, *steering = nullptr;
    world.Construct("Character", [&](Node& root) {
        character = root.AddComponent<CharacterControll>();
        Node* mount = world.CreateNode("Mount", &root);
        auto make = [&](const char* name) { return world.CreateNode(name, mount)->AddComponent<ParticleSystem>(); };
        left = make("Left");
        right = make("Right");
        dust = make("Dust");
        wheel = world.CreateNode("Wheel", mount);
        steering = world.CreateNode("Steering", mount);
        handler = mount->AddComponent<CarHandler>();
        handler->_backwardParticles = {Ref<ParticleSystem>(left), Ref<ParticleSystem>(right)};
        handler->_wheelParticles = {Ref<ParticleSystem>(dust)};
        handler->_wheels = {Ref<Node>(wheel)};
        handler->_steeringWheel = Ref<Node>(steering);
    });
    Step(world);
    // The systems moved up beside the mount.
    EXPECT_EQ(left->node().Parent(), character->GetNode());
    EXPECT_FLOAT_EQ(dust->emission.rateOverDistance, 5.0f);
    EXPECT_FLOAT_EQ(left->emission.rateOverTime, 0.0f);

    const std::vector<Color> colours = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1), Color(0, 1, 1, 1)};
    handler->UpdateParticles(true, colours);
    EXPECT_FLOAT_EQ(left->emission.rateOverTime, 100.0f);
    EXPECT_EQ(left->main.startColor.min, Color(0.8f, 0, 0, 0.8f));
    EXPECT_EQ(right->main.startColor.min, Color(0, 0, 0.8f, 0.8f));  // index floor(5 / 2) = 2
    handler->UpdateParticles(true, {});  // mowing, but no colour: the colours stay
    EXPECT_EQ(left->main.startColor.min, Color(0.8f, 0, 0, 0.8f));
    handler->UpdateParticles(false, colours);
    EXPECT_FLOAT_EQ(right->emission.rateOverTime, 0.0f);

    // Facing +z, wanting +x: a right turn, clamped to 45 degrees.
    character->TargetDirection = Vector3(1, 0, 0);
    Step(world);
    EXPECT_FLOAT_EQ(handler->SteeringAngle(), 45.0f);
    EXPECT_NEAR(Math::Angle(wheel->LocalRotation(), Math::AngleAxis(45, Math::kUp)), 0.0f, 0.01f);
    // The steering wheel eases toward three times the angle (135 degrees), a twentieth of the
    // blend per frame.
    EXPECT_GT(Math::Angle(steering->LocalRotation(), Math::kIdentity), 3.0f);
    EXPECT_LT(Math::Angle(steering->LocalRotation(), Math::kIdentity), 8.0f);
    EXPECT_GT(Math::EulerAngles(steering->LocalRotation()).y, 0.0f);
    // Once the rider faces where it wants to go, the wheels are straight again.
    Step(world, 120);
    EXPECT_NEAR(handler->SteeringAngle(), 0.0f, 1.0f);

    handler->node().SetActive(false);
    EXPECT_FLOAT_EQ(dust->emission.rateOverDistance, 0.0f);
}

}  // namespace
}  // namespace gr::test
