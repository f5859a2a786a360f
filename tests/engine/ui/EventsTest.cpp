/*
 * Drives the event system and the widgets built on it with synthetic mouse and touch input, then
 * checks hit testing, click delivery, tint fades, slider values and scrolling. A test builds a
 * small canvas through UiFixture, sets input at screen pixels and steps frames; the widget under
 * the pointer then reports to a listener that writes into a counter or vector owned by the test.
 * Sizes and offsets are canvas units: a 540 x 960 screen halves them, 1080 x 1920 keeps them one
 * to one. Input set through ui.input needs a Frame() before its effect is checked, while
 * MouseClick and TouchTap are used without one.
 */
#include "UiFixture.h"

#include "engine/scene/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

using namespace gr;
using namespace gr::test;

namespace {

// Records pointer clicks on any raycast target (a tab button, say).
struct ClickRecorder : Component, IPointerClickHandler {
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

// The listener keeps the raw counter pointer, so the int must stay alive as long as a click can
// reach the button. The Image is made first because it is what the pointer hits. pos is measured
// from the parent's centre; passing another canvas's node as parent puts the button on that
// canvas.
Button* MakeButton(UiFixture& ui, const char* name, Vector2 pos, Vector2 size, int* counter, Node* parent = nullptr) {
    auto* img = ui.ImageAt(name, {0.5f, 0.5f}, size, pos, parent);
    auto* b = img->node().AddComponent<Button>();
    b->onClick.AddListener([counter] { ++*counter; });
    return b;
}

}  // namespace

TEST(EventSystem, PointerOverRaycastTargetsOnly) {
    UiFixture ui;  // 540 x 960: canvas units are half pixels
    auto* target = ui.ImageAt("Target", {0.5f, 0.5f}, {200, 200}, {-300, 0});    // pixels 70..170
    auto* decor = ui.ImageAt("Decor", {0.5f, 0.5f}, {200, 200}, {300, 0});       // pixels 370..470
    decor->raycastTarget = false;
    auto* blockedParent = ui.Rect("Blocked", {0.5f, 0.5f}, {200, 200}, {0, 600});  // pixels 220..320 x 730..830
    blockedParent->node().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // Same size as its parent and a raycast target itself, so only the group above can turn the
    // hit at (270, 780) into a miss.
    ui.ImageAt("Inside", {0.5f, 0.5f}, {200, 200}, {0, 0}, &blockedParent->node());
    ui.Frame();
    auto* es = EventSystem::Current();
    ASSERT_NE(es, nullptr);
    (void)target;

    // Points are screen pixels at the centre of the element named: 120 is the middle of 70..170,
    // 420 the middle of 370..470.
    struct Case {
        const char* what;
        Vector2 at;
        bool over;
    } cases[] = {
        {"raycast target", {120, 480}, true},
        {"non-target image", {420, 480}, false},
        {"empty screen", {50, 50}, false},
        {"image under a group that blocks no raycasts", {270, 780}, false},
    };
    for (auto& c : cases) {
        ui.input.MouseMove(c.at);
        // Mouse and touch 3 sit on the same point, so the overload without an id and the one
        // taking a touch id must agree.
        ui.input.TouchBegan(3, c.at);
        ui.Frame();
        EXPECT_EQ(es->IsPointerOverGameObject(), c.over) << c.what << " (mouse)";
        EXPECT_EQ(es->IsPointerOverGameObject(3), c.over) << c.what << " (touch 3)";
        EXPECT_FALSE(es->IsPointerOverGameObject(4)) << "no such touch";
        // The touch is ended and a frame run so that id 3 can begin afresh in the next case.
        ui.input.TouchEnded(3, c.at);
        ui.Frame();
    }

    // A group that blocks raycasts again, under one that does not, still lets nothing through
    // unless it ignores its parents.
    auto* inner = blockedParent->node().Child(0)->AddComponent<CanvasGroup>();
    ui.input.MouseMove({270, 780});
    ui.Frame();
    EXPECT_FALSE(es->IsPointerOverGameObject());
    inner->ignoreParentGroups = true;
    // No frame runs after the flag changes: the query has to look at the groups as they are now,
    // not repeat the last frame's answer.
    EXPECT_TRUE(es->IsPointerOverGameObject());
}

TEST(EventSystem, ClickReachesOnlyTheTopMostButton) {
    UiFixture ui;
    int under = 0, over = 0;
    // Under covers x 195..345 in pixels and Over, shifted by 50 units, 220..370. So 270 lies in
    // both and 200 only in Under.
    MakeButton(ui, "Under", {0, 0}, {300, 300}, &under);
    Button* top = MakeButton(ui, "Over", {50, 0}, {300, 300}, &over);  // drawn later: on top
    ui.Frame();
    ui.MouseClick({270, 480});  // inside both
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    ui.MouseClick({200, 480});  // only inside the lower one
    EXPECT_EQ(under, 1);

    // Sibling order decides: moving the top one first puts it below.
    top->node().SetAsFirstSibling();
    // The same point as the first click, which went to Over; now Under gets it and goes from 1 to
    // 2.
    ui.TouchTap(0, {270, 480});
    EXPECT_EQ(under, 2);
    EXPECT_EQ(over, 1);

    // A canvas with a higher sorting order is in front of the first one.
    Node* popupNode = ui.world.CreateNode("Popup");
    auto* popup = popupNode->AddComponent<Canvas>();
    popup->sortingOrder = 5;
    popupNode->AddComponent<CanvasScaler>();
    int modal = 0;
    // Spans x 245..295 around the screen centre, so the tap at 270 lies inside Modal, Under and
    // Over, and the sorting order alone picks the winner.
    MakeButton(ui, "Modal", {0, 0}, {100, 100}, &modal, popupNode);
    ui.Frame();
    ui.TouchTap(1, {270, 480});
    EXPECT_EQ(modal, 1);
    // Still 2 + 1 from before: the tap on the popup did not leak through to the first canvas.
    EXPECT_EQ(under + over, 3);
    // Behind the first canvas now, so the same tap goes to Under, the front one there since the
    // sibling change.
    popup->sortingOrder = -5;
    ui.TouchTap(1, {270, 480});
    EXPECT_EQ(modal, 1);
    EXPECT_EQ(under, 3);
}

TEST(EventSystem, DisabledButtonIgnoresClicksButStillCoversWhatIsBelow) {
    UiFixture ui;
    int below = 0, clicks = 0;
    MakeButton(ui, "Below", {0, 0}, {400, 400}, &below);
    Button* b = MakeButton(ui, "Button", {0, 0}, {200, 200}, &clicks);
    b->interactable = false;
    ui.Frame();
    ui.MouseClick({270, 480});
    // Click() from code has to respect interactable just as a pointer does, hence both ways are
    // tried before the count is read.
    b->Click();
    EXPECT_EQ(clicks, 0);
    // Zero because the disabled button is still the element hit. If it were skipped in the hit
    // test, Below, which spans 170..370, would have taken the click.
    EXPECT_EQ(below, 0);

    b->interactable = true;
    auto* group = b->node().AddComponent<CanvasGroup>();
    group->interactable = false;
    ui.MouseClick({270, 480});
    EXPECT_EQ(clicks, 0) << "a group that is not interactable disables its buttons";
    group->interactable = true;
    ui.MouseClick({270, 480});
    b->Click();
    // One from the mouse and one from Click().
    EXPECT_EQ(clicks, 2);

    // A press that slides off the button and is released elsewhere is no click.
    ui.input.MouseMove({270, 480});
    ui.input.MouseDown({270, 480});
    ui.Frame();
    // (20, 20) is outside Below as well, and the move and the release arrive in the same frame.
    ui.input.MouseMove({20, 20});
    ui.input.MouseUp({20, 20});
    ui.Frame();
    EXPECT_EQ(clicks, 2);
}

TEST(EventSystem, PointerClickHandlerOnAnyRaycastTarget) {
    UiFixture ui;
    auto* img = ui.ImageAt("Tab", {0.5f, 0.5f}, {200, 100});
    // The handler sits on the tab, while the icon is in front at the centre and has none of its
    // own, so the click has to climb to the parent.
    auto* rec = img->node().AddComponent<ClickRecorder>();
    auto* label = ui.ImageAt("Icon", {0.5f, 0.5f}, {50, 50}, {0, 0}, &img->node());
    (void)label;
    ui.Frame();
    ui.TouchTap(0, {270, 480});  // on the child icon: the click bubbles to the tab
    EXPECT_EQ(rec->clicks, 1);
}

TEST(Button, TintFadesOnUnscaledTimeAndNoTransitionLeavesTheGraphic) {
    UiFixture ui;
    int clicks = 0;
    Button* b = MakeButton(ui, "Button", {0, 0}, {200, 200}, &clicks);
    b->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->colors.fadeDuration = 0.1f;
    ui.world.GetTime().timeScale = 0;  // a paused game: the UI still reacts
    auto* img = b->GetComponent<Image>();
    ui.Frame();
    ui.input.TouchBegan(0, {270, 480});
    // Ten frames are enough for the 0.1 fade to finish. On scaled time it would not advance at all
    // with timeScale 0, and the tint would stay at 1.
    ui.Frame(10);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_NEAR(img->tint.r, 0.5f, 1e-4f);
    // The tint has to show in the colour used for drawing too, not just in the stored field.
    EXPECT_NEAR(img->DrawColor().r, 0.5f, 1e-4f);
    ui.input.TouchEnded(0, {270, 480});
    ui.Frame(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(img->tint.r, 1, 1e-4f);

    // Set only after the tint has faded back to 1. From here a press must leave it at exactly
    // white, yet the click still counts.
    b->transition = Selectable::Transition::None;
    ui.input.TouchBegan(0, {270, 480});
    ui.Frame(10);
    EXPECT_EQ(img->tint, Color::White());
    ui.input.TouchEnded(0, {270, 480});
    ui.Frame();
    EXPECT_EQ(clicks, 2);
}

TEST(Toggle, ClickFlipsAndShowsTheCheckmark) {
    UiFixture ui;
    auto* bg = ui.ImageAt("Toggle", {0.5f, 0.5f}, {100, 100});
    auto* check = ui.ImageAt("Check", {0.5f, 0.5f}, {60, 60}, {0, 0}, &bg->node());
    check->raycastTarget = false;
    auto* t = bg->node().AddComponent<Toggle>();
    t->graphic = check;
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // The listener is already attached, so a notification sent here would show up as an extra
    // leading false in seen. The checkmark must follow the value even on this silent path.
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check->Enabled());
    ui.Frame();
    ui.MouseClick({270, 480});
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->Enabled());
    ui.MouseClick({270, 480});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Slider, PressAndDragSetTheValueAndTheFill) {
    UiFixture ui({1080, 1920});
    auto* sliderRt = ui.Rect("Slider", {0.5f, 0.5f}, {500, 40});
    // The Image gives the press something to hit across the slider's full 500 x 40.
    sliderRt->node().AddComponent<Image>();
    auto* area = ui.Rect("FillArea", {0.5f, 0.5f}, {0, 0}, {0, 0}, &sliderRt->node());
    area->Stretch();
    auto* fill = ui.ImageAt("Fill", {0, 0}, {0, 0}, {0, 0}, &area->node())->rectTransform();
    // With no size of its own, the fill's width can come only from what the slider sets.
    fill->sizeDelta = Vector2(0);
    auto* s = sliderRt->node().AddComponent<Slider>();
    s->fillRect = fill;
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    std::vector<float> values;
    s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // With wholeNumbers 2.6 rounds to 3, and 3 of 10 over the 500-unit area makes the fill 150
    // wide.
    s->SetValue(2.6f);
    EXPECT_EQ(s->value(), 3);
    EXPECT_NEAR(fill->WorldRect().width, 150, 1e-3f);
    ui.Frame();
    // The slider spans x 290..790: pressing at 690 gives 8, dragging to 900 clamps at 10.
    ui.input.TouchBegan(0, {690, 960});
    ui.Frame();
    EXPECT_EQ(s->value(), 8);
    // (690 - 290) / 500 is 0.8, hence 8; 900 would be 1.22 and is held at 1. The pointer is
    // outside the slider by now, so the drag must stay with the element that was pressed.
    ui.input.TouchMoved(0, {900, 960});
    ui.Frame();
    EXPECT_EQ(s->value(), 10);
    EXPECT_NEAR(fill->WorldRect().width, 500, 1e-3f);
    ui.input.TouchEnded(0, {900, 960});
    ui.Frame();
    // One entry for each change: the release at the same place adds none.
    EXPECT_EQ(values, (std::vector<float>{3, 8, 10}));
    s->SetValue(-4);
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(s->normalizedValue(), 0);
}

