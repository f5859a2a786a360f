// The UI's per-frame cost on a screen like the inventory: a top bar, a dialogue, and a scroll
// view with a three-column grid of slots (each slot a framed icon with a price label). Headless
// frames build no quads, so the frame benchmark builds them as a drawing frame would.
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

using namespace gr;

namespace {

// The constructor builds the whole tree and runs one frame, so a benchmark starts from a screen
// that has already been through a frame. Only the number of grid slots varies with the argument;
// the counters and the view around the grid stay the same, so a difference between two sizes comes
// from the slots.
struct Screen {
    World world;
    Node* canvas = nullptr;
    explicit Screen(int slots) {
        world.CreateScene("bench");
        canvas = world.CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        auto add = [&](Node* parent, const char* name) {
            Node* n = world.CreateNode(name, parent);
            return n->AddComponent<RectTransform>();
        };
        for (int i = 0; i < 3; ++i) {
            auto* counter = add(canvas, "Counter");
            // The anchors fall at 0.2, 0.5 and 0.8 of the canvas width for i = 0, 1 and 2, all on
            // its top edge.
            counter->Anchor({0.2f + 0.3f * static_cast<float>(i), 1}, {280, 90}, {0, -60});
            counter->node().AddComponent<Image>();
            auto* label = add(&counter->node(), "Label")->node().AddComponent<Text>();
            label->text = "12345";
            label->effect = Text::Effect::Outline;
        }
        auto* view = add(canvas, "View");
        view->Anchor({0.5f, 0.5f}, {960, 1200});
        view->node().AddComponent<Image>();
        view->node().AddComponent<RectMask>();
        auto* content = add(&view->node(), "Content");
        // The content spans the view's top edge and has its pivot there, so a taller grid grows
        // downwards and its first row stays at the top.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        auto* grid = content->node().AddComponent<GridLayoutGroup>();
        // Three columns need 3 * 280 + 2 * 20 = 880 units, which fit the view's 960. Thirty slots
        // make 10 rows, 10 * 300 + 9 * 20 = 3180 units high, well past the view's 1200.
        grid->cellSize = {280, 300};
        grid->spacing = {20, 20};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 3;
        content->node().AddComponent<ContentSizeFitter>();
        auto* scroll = view->node().AddComponent<ScrollRect>();
        scroll->content = content;
        for (int i = 0; i < slots; ++i) {
            auto* slot = add(&content->node(), "Slot");
            slot->node().AddComponent<Image>();
            slot->node().AddComponent<Button>();
            auto* icon = add(&slot->node(), "Icon");
            icon->node().AddComponent<Image>()->type = Image::Type::Simple;
            auto* price = add(&slot->node(), "Price")->node().AddComponent<Text>();
            // Each slot gets a text of its own (0, 100, 200 and so on), so the labels differ in
            // content and length.
            price->text = std::to_string(100 * i);
            price->alignment = TextAnchor::LowerCenter;
        }
        // This frame runs outside the timed loop, which keeps the work of a first frame out of the
        // figures.
        world.Frame(1.0f / 60);
    }
};

void BM_UiFrame(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.world.Frame(1.0f / 60);
        UISystem::Of(s.world).BuildBatches();
    }
    // The batches are counted after the loop, so the counting is not timed. The totals are plain
    // counters, reported as they stand and not divided by time or iterations.
    const auto& b = UISystem::Of(s.world).Batches();
    std::size_t vertices = 0, commands = 0;
    for (auto& batch : b) {
        vertices += batch.mesh.vertices.size();
        commands += batch.mesh.commands.size();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["commands"] = static_cast<double>(commands);
}
// 30 and 120 slots give 10 and 40 rows.
BENCHMARK(BM_UiFrame)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

void BM_TextLayout(benchmark::State& state) {
    // The font and the settings are prepared once, so the loop times the layout call alone.
    // DoNotOptimize keeps the compiler from dropping a result that nothing reads.
    TextSettings t;
    t.font = Font::Get(FontStyle::Normal);
    t.bounds = Rect(0, 0, 800, 400);
    const std::string body = "Cut the grass of every field to earn stars, money and vegetables. Spend them on saws, outfits and pets.";
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::Build(body, t));
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
