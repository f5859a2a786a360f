// Joystick, keyboard and camera of the player's input.
#include "tests/game/player/PlayerFixture.h"

#include "engine/render/Camera.h"
#include "game/player/PlayerInput.h"
#include "game/player/UIJoyStick.h"

#include <cmath>

namespace gr::test {
// A joystick of radius 100 pixels (base 200 wide, scale 1) with its knob (JoystickTest.cpp).
UIJoyStick* MakeTestJoystick(World& world);

namespace {

// Screen up becomes the diagonal between +x and +z, the way the camera looks, and each result has
// length 1 whatever the deflection. What counts is the length of the deflection: (0.05, 0.05)
// measures about 0.07 and is still, and exactly 0.1 is still too.
TEST(PlayerInputMapping, JoystickTurnsFortyFiveDegreesToUnitDirections) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector2 deflection;
        bool moves;
        Vector3 direction;
    } cases[] = {
        {{0, 1}, true, {h, 0, h}},       // up
        {{1, 0}, true, {h, 0, -h}},      // right
        {{0, -1}, true, {-h, 0, -h}},    // down
        {{-1, 0}, true, {-h, 0, h}},     // left
        {{0, 0.2f}, true, {h, 0, h}},    // past the dead zone: the size does not matter
        {{0, 0.1f}, false, {}},          // on the dead zone's edge
        {{0.05f, 0.05f}, false, {}},
        {{0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        // Filled with 9 so that a mapping which reports movement without writing a direction
        // fails.
        Vector3 d(9);
        ASSERT_EQ(PlayerInput::ToWorldDirection(c.deflection, d), c.moves) << c.deflection.x << "," << c.deflection.y;
        // Without movement only the return value matters; the direction is not checked.
        if (!c.moves) continue;
        EXPECT_NEAR(d.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);
        EXPECT_NEAR(d.z, c.direction.z, 1e-4f);
        EXPECT_NEAR(Math::Magnitude(d), 1.0f, 1e-5f);
    }
}

class InputTest : public PlayerTest {
protected:
    UIJoyStick* MakeJoystick() { return MakeTestJoystick(*world); }
    PlayerInput* MakeRig(CharacterControll* character, UIJoyStick* joy) {
        Node* rig = world->CreateNode("Rig");
        // The offset and the view direction are exact opposites, so the camera looks straight at
        // the character.
        rig->SetPosition(character->node().Position() + Vector3(-7, 12, -7));
        rig->SetRotation(Math::LookRotation(Vector3(7, -12, 7)));
        auto* cam = rig->AddComponent<Camera>();
        cam->fieldOfView = 65;
        auto* input = rig->AddComponent<PlayerInput>();
        input->SetJoyStick(joy);
        // A curve of constant zero adds no height, which keeps the camera at the 12 units of the
        // offset.
        input->SetCameraHeight(Curve::Constant(0));
        return input;
    }
    // Each call wraps the same world input, so a press made through one wrapper is still held when
    // the next one moves the pointer. The events take effect in the following Step.
    SyntheticInput synthetic() { return SyntheticInput(world->GetInput()); }
};

TEST_F(InputTest, MouseSteersThroughTheJoystickAndReleaseHidesIt) {
    CharacterControll* c = MakeCharacter();
    UIJoyStick* joy = MakeJoystick();
    MakeRig(c, joy);
    Step();
    // The stick has no fixed place: its base appears where the press begins.
    synthetic().MouseDown(Vector2(200, 200));
    Step();
    EXPECT_TRUE(joy->IsShown());
    EXPECT_EQ(joy->BasePosition(), Vector2(200, 200));
    synthetic().MouseMove(Vector2(200, 250));  // up, half the radius
    Step();
    const float h = std::sqrt(0.5f);
    // Normalised before comparing, because the direction has already lost some length by the end
    // of the frame.
    EXPECT_NEAR(Math::SafeNormalize(c->TargetDirection).x, h, 1e-4f);
    EXPECT_NEAR(Math::SafeNormalize(c->TargetDirection).z, h, 1e-4f);
    // 5 of 100 pixels is a deflection of 0.05, below the dead zone of 0.1, so no new direction is
    // written and the old one fades.
    synthetic().MouseMove(Vector2(205, 200));  // inside the dead zone: left to decay
    Step();
    EXPECT_LT(Math::Magnitude(c->TargetDirection), 1.0f);
    synthetic().MouseUp(Vector2(205, 200));
    Step();
    EXPECT_FALSE(joy->IsShown());
}

// Both pointers go down in the same frame, and the base appears at the touch. They then move
// differently, the mouse up and the finger right: following the mouse would give a positive z,
// following the finger a negative one.
TEST_F(InputTest, TouchWinsOverTheMouse) {
    CharacterControll* c = MakeCharacter();
    UIJoyStick* joy = MakeJoystick();
    MakeRig(c, joy);
    Step();
    synthetic().MouseDown(Vector2(500, 500));
    synthetic().TouchBegan(0, Vector2(100, 100));
    Step();
    EXPECT_EQ(joy->BasePosition(), Vector2(100, 100));
    synthetic().MouseMove(Vector2(500, 900));
    synthetic().TouchMoved(0, Vector2(200, 100));  // right
    Step();
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(Math::SafeNormalize(c->TargetDirection).x, h, 1e-4f);
    EXPECT_NEAR(Math::SafeNormalize(c->TargetDirection).z, -h, 1e-4f);
}

// W alone points to (h, 0, h) and Right to (h, 0, -h). In the sum z cancels, and normalising
// leaves (1, 0, 0), so two keys are no faster than one.
TEST_F(InputTest, KeysSteerWithoutTheJoystick) {
    CharacterControll* c = MakeCharacter();
    UIJoyStick* joy = MakeJoystick();
    MakeRig(c, joy);
    Step();
    synthetic().KeyDown(Key::W);
    synthetic().KeyDown(Key::Right);
    Step();
    EXPECT_FALSE(joy->IsShown());
    // Up and right together: straight along +x, at full speed.
    Step();
    // Held keys write the direction again every frame, so the speed stays at 1 instead of
    // decaying.
    EXPECT_FLOAT_EQ(c->Speed(), 1.0f);
    EXPECT_NEAR(Math::SafeNormalize(c->TargetDirection).x, 1.0f, 1e-5f);
    EXPECT_NEAR(c->TargetDirection.z, 0.0f, 1e-5f);
    synthetic().KeyUp(Key::W);
    synthetic().KeyUp(Key::Right);
    Step();
    // Taken after the frame that sees the release, so both lengths compared belong to coasting.
    const Vector3 coasting = c->TargetDirection;
    Step();
    EXPECT_LT(Math::Magnitude(c->TargetDirection), Math::Magnitude(coasting));
}

TEST_F(InputTest, CameraFollowsAndLocks) {
    CharacterControll* c = MakeCharacter();
    PlayerInput* input = MakeRig(c, MakeJoystick());
    Step();
    c->node().SetPosition(Vector3(10, 0, 10));
    // The camera eases toward its goal, and ten seconds bring it within a thousandth.
    Step(600);
    // Settled on the character plus the offset plus the lead along its forward (+z, speed 0).
    const Vector3 settled = input->node().Position();
    // The expected place is (3, 12, 7.2); the 4.2 of lead falls on z alone because the character
    // faces +z.
    EXPECT_NEAR(settled.x, 10 - 7, 1e-3f);
    EXPECT_NEAR(settled.y, 12, 1e-3f);
    EXPECT_NEAR(settled.z, 10 - 7 + 4.2f, 1e-3f);
    // Code 2 before any code 1 holds z at the stored 0.
    input->OnCameraLock(2);
    Step();
    EXPECT_EQ(input->node().Position().z, 0.0f);
    // Code 1 stores the z of the moment, which the frame before has just set to 0.
    input->OnCameraLock(1);
    const float lockedZ = input->node().Position().z;
    c->node().SetPosition(Vector3(20, 0, 40));
    Step(60);
    EXPECT_EQ(input->node().Position().z, lockedZ);
    // The lock holds z alone: x still follows, from 3 toward 20 - 7 = 13.
    EXPECT_GT(input->node().Position().x, settled.x);
    input->OnCameraLock(0);
    Step(60);
    // Once unlocked, z eases toward the character again, which now stands at 40.
    EXPECT_GT(input->node().Position().z, lockedZ);
}

TEST_F(InputTest, FieldOfViewEasesToTheLastTarget) {
    CharacterControll* c = MakeCharacter();
    PlayerInput* input = MakeRig(c, MakeJoystick());
    Step();
    Camera* cam = input->GetComponent<Camera>();
    input->OnMountGrassCutter(true);
    EXPECT_EQ(input->CameraSpeed(), 3.0f);
    Step(20);
    // A third of a second in, the view must lie strictly between 65 and 75, which shows that it
    // eases and does not jump.
    EXPECT_GT(cam->fieldOfView, 65.0f);
    EXPECT_LT(cam->fieldOfView, 75.0f);
    input->OnMountGrassCutter(false);  // both run; the last one started ends last
    Step(60);
    // Exact, because the last change to end leaves its target value itself and not something close
    // to it.
    EXPECT_EQ(cam->fieldOfView, 65.0f);
    EXPECT_EQ(input->CameraSpeed(), 2.0f);
}

TEST_F(InputTest, CameraKeepsACharacterHeldAgainstAWallInView) {
    // A key held into a wall: the character faces that way at full speed and goes nowhere, so
    // the camera settles on the whole lead. Sideways, on a portrait screen, that lead is wider
    // than the picture; up and down the screen it stays as it was.
    struct Case {
        Key key;
        float minX, maxX, minY, maxY;  // where the character may be seen, in the viewport
    } cases[] = {
        {Key::Right, 0.2f, 0.8f, 0.2f, 0.8f},
        {Key::Left, 0.2f, 0.8f, 0.2f, 0.8f},
        {Key::Up, 0.45f, 0.55f, 0.0f, 0.3f},  // the full lead ahead: the character low on screen
    };
    bool first = true;
    for (const Case& k : cases) {
        if (!first) {  // a fresh world for each key
            TearDown();
            SetUp();
        }
        first = false;
        CharacterControll* c = MakeCharacter();
        PlayerInput* input = MakeRig(c, MakeJoystick());
        Camera* cam = input->GetComponent<Camera>();
        Step();
        const Vector3 wall = c->node().Position();
        synthetic().KeyDown(k.key);
        for (int i = 0; i < 600; ++i) {
            Step();
            c->node().SetPosition(wall);
        }
        EXPECT_FLOAT_EQ(c->Speed(), 1.0f);
        const Vector3 v = cam->WorldToViewportPoint(c->node().Position());
        EXPECT_GT(v.x, k.minX) << KeyName(k.key);
        EXPECT_LT(v.x, k.maxX) << KeyName(k.key);
        EXPECT_GT(v.y, k.minY) << KeyName(k.key);
        EXPECT_LT(v.y, k.maxY) << KeyName(k.key);
    }
}

}  // namespace
}  // namespace gr::test