namespace {

// A 400 x 400 viewport (pixels 340..740 x 760..1160 at 1080 x 1920) over a content column of
// ten 100-unit slots (1000 units tall), each a button.
struct ScrollFixture : UiFixture {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    // Shared by the ten slots: it tells that a slot was clicked, not which one.
    int clicks = 0;
    ScrollFixture() : UiFixture({1080, 1920}) {
        auto* view = ImageAt("View", {0.5f, 0.5f}, {400, 400});
        view->node().AddComponent<RectMask>();
        content = Rect("Content", {0, 1}, {400, 1000}, {0, 0}, &view->node());
        // Anchored along the viewport's whole top edge, with the pivot there too: width follows
        // the viewport, and anchoredPosition.y is the distance scrolled, 0 at the top and 600
        // (1000 - 400) at the bottom.
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 1000};
        for (int i = 0; i < 10; ++i) {
            // Slots are 90 tall on a pitch of 100, so a 10-unit gap lies between neighbours: slot
            // 0 covers 5..95 below the content's top.
            auto* slot = ImageAt("Slot", {0.5f, 1}, {380, 90}, {0, -50.0f - 100.0f * static_cast<float>(i)}, &content->node());
            // Captures this, so the fixture must stay at its address once built.
            slot->node().AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        }
        scroll = view->node().AddComponent<ScrollRect>();
        scroll->content = content;
        Frame();
    }
};

}  // namespace

