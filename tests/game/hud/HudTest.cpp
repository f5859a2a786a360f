// The locations map, the level counter and the completion pop-up.
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/collectables/UICollectableCounter.h"
#include "game/core/LevelManager.h"
#include "game/core/Singleton.h"
#include "game/hud/UICompleteHandler.h"
#include "game/hud/UILevelCounter.h"
#include "game/hud/UILocationsHandler.h"
#include "game/core/CoreTestSupport.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Drives the three widgets frame by frame in a bare world and checks what they show at chosen
// moments. They take the current level from a disabled LevelManager, so a test calls AtLevel
// before it builds a widget and runs one frame before it reads anything. Run moves time on in
// steps of 0.02 seconds. Consecutive runs add up, so changing one wait shifts the moment of the
// checks after it.
constexpr float kDt = 0.02f;
// A completed level's dot has this colour. Dots still to be filled have the map's
// _transparentGreen.
const Color kGreen(0, 1, 0, 1);

class HudTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        manager = AddDisabledLevelManager(world);
        // The sprites must exist before Map is called, because it copies this list into the map.
        for (int i = 0; i < 3; ++i) sprites.push_back(world.Assets().Create<Sprite>("Location" + std::to_string(i)));
    }
    void Run(float seconds) { test::StepSeconds(world, seconds, kDt); }
    // The level is SavedLevel + CurrentFieldIndex + 1, solved here for the index: with nothing
    // saved, level 7 is index 6.
    void AtLevel(int level) { manager->CurrentFieldIndex = level - 1 - manager->SavedLevel(); }

    Image* MakeImage(Node* parent, const char* name) {
        Node* n = world.CreateNode(name, parent);
        n->AddComponent<RectTransform>();
        return n->AddComponent<Image>();
    }
    UILocationsHandler* Map() {
        Node* panel = world.CreateNode("Map");
        panel->AddComponent<RectTransform>()->sizeDelta = Vector2(1000, 300);
        auto* map = panel->AddComponent<UILocationsHandler>();
        map->_locationsCanvas = Ref<CanvasGroup>(panel->AddComponent<CanvasGroup>());
        // The bar stands outside the map's panel and has its own alpha, which must be back at 1
        // once the map has hidden again.
        map->_slider = Ref<CanvasGroup>(world.CreateNode("Bar")->AddComponent<CanvasGroup>());
        Node* dots = world.CreateNode("Levels", panel);
        map->_levelsCanvas = Ref<CanvasGroup>(dots->AddComponent<CanvasGroup>());
        Node* label = world.CreateNode("Label", panel);
        label->AddComponent<RectTransform>();
        map->_locationLabel = Ref<Text>(label->AddComponent<Text>());
        map->_currentLocation = Ref<Image>(MakeImage(panel, "Current"));
        map->_nextLocation = Ref<Image>(MakeImage(panel, "Next"));
        map->_switchLocation = Ref<Image>(MakeImage(panel, "Switch"));
        // Five dots, one for each level of a location.
        for (int i = 0; i < 5; ++i) map->_dots.emplace_back(MakeImage(world.CreateNode("Holder", dots), "Dot"));
        // Names and sprites go by the same location index, so both lists need the same length and
        // order.
        map->_locationsNames = {"A", "B", "C"};
        for (Sprite* s : sprites) map->_locationsSpites.emplace_back(s);
        return map;
    }
    Color DotColor(UILocationsHandler* map, int i) { return map->_dots[i]->color; }

    World world;
    LevelManager* manager = nullptr;
    std::vector<Sprite*> sprites;
};

TEST(UILocationsHandlerRules, LevelsMapToLocationsAndDots) {
    struct Case {
        int level, location, dot, completedDot;
    };
    // The location is (level - 1) / 5 % 3 and the dot (level - 1) % 5. Level 12 gives 11 / 5 = 2
    // and 11 % 5 = 1, while level 16 gives 15 / 5 = 3, which wraps to location 0.
    for (const Case c : {Case{1, 0, 0, 0}, Case{5, 0, 4, 4}, Case{6, 1, 0, 0}, Case{7, 1, 1, 1}, Case{12, 2, 1, 1}, Case{15, 2, 4, 4}, Case{16, 0, 0, 0}}) {
        EXPECT_EQ(UILocationsHandler::LocationOf(c.level), c.location) << c.level;
        EXPECT_EQ(UILocationsHandler::DotOf(c.level), c.dot) << c.level;
        EXPECT_EQ(UILocationsHandler::CompletedDot(c.level), c.completedDot) << c.level;
    }
}

TEST_F(HudTest, StartAtLevelSevenShowsTheSecondLocation) {
    AtLevel(7);
    UILocationsHandler* map = Map();
    world.Frame(kDt);
    EXPECT_EQ(map->LocationIndex(), 1);
    EXPECT_EQ(map->_currentLocation->sprite.Get(), sprites[1]);
    EXPECT_EQ(map->_nextLocation->sprite.Get(), sprites[2]);
    EXPECT_EQ(map->_locationsCanvas->GetComponent<RectTransform>()->anchoredPosition, map->HiddenPosition());
}

