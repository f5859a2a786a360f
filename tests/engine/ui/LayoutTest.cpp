/*
 * Checks where layout groups, a grid and size fitters put their children, comparing world
 * rectangles with sums written out by hand. Most tests use a 1080 x 1920 screen, where a canvas
 * unit is a pixel, and y grows upwards, so stacks are counted down from the parent's top edge.
 * Placement is read after either a forced rebuild of one parent or a whole frame. One probe
 * component does both, to show that the forced result is already there in Update and still holds
 * in LateUpdate.
 */
#include "UiFixture.h"

#include "engine/scene/Node.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace gr;
using namespace gr::test;

namespace {

// Reads a child's place in the same frame it was added, from Update.
struct AddsAndReads : Component {
    // list and ui are borrowed pointers and have to be set before the first frame, since Update
    // uses them unchecked.
    RectTransform* list = nullptr;
    UiFixture* ui = nullptr;
    Rect seenInUpdate, seenInLateUpdate;
    void Update() override {
        // Adds another child on each Update, so the expected numbers hold for exactly one frame.
        auto* rt = ui->Rect("Added", {0.5f, 0.5f}, {100, 50}, {0, 0}, &list->node());
        LayoutRebuilder::ForceRebuildLayoutImmediate(list);
        seenInUpdate = rt->WorldRect();
    }
    // The last child is the one Update has just added, as long as nothing else appends to the list
    // in between.
    void LateUpdate() override { seenInLateUpdate = list->node().Child(list->node().ChildCount() - 1)->GetComponent<RectTransform>()->WorldRect(); }
};

}  // namespace

TEST(Layout, VerticalStackWithPaddingSpacingAndAlignment) {
    UiFixture ui({1080, 1920});
    auto* list = ui.Rect("List", {0.5f, 0.5f}, {400, 600});  // x 340..740, y 660..1260
    auto* v = list->node().AddComponent<VerticalLayoutGroup>();
    // The first two numbers are the horizontal padding, the last two the vertical: 20 above A, and
    // 10 + 10 in the preferred width.
    v->padding = {10, 10, 20, 20};
    v->spacing = 5;
    v->childAlignment = TextAnchor::UpperCenter;
    RectTransform* a = ui.Rect("A", {0.5f, 0.5f}, {100, 50}, {0, 0}, &list->node());
    RectTransform* b = ui.Rect("B", {0.5f, 0.5f}, {200, 80}, {0, 0}, &list->node());
    RectTransform* hidden = ui.Rect("Hidden", {0.5f, 0.5f}, {200, 80}, {0, 0}, &list->node());
    hidden->node().SetActive(false);
    RectTransform* ignored = ui.Rect("Ignored", {0.5f, 0.5f}, {200, 80}, {0, 0}, &list->node());
    ignored->node().AddComponent<LayoutElement>()->ignoreLayout = true;
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    // Centred on x 540: 540 - 50 is 490 for A, and 540 - 100 is 440 for B.
    EXPECT_EQ(a->WorldRect(), Rect(490, 1260 - 20 - 50, 100, 50));
    EXPECT_EQ(b->WorldRect(), Rect(440, 1260 - 20 - 50 - 5 - 80, 200, 80));
    EXPECT_EQ(ignored->WorldRect(), Rect(440, 920, 200, 80)) << "left where it was";
    // The widest child plus padding, 200 + 20, by the stacked heights. Hidden and Ignored add
    // neither size nor a spacing gap.
    EXPECT_EQ(v->CalculatePreferred(), Vector2(220, 40 + 50 + 5 + 80));

    // Controlled widths with force-expand fill the row; heights come from the preferred sizes.
    v->childControlWidth = true;
    v->childControlHeight = true;
    v->childForceExpandHeight = false;
    b->node().AddComponent<LayoutElement>()->preferredHeight = 120;
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    // 400 less 20 of padding leaves 380. A has no LayoutElement and keeps its own height of 50,
    // while B takes the preferred 120 over its 80. The 385 units left over stay empty below B,
    // because height expansion is off.
    EXPECT_EQ(a->WorldRect(), Rect(350, 1260 - 20 - 50, 380, 50));
    EXPECT_EQ(b->WorldRect(), Rect(350, 1260 - 20 - 50 - 5 - 120, 380, 120));
}

