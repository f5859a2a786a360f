// Covering windows open one after another and always give the timers and the sound back.
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelManager.h"
#include "game/core/Singleton.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/ui/UIFading.h"
#include "game/ui/UIHighlight.h"
#include "game/core/CoreTestSupport.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Opens and closes dialogues and fading panels in small fixed frames and watches what they share:
// the level manager's IsTimersFrozen flag and the master volume. A covering window sets the flag
// while it is open, and a second dialogue stays transparent until the first has closed. Panels
// also mute the sound, while sub-windows touch neither. The last test stands apart and times the
// sweeps of a highlight.
constexpr float kDt = 0.02f;

class WindowsTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The run's state only: a manager that never starts builds no road.
        manager = AddDisabledLevelManager(world);
        // The switch is static and may be left off by another test; with it off the master volume
        // would stay at 0 even with no window open.
        Audio::SetSoundOn(true);
    }

    // Wires up a dialogue without opening it; the test decides when by calling Enable, and the
    // order of those calls decides who waits.
    UIDialogueHandler* Dialogue(const char* name) {
        Node* n = world.CreateNode(name);
        auto* rect = n->AddComponent<RectTransform>();
        auto* d = n->AddComponent<UIDialogueHandler>();
        d->_canvasGroup = Ref<CanvasGroup>(n->AddComponent<CanvasGroup>());
        d->_rect = Ref<RectTransform>(rect);
        return d;
    }
    // A panel opens when its node is switched on, so the node is held off until _isSubWindow is
    // set.
    UIFading* Panel(const char* name, bool sub, bool active = true) {
        Node* n = world.CreateNode(name);
        n->SetActive(false);
        auto* f = n->AddComponent<UIFading>();
        f->_isSubWindow = sub;
        if (active) n->SetActive(true);
        return f;
    }
    void Run(float seconds) { test::StepSeconds(world, seconds, kDt); }
    bool Frozen() const { return manager->IsTimersFrozen; }

    World world;
    LevelManager* manager = nullptr;
};

TEST_F(WindowsTest, SecondDialogueWaitsTransparentUntilTheFirstHasClosed) {
    UIDialogueHandler* a = Dialogue("A");
    UIDialogueHandler* b = Dialogue("B");
    int interactable = 0;
    // Counts instead of setting a flag, so a second firing when B takes over from A would not go
    // unnoticed.
    b->InteractableEnabled.Add([&] { ++interactable; });
    a->Enable();
    b->Enable();
    EXPECT_TRUE(Frozen());
    Run(0.5f);
    EXPECT_FLOAT_EQ(a->_canvasGroup->alpha, 1);
    // B has popped (and accepts input) although it is still waiting, transparent.
    EXPECT_FLOAT_EQ(b->_canvasGroup->alpha, 0);
    EXPECT_EQ(interactable, 1);
    EXPECT_FLOAT_EQ(b->_rect->localScale().x, 1);

    a->Diasable();
    Run(0.3f);
    EXPECT_FALSE(a->node().ActiveSelf());
    EXPECT_TRUE(Frozen());  // B took over
    Run(0.3f);
    EXPECT_FLOAT_EQ(b->_canvasGroup->alpha, 1);
    b->Diasable();
    Run(0.3f);
    EXPECT_FALSE(Frozen());
}

TEST_F(WindowsTest, PopTakesTwoFadeTimesThenTheWindowAcceptsInput) {
    UIDialogueHandler* a = Dialogue("A");
    bool ready = false;
    a->InteractableEnabled.Add([&] { ready = true; });
    a->Enable();
    // The scale peaks at 1.2 after one fade time of 0.2 s and is back at 1 after two, so 0.36 s is
    // still too early and 0.46 s is enough.
    Run(0.2f);
    EXPECT_NEAR(a->_rect->localScale().x, 1.2f, 1e-4);
    EXPECT_FALSE(ready);
    Run(0.16f);
    EXPECT_FALSE(ready);  // still shrinking back at 0.36 s
    Run(0.1f);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(a->_canvasGroup->interactable);
    EXPECT_FLOAT_EQ(a->_rect->localScale().x, 1);
}

