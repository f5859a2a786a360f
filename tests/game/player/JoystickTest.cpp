// The on-screen joystick's knob and deflection. (Apart from the camera tests: the UI and the
// renderer each have their own rectangle type.)
#include "tests/game/player/PlayerFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerInput.h"
#include "game/player/UIJoyStick.h"

namespace gr::test {

UIJoyStick* MakeTestJoystick(World& world) {
    // A screen of canvas units, origin bottom-left, as the joystick's canvas gives it.
    Node* screen = world.CreateNode("Screen");
    auto* screenRect = screen->AddComponent<RectTransform>();
    screenRect->pivot = Vector2(0);
    screenRect->sizeDelta = Vector2(1080, 1920);
    Node* base = world.CreateNode("Joystick", screen);
    base->AddComponent<RectTransform>()->sizeDelta = Vector2(200);
    Node* knob = world.CreateNode("Knob", base);
    knob->AddComponent<RectTransform>()->sizeDelta = Vector2(80);
    return base->AddComponent<UIJoyStick>();
}

namespace {

class JoystickTest : public PlayerTest {};

TEST_F(JoystickTest, KnobStaysOnTheRing) {
    UIJoyStick* joy = MakeTestJoystick(*world);
    Step();
    joy->SwithcOn(Vector2(300, 300));
    EXPECT_EQ(joy->BasePosition(), Vector2(300, 300));
    EXPECT_FLOAT_EQ(joy->Radius(), 100.0f);
    // The first sample of a touch is the base itself: no direction, and no NaN.
    Vector3 d = joy->UpdatePosition(Vector2(300, 300));
    EXPECT_EQ(d, Vector3(0));
    d = joy->UpdatePosition(Vector2(350, 300));
    EXPECT_NEAR(d.x, 0.5f, 1e-5f);
    EXPECT_NEAR(glm::length(joy->KnobPosition() - Vector2(350, 300)), 0.0f, 1e-3f);
    // Far outside: the knob on the rim toward the finger, a deflection of length 1.
    d = joy->UpdatePosition(Vector2(300 + 600, 300 + 800));
    EXPECT_NEAR(glm::length(joy->KnobPosition() - Vector2(300 + 60, 300 + 80)), 0.0f, 1e-3f);
    EXPECT_NEAR(d.x, 0.6f, 1e-5f);
    EXPECT_NEAR(d.y, 0.8f, 1e-5f);
}

TEST_F(JoystickTest, FingerOnAButtonSteersOnlyOnceItSlidesOff) {
    CharacterControll* c = MakeCharacter();
    UIJoyStick* joy = MakeTestJoystick(*world);
    Node* rig = world->CreateNode("Rig");
    rig->AddComponent<PlayerInput>()->SetJoyStick(joy);
    // A button in the middle of the 540 x 960 screen.
    Node* canvas = world->CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    Node* button = world->CreateNode("Button", canvas);
    button->AddComponent<RectTransform>()->Anchor(Vector2(0.5f), Vector2(200, 200));
    button->AddComponent<Image>();
    Step();
    SyntheticInput input(world->GetInput());
    input.TouchBegan(0, Vector2(270, 480));
    Step();
    input.TouchMoved(0, Vector2(270, 560));
    Step();
    EXPECT_FALSE(joy->IsShown());
    EXPECT_EQ(c->TargetDirection, Vector3(0));
    input.TouchMoved(0, Vector2(270, 700));
    Step();
    EXPECT_TRUE(joy->IsShown());
    EXPECT_EQ(joy->BasePosition(), Vector2(270, 700));
    input.TouchMoved(0, Vector2(370, 700));
    Step();
    EXPECT_GT(c->TargetDirection.x, 0.5f);
}

}  // namespace
}  // namespace gr::test