TEST(Layout, HorizontalRowAndGridOfThreeColumns) {
    UiFixture ui({1080, 1920});
    auto* row = ui.Rect("Row", {0.5f, 0.5f}, {600, 100});  // x 240..840
    auto* h = row->node().AddComponent<HorizontalLayoutGroup>();
    h->spacing = 10;
    h->childAlignment = TextAnchor::MiddleRight;
    for (int i = 0; i < 3; ++i) ui.Rect("Cell", {0.5f, 0.5f}, {100, 60}, {0, 0}, &row->node());
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // Three cells and two gaps take 320 and are packed against the right edge at 840, centred on y
    // 960.
    EXPECT_EQ(row->node().Child(0)->GetComponent<RectTransform>()->WorldRect(), Rect(840 - 320, 930, 100, 60));
    EXPECT_EQ(row->node().Child(2)->GetComponent<RectTransform>()->WorldRect(), Rect(740, 930, 100, 60));

    auto* gridRt = ui.Rect("Grid", {0.5f, 1}, {700, 100}, {0, -100});  // top at 1820, x 190..890
    // With the pivot on the top edge, the fitter's growth goes downwards and the top stays at
    // 1820.
    gridRt->pivot = {0.5f, 1};
    auto* grid = gridRt->node().AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 220};
    grid->spacing = {20, 30};
    grid->padding = {30, 30, 10, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    auto* fitter = gridRt->node().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> slots;
    // The 10 x 10 size is there to be overridden: the grid gives each slot its cellSize.
    for (int i = 0; i < 7; ++i) slots.push_back(ui.Rect("Slot", {0.5f, 0.5f}, {10, 10}, {0, 0}, &gridRt->node()));
    ui.Frame();
    EXPECT_EQ(grid->GridSize(), Vector2Int(3, 3));
    EXPECT_EQ(slots[0]->WorldRect(), Rect(220, 1820 - 10 - 220, 200, 220));
    EXPECT_EQ(slots[2]->WorldRect(), Rect(220 + 2 * 220, 1820 - 10 - 220, 200, 220));
    // Index 4 is column 1 of row 1: 220 + 220 across, and one row pitch of 220 + 30 down.
    EXPECT_EQ(slots[4]->WorldRect(), Rect(440, 1820 - 10 - 250 - 220, 200, 220));
    EXPECT_EQ(slots[6]->WorldRect(), Rect(220, 1820 - 10 - 500 - 220, 200, 220));
    EXPECT_NEAR(gridRt->rect().height, 20 + 3 * 220 + 2 * 30, 1e-3f) << "the fitter grows the content to its rows";

    // Flexible: as many columns as fit.
    grid->constraint = GridLayoutGroup::Constraint::Flexible;
    // 700 - 60 of padding is 640, and 3 x 200 + 2 x 20 is 640 too, so rounding must not cost a
    // column.
    EXPECT_EQ(grid->GridSize(), Vector2Int(3, 3)) << "three 200-unit cells and two gaps fill 640 exactly";
    gridRt->sizeDelta.x = 600;
    // 540 inside holds two cells (420) but not three, and seven slots in two columns need four
    // rows. No rebuild runs in between: GridSize works from the current width.
    EXPECT_EQ(grid->GridSize(), Vector2Int(2, 4));
}

TEST(Layout, ForcedRebuildIsVisibleBeforeLateUpdate) {
    UiFixture ui({1080, 1920});
    auto* list = ui.Rect("List", {0.5f, 0.5f}, {400, 600});
    list->node().AddComponent<VerticalLayoutGroup>()->spacing = 10;
    ui.Rect("First", {0.5f, 0.5f}, {100, 50}, {0, 0}, &list->node());
    auto* probe = ui.world.CreateNode("Probe")->AddComponent<AddsAndReads>();
    probe->list = list;
    probe->ui = &ui;
    ui.Frame();
    // The added child is the second in a stack from the top (1260): 1260 - 50 - 10 - 50.
    EXPECT_EQ(probe->seenInUpdate, Rect(340, 1150, 100, 50));
    EXPECT_EQ(probe->seenInLateUpdate, Rect(340, 1150, 100, 50));
}

TEST(Layout, TextPreferredSizeDrivesAFitter) {
    if (!Font::Get(FontStyle::Normal)) GTEST_SKIP() << "DejaVu fonts are not installed";
    UiFixture ui({1080, 1920});
    auto* rt = ui.Rect("Label", {0.5f, 0.5f}, {10, 10});
    auto* t = rt->node().AddComponent<Text>();
    t->text = "Level 12";
    // The label starts only 10 wide; without wrapping, that width cannot break the text into
    // several lines.
    t->wrap = false;
    auto* f = rt->node().AddComponent<ContentSizeFitter>();
    f->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    f->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    ui.Frame();
    // The test sets no font size, so 40 has to match the default of Text.
    EXPECT_NEAR(rt->rect().width, Font::Get(FontStyle::Normal)->MeasureWidth("Level 12", 40), 1e-3f);
    EXPECT_NEAR(rt->rect().height, Font::Get(FontStyle::Normal)->LineHeight(40), 1e-3f);
}
