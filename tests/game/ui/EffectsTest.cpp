// Decorative effects: the beam over a garage door, light flashes, sparkles, flares, spins, the
// bonus button, the collect refresh and the frame-rate display.
#include "engine/core/Curve.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/GameEvent.h"
#include "game/ui/BeamLightHandler.h"
#include "game/ui/FadeOutCarSparkle.h"
#include "game/ui/LightSplash.h"
#include "game/ui/UIBonusAvailable.h"
#include "game/ui/UIFPSCount.h"
#include "game/ui/UIFlareHandler.h"
#include "game/ui/UISpin.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/ui/AudioClipsData.h"
#include "game/vehicles/Garages.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Builds a fresh World for each scenario, wires effect components to nodes by setting their fields
// directly, advances a counted number of frames, and then reads what the component left on a
// material, light, rect, text or button. The test hands the frame time to Step, so expected values
// follow from plain arithmetic: 30 frames of 1/60 s are half a second. Where the time scale is
// changed, the point is to tell effects that run on the real clock from those that follow game
// time.
constexpr float kDt = 1.0f / 60;

TEST(BeamLight, SlidesInThenPulsesAndClosingDuringTheSlideStopsOnlyThePulse) {
    World w;
    Node* n = w.CreateNode("beam");
    auto* r = n->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<Material>());
    auto* beam = n->AddComponent<BeamLightHandler>();
    // One frame lets the component start; only then does the beam hold its resting offset and
    // scale.
    Step(w, 1, kDt);
    EXPECT_EQ(beam->Offset(), Vector2(0, -0.3f));
    EXPECT_EQ(beam->Scale(), Vector2(0.94f, 1.1f));

    beam->OnDoorOpening();
    Step(w, 30, kDt);  // half-way through the one-second slide: the smooth step is at its middle
    // A smooth step is steepest in its middle, 1.5 times the average speed, so one frame moves the
    // offset by about 0.3 x 1.5 / 60 = 0.0075. The tolerance therefore forgives two frames, not
    // more.
    EXPECT_NEAR(beam->Offset().y, -0.15f, 0.02f);
    EXPECT_FALSE(beam->IsPulsing());
    beam->OnDoorClosing();  // closing mid-slide: the offset jumps back, the slide goes on
    // 30 + 35 = 65 frames, five more than the one-second slide needs, so the slide has ended and
    // the pulse has begun in spite of the close in between.
    Step(w, 35, kDt);
    EXPECT_EQ(beam->Offset(), Vector2(0));
    EXPECT_TRUE(beam->IsPulsing());
    // The pulse swings the scale between the initial and the target scale.
    float lo = 10, hi = -10;
    // 180 frames are three seconds, sampled frame by frame to catch both ends of the swing. The
    // starting values 10 and -10 lie outside any expected scale, so the first sample replaces
    // both.
    for (int i = 0; i < 180; ++i) {
        Step(w, 1, kDt);
        lo = std::min(lo, beam->Scale().y);
        hi = std::max(hi, beam->Scale().y);
    }
    EXPECT_NEAR(lo, 1.1f, 0.02f);
    EXPECT_NEAR(hi, 1.5f, 0.02f);

    // With the slide over, closing has only the pulse to stop. Scale and offset are read without a
    // frame in between, so the reset must happen inside the call.
    beam->OnDoorClosing();
    EXPECT_FALSE(beam->IsPulsing());
    EXPECT_EQ(beam->Scale(), Vector2(0.94f, 1.1f));
    EXPECT_EQ(beam->Offset(), Vector2(0, -0.3f));
    const Vector2 scale = beam->Scale();
    Step(w, 20, kDt);
    EXPECT_EQ(beam->Scale(), scale);  // the pulse stays stopped
}

