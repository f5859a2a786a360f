/*
 * Checks the arithmetic that turns anchors, pivot, position and size into screen rectangles, along
 * with the canvas scale factor and the lookup of elements by name. Tests set fields on a
 * RectTransform and read the corners back at once, without stepping a frame, so results must
 * follow the current fields, the parent and the screen size. Screen coordinates start at the
 * bottom left, and 1080 x 1920 is the size at which one canvas unit is one pixel.
 */
#include "UiFixture.h"

#include "engine/scene/Node.h"

using namespace gr;
using namespace gr::test;

namespace {

// Both screens have the same shape, so the 540 corners are exactly half the 1080 ones; a new row
// has to keep that.
struct CornerCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected bottom-left and top-right in screen pixels at 540 x 960 (scale 0.5) and at
    // 1080 x 1920 (scale 1).
    Vector2 bl540, tr540, bl1080, tr1080;
};

// The second row, worked at scale 1: its anchor is the corner (0, 1920), the offset (20, -30) puts
// the top-left pivot at (20, 1890), and 300 x 100 reaches down and right to (20, 1790) and (320,
// 1890). Between split anchors sizeDelta is added to the span: the top bar is 1080 - 40 = 1040
// wide.
const CornerCase kCases[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455}, {320, 505}, {440, 910}, {640, 1010}},
    {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 100}, {10, 895}, {160, 945}, {20, 1790}, {320, 1890}},
    {"bottom-right, pivot at its own corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {485, 5}, {535, 30}, {970, 10}, {1070, 60}},
    {"stretched full width, top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 200}, {10, 860}, {530, 960}, {20, 1720}, {1060, 1920}},
    {"stretched both ways with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {-100, -200}, {30, 50}, {520, 910}, {60, 100}, {1040, 1820}},
};

}  // namespace

TEST(RectTransform, AnchorsAndPivotsGiveScreenCornersAtTwoSizes) {
    for (Vector2Int screen : {Vector2Int(540, 960), Vector2Int(1080, 1920)}) {
        UiFixture ui(screen);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(screen.x));
            // The centred 1 x 1 start is a placeholder, as the five fields that place it are
            // overwritten below.
            auto* rt = ui.Rect(c.name, {0.5f, 0.5f}, {1, 1});
            rt->anchorMin = c.anchorMin;
            rt->anchorMax = c.anchorMax;
            rt->pivot = c.pivot;
            rt->anchoredPosition = c.anchoredPosition;
            rt->sizeDelta = c.sizeDelta;
            Vector3 corners[4];
            rt->GetWorldCorners(corners);
            const bool small = screen.x == 540;
            const Vector2 bl = small ? c.bl540 : c.bl1080, tr = small ? c.tr540 : c.tr1080;
            // Bottom-left first, then clockwise: top-left, top-right, bottom-right.
            ExpectNear(corners[0], bl);
            ExpectNear(corners[1], {bl.x, tr.y});
            ExpectNear(corners[2], tr);
            ExpectNear(corners[3], {tr.x, bl.y});
        }
    }
}

TEST(RectTransform, ChildFollowsParentRectangleScaleAndRotation) {
    UiFixture ui({1080, 1920});
    auto* panel = ui.Rect("Panel", {0.5f, 0.5f}, {400, 200});
    auto* child = ui.Rect("Child", {1, 1}, {100, 50}, {0, 0}, &panel->node());
    child->pivot = {1, 1};
    // The child's top-right is the panel's top-right.
    auto c = child->WorldCorners();
    ExpectNear(c[2], {740, 1060});
    ExpectNear(c[0], {640, 1010});
    // rect() is in the child's own space with the pivot as origin; a top-right pivot puts the
    // whole rectangle at negative coordinates.
    EXPECT_EQ(child->rect(), Rect(-100, -50, 100, 50));

    // Scaling the panel about its pivot (the screen centre) doubles the child's distance.
    panel->SetLocalScale(2);
    c = child->WorldCorners();
    // (200, 100) from the centre becomes (400, 200), and the child itself doubles to 200 x 100,
    // which gives its bottom-left at (740, 1060).
    ExpectNear(c[2], {940, 1160});
    ExpectNear(c[0], {740, 1060});

    // A quarter turn of the panel: bottom-left is still listed first, now rotated.
    panel->SetLocalScale(1);
    panel->node().SetLocalRotation(Math::AngleAxis(90, Math::kForward));
    c = child->WorldCorners();
    // The panel's top-right (200, 100) from the centre turns to (-100, 200).
    ExpectNear(c[2], {540 - 100, 960 + 200});

    // Resizing the parent moves an anchored child with it, without touching the child.
    panel->node().SetLocalRotation(Math::kIdentity);
    panel->sizeDelta = {600, 200};
    // Half of the new width is 300, so the right edge moves from 740 to 840; the height and the
    // top stay.
    ExpectNear(child->WorldCorners()[2], {840, 1060});
}