TEST(ScrollRect, DragScrollsCancelsTheSlotClickAndCoastsOnUnscaledTime) {
    ScrollFixture ui;
    ui.world.GetTime().timeScale = 0;
    EXPECT_NEAR(ui.scroll->verticalNormalizedPosition(), 1, 1e-4f) << "starts at the top";
    // Drag up by 200 pixels over a few frames, starting on a slot.
    Vector2 p(540, 900);
    ui.input.TouchBegan(0, p);
    ui.Frame();
    for (int i = 0; i < 10; ++i) {
        p.y += 20;
        ui.input.TouchMoved(0, p);
        ui.Frame();
    }
    // Ten moves of 20 count in full, the first one included, and 200 is well inside the 0..600
    // range, so no edge interferes.
    EXPECT_NEAR(ui.content->anchoredPosition.y, 200, 1e-3f);
    ui.input.TouchEnded(0, p);
    ui.Frame();
    EXPECT_EQ(ui.clicks, 0) << "a drag is not a click";
    const float released = ui.content->anchoredPosition.y;
    ui.Frame(30);
    EXPECT_GT(ui.content->anchoredPosition.y, released + 10) << "inertia carries on while the game is paused";
    ui.Frame(600);
    EXPECT_EQ(ui.scroll->velocity, Vector2(0)) << "and comes to rest";
    EXPECT_LE(ui.content->anchoredPosition.y, 600 + 1e-3f) << "never past the bottom once settled";

    // A tap without moving still clicks the slot under it.
    ui.TouchTap(1, {540, 1000});
    EXPECT_EQ(ui.clicks, 1);
}