TEST(LightSplash, FollowsTheCurveFromWhiteToItsColourAndEndsWhite) {
    struct Case {
        const char* what;
        std::vector<CurveKey> keys;
        float checkAt;           // seconds after Run
        float intensity;         // expected at checkAt
        float redAt;             // expected red channel at checkAt (colour is pure blue)
    };
    // Red falls from 1 to 0 while the curve climbs from 1 to 2, so 1.5 lies half-way and gives
    // 0.5. The curves are flat up to their last key, which keeps the results independent of the
    // exact frame.
    const Case cases[] = {
        {"below 1 shows white", {{0, 0.5f}, {1, 0.5f}}, 0.5f, 0.5f, 1.0f},
        {"2 or more shows the colour", {{0, 2.5f}, {1, 2.5f}}, 0.5f, 2.5f, 0.0f},
        {"between blends", {{0, 1.5f}, {1, 1.5f}}, 0.5f, 1.5f, 0.5f},
        {"a curve ending at 0 only sets white at 1", {{0, 3.0f}}, 0.1f, 1.0f, 1.0f},
        {"after the end: white at 1", {{0, 3.0f}, {0.2f, 3.0f}}, 0.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        World w;
        Node* n = w.CreateNode("flash");
        auto* light = n->AddComponent<Light>();
        // 7 matches none of the expected intensities, so a light that the effect never wrote to
        // fails the check.
        light->intensity = 7;
        auto* s = n->AddComponent<LightSplash>();
        s->_curve = Curve(c.keys);
        s->_color = Color(0, 0, 1);
        Step(w, 1, kDt);
        s->Run();
        // The cast drops any fraction and may lose a frame to float rounding. That is harmless
        // because each check lies well away from the moment its curve ends.
        Step(w, static_cast<int>(c.checkAt / kDt), kDt);
        EXPECT_NEAR(light->intensity, c.intensity, 1e-4f) << c.what;
        EXPECT_NEAR(light->color.r, c.redAt, 1e-4f) << c.what;
    }
}

TEST(FadeOutCarSparkle, OpacityRisesToJustUnderHalfAndRestartsOnFadeOut) {
    World w;
    Node* a = w.CreateNode("a");
    Node* b = w.CreateNode("b");
    for (Node* n : {a, b}) n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    Node* host = w.CreateNode("sparkle");
    // The node stays inactive until both targets are set, because enabling it starts the rise and
    // the rise needs them.
    host->SetActive(false);
    auto* sparkle = host->AddComponent<FadeOutCarSparkle>();
    sparkle->fadeObj1 = Ref<Node>(a);
    sparkle->fadeObj2 = Ref<Node>(b);
    host->SetActive(true);  // enabling starts the rise
    // Looks the material up anew on each call, so the reading stays right even if the renderer
    // swaps its material.
    auto alpha = [&](Node* n) { return n->GetComponent<MeshRenderer>()->GetMaterial()->GetMainColor().a; };
    EXPECT_NEAR(alpha(a), 0.0f, 1e-6f);
    Step(w, 15, kDt);
    EXPECT_NEAR(alpha(a), 0.25f, 0.02f);
    EXPECT_NEAR(alpha(b), alpha(a), 1e-6f);
    // 75 frames have now passed. At the early pace of 0.25 in 15 frames the opacity would be 1.25;
    // the bounds below show that it has stopped a little above one half.
    Step(w, 60, kDt);
    EXPECT_LT(alpha(a), 0.55f);
    EXPECT_GT(alpha(a), 0.5f);
    sparkle->FadeOut();
    // Read without a frame in between: the restart from zero is immediate.
    EXPECT_NEAR(alpha(a), 0.0f, 1e-6f);
}

TEST(UIFlare, SlidesForItsCoolDownJumpsBackAndRestartsFromZeroWhenEnabled) {
    World w;
    Node* n = w.CreateNode("flare");
    auto* rect = n->AddComponent<RectTransform>();
    n->AddComponent<UIFlareHandler>();
    Step(w, 42, kDt);  // 0.7 s at 10 units a second, on the real clock
    EXPECT_NEAR(rect->anchoredPosition.x, 7.0f, 0.2f);
    w.GetTime().timeScale = 0;  // the real clock goes on while the game is paused
    // Frame 45 is 0.75 s, where an unbroken slide would read 7.5 and a paused one would stay at 7.
    // A value under 1 therefore proves both the jump back and the real clock.
    Step(w, 3, kDt);
    EXPECT_LT(rect->anchoredPosition.x, 1.0f);  // back at the start and sliding again
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_NEAR(rect->anchoredPosition.x, 0.0f, 0.2f);
    // 21 frames are 0.35 s, or 3.5 units at 10 a second. The time scale is still 0, so the
    // restarted slide runs on the real clock too.
    Step(w, 21, kDt);
    EXPECT_NEAR(rect->anchoredPosition.x, 3.5f, 0.2f);
}

TEST(UISpin, KeepsItsOwnSpinRelativeToTheWorldUnderATurningParent) {
    World w;
    Node* parent = w.CreateNode("parent");
    Node* n = w.CreateNode("spinner", parent);
    auto* spin = n->AddComponent<UISpin>();
    spin->_speed = 90;
    Step(w, 1, kDt);  // starts from its own up axis: no jump on the first frame
    const Vector3 up0 = n->Up();
    // Were the parent's 300° added to the spinner's 90°, the total would be 390° and the angle
    // would read 30°; turning the other way it would read 150°. Only a spin kept relative to the
    // world gives 90°.
    for (int i = 0; i < 60; ++i) {
        parent->Rotate(Math::kForward, 5, Space::Self);  // the parent turns 300° about the same axis
        Step(w, 1, kDt);
    }
    // One second at 90°/s, whatever the parent did.
    EXPECT_NEAR(Math::Angle(up0, n->Up()), 90.0f, 2.0f);
}

TEST(Rotations, BeamsTurnOnTheRealClockAndEffectsByDirection) {
    World w;
    Node* beams = w.CreateNode("beams");
    beams->AddComponent<UIBeamsRotation>()->_speed = 30;
    Node* fx = w.CreateNode("fx");
    fx->AddComponent<FxRotation>()->dir = -2;
    // Half speed separates the two clocks: on game time the beams would reach only 15°, and on
    // real time the other node would reach -50°.
    w.GetTime().timeScale = 0.5f;
    Step(w, 60, kDt);
    EXPECT_NEAR(Math::Angle(Math::kUp, beams->Up()), 30.0f, 0.5f);          // real time: 1 s
    EXPECT_NEAR(Math::SignedAngle(Math::kForward, fx->Forward(), Math::kUp), -25.0f, 0.5f);  // -2 x 25 x 0.5 s
}

TEST(UIBonusAvailable, UsableFromTwentyFiveStarsWhateverTheSign) {
    World w;
    Node* n = w.CreateNode("bonus");
    auto* button = n->AddComponent<Button>();
    auto* bonus = n->AddComponent<UIBonusAvailable>();
    // The cases run on one button, so the flag must go both ways. INT32_MIN is there because its
    // magnitude, 2147483648, does not fit in a 32-bit int and a plain negation would overflow.
    const std::pair<int, bool> cases[] = {{-30, true}, {24, false}, {25, true}, {-24, false}, {0, false}, {INT32_MIN, true}};
    for (auto [stars, usable] : cases) {
        bonus->OnStarCollect(stars);
        EXPECT_EQ(button->interactable, usable) << stars;
    }
}

TEST(UICollectEventHandler, RaisesOnlyForAPositiveCount) {
    World w;
    auto* refresh = w.Assets().Create<VoidEvent>("refresh");
    int raised = 0;
    struct Counter : IGameEventListener<Void> {
        int* n;
        void OnEventRaised(const Void&) override { ++*n; }
    } counter;
    // The pointer has no initial value, so it must be set before the listener can be called.
    counter.n = &raised;
    refresh->RegisterListener(&counter);
    auto* h = w.CreateNode("collect")->AddComponent<UICollectEventHandler>();
    h->HandleCollect(3);  // no channel yet: nothing, no crash
    h->onUIUpdate = Ref<VoidEvent>(refresh);
    // Only 1 and 12 are positive, which makes two raises: one for each call, not one for each
    // collected item.
    for (int count : {0, -5, 1, 12}) h->HandleCollect(count);
    EXPECT_EQ(raised, 2);
    // The channel holds the address of a local that is destroyed before the world, so it has to be
    // taken off the list first.
    refresh->UnregisterListener(&counter);
}

TEST(UIFPSCount, ShowsTheAverageOfSixteenFrameRatesRoundedHalfToEven) {
    struct Case {
        const char* what;
        std::vector<float> frames;  // real frame times, in order
        int shown;
    };
    std::vector<float> steady(16, 1.0f / 60);
    // Averaging frame times instead of rates would give 16 / 0.31 s, about 52, so this case tells
    // the two methods apart.
    std::vector<float> mixed(15, 0.02f);
    mixed.push_back(0.01f);  // (15 x 50 + 100) / 16 = 53.125
    std::vector<float> half(16, 0.02f);
    half[0] = 1.0f / 58;  // (58 + 15 x 50) / 16 = 50.5: halves go to the even neighbour
    std::vector<float> withZero = steady;
    withZero.insert(withZero.begin() + 3, 0.0f);  // a frame that took no time is skipped
    const Case cases[] = {{"steady 60", steady, 60}, {"one fast frame", mixed, 53}, {"a half", half, 50}, {"zero frame", withZero, 60}};
    for (const Case& c : cases) {
        World w;
        Node* n = w.CreateNode("fps");
        auto* text = n->AddComponent<Text>();
        auto* fps = n->AddComponent<UIFPSCount>();
        // No warm-up frame here: each Step is itself a sample, and the sixteenth one that counts
        // completes the average.
        for (float dt : c.frames) Step(w, 1, dt);
        EXPECT_EQ(fps->Shown(), c.shown) << c.what;
        EXPECT_EQ(text->text, std::to_string(c.shown)) << c.what;
    }
}

TEST(GarageDoor, LetsItsBeamOutWhenItOpensAndIsHeardWhenItMoves) {
    World w;
    auto* clip = w.Assets().Create<AudioClip>("door_roll");
    clip->SetSamples(std::vector<float>(2205, 0.1f), 22050);
    auto* set = w.Assets().Create<AudioClipsData>("door");
    set->_audioClips.emplace_back(clip);
    std::vector<PlayedSound> played;
    w.System<AudioSystem>().RecordInto(&played);
    struct Case {
        const char* trigger;
        bool heard;
    };
    // The first trigger shows a door that is already open, so it lights the beam without a sound.
    // The other two move the door and must be heard.
    for (const Case& c : {Case{"DoorStaticOpen", false}, Case{"DoorFall", true}, Case{"DoorOpen", true}}) {
        played.clear();
        Node* garage = w.CreateNode("Garage");
        Node* hinge = w.CreateNode("Door", garage);
        Node* pool = w.CreateNode("Beam", garage);
        pool->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        auto* beam = pool->AddComponent<BeamLightHandler>();
        // The source must not start by itself, or its own sound could be taken for the door's.
        garage->AddComponent<AudioSource>()->PlayOnAwake = false;
        auto* door = garage->AddComponent<GarageDoor>();
        door->_door = Ref<Node>(hinge);
        door->_beam = Ref<BeamLightHandler>(beam);
        door->_doorSound = Ref<AudioClipsData>(set);
        Step(w, 1, kDt);
        door->SetTrigger(c.trigger);
        // 70 frames outlast the beam's one-second slide, and the pulse begins only after that.
        Step(w, 70, kDt);
        EXPECT_TRUE(beam->IsPulsing()) << c.trigger << ": the light is out once the door is open";
        EXPECT_EQ(!played.empty(), c.heard) << c.trigger;
        // A garage taken away puts its light back.
        garage->SetActive(false);
        EXPECT_FALSE(beam->IsPulsing()) << c.trigger;
        w.Destroy(garage);
    }
    // The list is destroyed before the world because it was declared later, so the audio system
    // must let go of its pointer here.
    w.System<AudioSystem>().RecordInto(nullptr);
}

}  // namespace
}  // namespace gr::test