TEST(RectTransform, OffsetsAndStretch) {
    UiFixture ui({1080, 1920});
    auto* rt = ui.Rect("R", {0.5f, 0.5f}, {100, 100});
    // Takes the insets at left and bottom, then at right and top, as positive numbers. offsetMax
    // holds the second pair negated, since it is measured from the upper anchor.
    rt->Stretch({10, 20}, {30, 40});
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
    EXPECT_EQ(rt->WorldRect(), Rect(10, 20, 1040, 1860));
    // Moves only the upper corner: the width grows by the 30 given up, from 1040 to 1070, and the
    // height by 40.
    rt->SetOffsetMax({0, 0});
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->WorldRect(), Rect(10, 20, 1070, 1900));
}

TEST(CanvasScaler, MatchesWidthHeightOrABlend) {
    CanvasScaler s;
    struct Case {
        Vector2 screen;
        // match 0 follows the width alone and 1 the height alone: 1280 x 720 gives 1280 / 1080 or
        // 720 / 1920.
        float match, factor;
    } cases[] = {
        {{540, 960}, 0, 0.5f},   {{540, 960}, 1, 0.5f},  {{1080, 1920}, 0.5f, 1},
        {{1280, 720}, 0, 1280.0f / 1080}, {{1280, 720}, 1, 0.375f},
        // A blend in log space: 2x as wide and half as tall at 0.5 is 1, not the mean 1.25.
        {{2160, 960}, 0.5f, 1},
    };
    for (auto& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.FactorFor(c.screen), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2;
    // In this mode the screen size and the match value left by the loop play no part.
    EXPECT_EQ(s.FactorFor({100, 100}), 2);
}

TEST(RectTransform, CanvasFollowsAScreenResize) {
    UiFixture ui({540, 960});
    auto* bar = ui.Rect("Bar", {0.5f, 1}, {1080, 200});
    bar->pivot = {0.5f, 1};
    EXPECT_EQ(bar->WorldRect(), Rect(0, 860, 540, 100));
    ui.world.GetInput().screenSize = {1080, 1920};
    // No frame in between: the scale is taken from the screen size at the time of the call.
    EXPECT_EQ(bar->WorldRect(), Rect(0, 1720, 1080, 200));
}

TEST(UISystem, NamedElementsAreFoundByRegistrationOrNodeName) {
    UiFixture ui;
    auto* stars = ui.Rect("StarsCounter", {0, 1}, {200, 80});
    auto& sys = UISystem::Of(ui.world);
    EXPECT_EQ(sys.FindElement("StarsCounter"), stars);
    EXPECT_EQ(sys.FindElement("Nothing"), nullptr);
    auto* other = ui.Rect("Other", {0, 1}, {10, 10});
    // The registration wins over the node that really bears the name, which is why destroying it
    // below can uncover stars again.
    sys.RegisterElement("StarsCounter", other);
    EXPECT_EQ(sys.FindElement("StarsCounter"), other);
    ui.world.Destroy(&other->node());
    EXPECT_EQ(sys.FindElement("StarsCounter"), stars) << "a destroyed registration falls back to the node name";
}