TEST(ScrollRect, ElasticSpringsBackAndClampedStops) {
    ScrollFixture ui;
    // Drag the top down past the edge by 300 pixels: an elastic view stretches less than that.
    Vector2 p(540, 1100);
    ui.input.TouchBegan(0, p);
    ui.Frame();
    for (int i = 0; i < 6; ++i) {
        p.y -= 50;
        ui.input.TouchMoved(0, p);
        ui.Frame();
    }
    const float stretched = ui.content->anchoredPosition.y;
    // Negative means the content's top was pulled below the viewport's; staying above -300 shows
    // the resistance.
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -300);
    ui.input.TouchEnded(0, p);
    ui.Frame(120);
    EXPECT_NEAR(ui.content->anchoredPosition.y, 0, 0.5f);

    ui.scroll->movementType = ScrollRect::MovementType::Clamped;
    // 0 is the bottom, 1 the top. The drag that follows pulls 300 further up, which would give 900
    // without the clamp.
    ui.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(ui.content->anchoredPosition.y, 600, 1e-3f);
    p = {540, 800};
    ui.input.TouchBegan(0, p);
    ui.Frame();
    for (int i = 0; i < 6; ++i) {
        p.y += 50;
        ui.input.TouchMoved(0, p);
        ui.Frame();
    }
    EXPECT_NEAR(ui.content->anchoredPosition.y, 600, 1e-3f);
    ui.input.TouchEnded(0, p);
    ui.Frame();
}