TEST_F(WindowsTest, ClosingClearsTheFlagEvenWhenSomeoneElseSetIt) {
    UIDialogueHandler* a = Dialogue("A");
    a->Enable();
    Run(0.5f);
    a->Diasable();
    // Set after closing has begun but before it has finished. The flag is a plain bool with no
    // count of owners, so the end of the close clears it whoever set it.
    manager->IsTimersFrozen = true;  // set meanwhile by another component
    Run(0.3f);
    EXPECT_FALSE(Frozen());
}

TEST_F(WindowsTest, AWindowSwitchedOffWhileCoveringGivesTheTimersBack) {
    UIDialogueHandler* a = Dialogue("A");
    a->Enable();
    Run(0.5f);
    // Skips Diasable and its fade, and no frame runs before the check: switching the node off must
    // clear the flag at once.
    a->node().SetActive(false);
    EXPECT_FALSE(Frozen());
    UIFading* panel = Panel("Shop", false);
    Run(0.5f);
    EXPECT_FLOAT_EQ(panel->Group()->alpha, 1);
    panel->node().SetActive(false);
    EXPECT_FALSE(Frozen());
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1);
    // A later window is not kept waiting.
    UIDialogueHandler* b = Dialogue("B");
    // Becomes opaque only if the two windows switched off above no longer count as open.
    b->Enable();
    Run(0.5f);
    EXPECT_FLOAT_EQ(b->_canvasGroup->alpha, 1);
}

TEST_F(WindowsTest, PanelsMuteWhileOpenAndSubWindowsLeaveFlagAndSoundAlone) {
    UIFading* shop = Panel("Shop", false);
    Run(0.5f);
    EXPECT_TRUE(Frozen());
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);

    // A sub-window does not queue behind the open shop, and closing it must not release the flag
    // or the mute that the shop still holds.
    UIFading* sub = Panel("Unlock", true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(sub->Group()->alpha, 1);  // opened at once inside the shop
    sub->Disable();
    Run(0.5f);
    EXPECT_FALSE(sub->node().ActiveSelf());
    EXPECT_TRUE(Frozen());
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);  // the shop still mutes

    shop->Disable();
    // A single frame, far too short for the fade, separates the sound's return from the end of the
    // close.
    world.Frame(kDt);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1);  // back as soon as it starts to close
    Run(0.5f);
    EXPECT_FALSE(Frozen());
    EXPECT_FALSE(shop->node().ActiveSelf());
}

TEST_F(WindowsTest, PanelDelayFollowsGameTimeAndFadesRealTime) {
    Node* n = world.CreateNode("Delayed");
    n->SetActive(false);
    auto* f = n->AddComponent<UIFading>();
    f->_delay = 0.5f;
    n->SetActive(true);
    // With game time stopped, a full second of frames uses up none of the 0.5 s delay, so the
    // panel stays transparent and has not frozen the timers.
    Time::SetTimeScale(0);
    Run(1.0f);
    EXPECT_FLOAT_EQ(f->Group()->alpha, 0);
    EXPECT_FALSE(Frozen());
    Time::SetTimeScale(1);
    // Covers the 0.5 s delay and leaves 0.3 s for the fade.
    Run(0.8f);
    EXPECT_FLOAT_EQ(f->Group()->alpha, 1);
}

TEST_F(WindowsTest, HighlightSweepsEveryDelayPlusDuration) {
    Node* n = world.CreateNode("Shine");
    n->AddComponent<RectTransform>();
    auto* h = n->AddComponent<UIHighlight>();
    h->_delay = 3;
    h->_duration = 0.5f;
    int sweeps = 0;
    bool was = false;
    for (int i = 0; i < static_cast<int>(10.6f / kDt); ++i) {
        world.Frame(kDt);
        // Counts only the change from idle to busy, since one sweep of 0.5 s spans about 25
        // frames.
        if (h->IsBusy() && !was) ++sweeps;
        was = h->IsBusy();
    }
    // The delay runs again after each sweep ends: 3, then 3 + 0.5 + 3 = 6.5, then 10. The next
    // would come at 13.5, past the 10.6 s run.
    EXPECT_EQ(sweeps, 3);  // at 3, 6.5 and 10
}

}  // namespace
}  // namespace gr::test