TEST_F(HudTest, PulseRequestLeavesTheMapHidden) {
    AtLevel(12);
    UILocationsHandler* map = Map();
    world.Frame(kDt);
    // -1 names no completed level and only asks for the current level's dot to pulse: level 12 has
    // dot 11 % 5 = 1.
    map->ShowLocationsUI(-1);
    Run(1.0f);
    EXPECT_EQ(map->PulsingDot(), 1);
    EXPECT_EQ(map->_locationsCanvas->GetComponent<RectTransform>()->anchoredPosition, map->HiddenPosition());
}

TEST_F(HudTest, CompletingLevelSixFillsDotZeroAndPulsesTheNext) {
    AtLevel(6);
    UILocationsHandler* map = Map();
    world.Frame(kDt);
    map->ShowLocationsUI(6);
    Run(0.6f);
    EXPECT_EQ(map->_locationsCanvas->GetComponent<RectTransform>()->anchoredPosition, Vector2(0));
    // After 0.6 seconds the map has slid in, but the dot is not filled yet. That is expected by
    // 1.8 seconds, with the next dot pulsing.
    EXPECT_NE(DotColor(map, 0), kGreen);
    Run(1.2f);
    EXPECT_EQ(DotColor(map, 0), kGreen);
    EXPECT_EQ(map->PulsingDot(), 1);
    Run(5.0f);  // hides again and stops everything
    EXPECT_EQ(map->_locationsCanvas->GetComponent<RectTransform>()->anchoredPosition, map->HiddenPosition());
    // -1 means that no dot pulses.
    EXPECT_EQ(map->PulsingDot(), -1);
    EXPECT_FLOAT_EQ(map->_slider->alpha, 1);
}

TEST_F(HudTest, CompletingTheFifthLevelSwitchesLocationAndFifteenWrapsToTheFirst) {
    struct Case {
        int level, from, to;
    };
    // Level 5 ends the first location and moves on to the second. Level 15 ends the last of the
    // three and goes back to location 0.
    for (const Case c : {Case{5, 0, 1}, Case{15, 2, 0}}) {
        AtLevel(c.level);
        UILocationsHandler* map = Map();
        world.Frame(kDt);
        ASSERT_EQ(map->LocationIndex(), c.from);
        map->ShowLocationsUI(c.level);
        Run(0.1f);
        // The dots of the four levels before this one are green almost at once. Only the fifth is
        // filled as part of the animation.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(DotColor(map, i), kGreen);
        Run(1.6f);  // dot 4 filled, switching
        Run(1.6f);
        EXPECT_EQ(map->LocationIndex(), c.to) << c.level;
        EXPECT_EQ(map->_currentLocation->sprite.Get(), sprites[c.to]);
        EXPECT_EQ(map->_locationLabel->text, map->_locationsNames[c.to]);
        EXPECT_EQ(map->PulsingDot(), 0);
        // The new location starts with empty dots. Dot 0 is included although it pulses, so the
        // pulse must not show in its colour.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(DotColor(map, i), map->_transparentGreen);
        // The next case builds another map in the same world, so this one is removed first.
        world.Destroy(&map->node());
    }
}

TEST_F(HudTest, LevelCounterShowsTheLevelSilentlyThenTheNextWithAPulse) {
    AtLevel(9);
    Node* n = world.CreateNode("Level");
    n->AddComponent<RectTransform>();
    Node* label = world.CreateNode("Label", n);
    label->AddComponent<RectTransform>();
    // The text present at the start serves as a prefix: the counter keeps it and puts the number
    // behind it.
    label->AddComponent<Text>()->text = "LEVEL ";
    auto* counter = n->AddComponent<UICollectableCounter>();
    auto* level = n->AddComponent<UILevelCounter>();
    world.Frame(kDt);
    EXPECT_EQ(counter->Label()->text, "LEVEL 9");
    EXPECT_FALSE(counter->IsPulsing());
    level->OnLevelComplete(9);
    // Together with the next run this brackets the change: still 9 at 1.4 seconds, 10 with a pulse
    // at 1.6.
    Run(1.4f);
    EXPECT_EQ(counter->Label()->text, "LEVEL 9");
    Run(0.2f);
    EXPECT_EQ(counter->Label()->text, "LEVEL 10");
    EXPECT_TRUE(counter->IsPulsing());
}

TEST_F(HudTest, CompletePopUpSlidesInHoldsAndLeaves) {
    Node* canvas = world.CreateNode("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    Node* n = world.CreateNode("PopUp", canvas);
    auto* rect = n->AddComponent<RectTransform>();
    // The place set here is where the pop-up must come to rest. It has to be set before the first
    // frame, which parks the pop-up elsewhere.
    rect->anchoredPosition = Vector2(0, 100);
    auto* popup = n->AddComponent<UICompleteHandler>();
    world.Frame(kDt);
    EXPECT_GT(rect->anchoredPosition.x, 500);  // parked off to the right
    popup->OnFieldComplete(3);
    Run(1.0f);
    EXPECT_EQ(rect->anchoredPosition, Vector2(0, 100));
    EXPECT_FLOAT_EQ(rect->localScale().x, 1);
    Run(0.4f);
    EXPECT_EQ(rect->anchoredPosition, Vector2(0, 100));  // holding
    // By 2.4 seconds after the call the slide in, the hold and the exit are over, and the pop-up
    // is back at its parking place, ready for the next field.
    Run(1.0f);
    EXPECT_FALSE(popup->IsPlaying());
    EXPECT_EQ(rect->anchoredPosition, popup->ZeroPosition());
}

}  // namespace
}  // namespace gr::test