TEST(ScrollRect, MaskClipsHitsOutsideTheViewport) {
    ScrollFixture ui;
    // Slot 5 lies below the viewport (content y -500..-590 from its top at 1160).
    auto* es = EventSystem::Current();
    EXPECT_TRUE(es->Pick({540, 1100}) != nullptr);
    // Pick takes screen pixels and needs no input or frame. Slot 5 is there, but 610 is below the
    // viewport's lower edge at 760, so the mask rejects it.
    EXPECT_EQ(es->Pick({540, 1160 - 550}), nullptr);
    ui.TouchTap(0, {540, 1160 - 550});
    EXPECT_EQ(ui.clicks, 0);
}

// Current() remembers the world's event systems: it must still answer as a search would when
// one is deactivated, made, destroyed, or when another world is current.
TEST(EventSystem, CurrentFollowsActivityCreationAndDestruction) {
    UiFixture ui;
    ui.Frame();
    EventSystem* first = EventSystem::Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EventSystem::Current(), ui.world.FindObjectOfType<EventSystem>());
    EventSystem* second = EventSystem::Create(ui.world);
    // Making a second one does not take over while the first is active.
    EXPECT_EQ(EventSystem::Current(), first);
    first->GetNode()->SetActive(false);
    EXPECT_EQ(EventSystem::Current(), second);
    second->GetNode()->SetActive(false);
    EXPECT_EQ(EventSystem::Current(), first) << "with none active, the first inactive one";
    first->GetNode()->SetActive(true);
    EXPECT_EQ(EventSystem::Current(), first);
    ui.world.Destroy(first->GetNode());
    ui.Frame();
    EXPECT_EQ(EventSystem::Current(), second);
    {
        // A new world becomes the current one. It has no event system yet, so Current() makes one
        // there, and the second call must return that one instead of making another. Leaving the
        // block brings the fixture's world back.
        World other;
        EventSystem* made = EventSystem::Current();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(&made->GetWorld(), &other);
        EXPECT_EQ(EventSystem::Current(), made);
    }
    EXPECT_EQ(EventSystem::Current(), second);
}

TEST(EventSystem, SurvivesASceneLoadWithACanvasKeptAcrossIt) {
    UiFixture ui;
    int clicks = 0;
    MakeButton(ui, "Close", {0, 0}, {200, 200}, &clicks);
    // Only the canvas is marked to be kept; the test keeps no event system itself, yet the click
    // after the load must be delivered.
    ui.world.DontDestroyOnLoad(ui.canvasNode);
    ui.Frame();
    // The scene adds nothing, so the button that gets the click can only be the kept one.
    Scene::Register("ui-test-empty", [](Scene&) {});
    ui.world.LoadScene("ui-test-empty");
    ui.Frame();
    ui.MouseClick({270, 480});
    EXPECT_EQ(clicks, 1);
}
