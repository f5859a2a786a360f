#include "game/grass/FieldData.h"
#include "game/grass/FieldParams.h"

#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace gr {
namespace {

constexpr int N = FieldParams::TEXTURE_SIZE;

// A field with every cell uncut (alpha 1), its grass node at `origin`.
struct Field {
    World world;
    FieldParams params;
    explicit Field(Vector3 origin = Vector3(0)) {
        Node* n = world.CreateNode("Grass");
        n->SetPosition(origin);
        params.SetGrassTransform(n);
        params.grassColors.assign(FieldParams::kCellCount, CellColor(1));
        for (int j = 0; j < FieldParams::kCellCount; ++j)
            params.grassPositions.push_back(Vector3((j % N) * 0.3125f, 0, (j / N) * 0.3125f));
    }
    void Cut(int i) { params.grassColors[i].w = 0; }
};

TEST(FieldParams, IndicesBetweenBoxes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 p1, p2;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"inside", {1.0f, 0, 1.0f}, {2.0f, 5, 1.7f}, {516, 517, 518, 644, 645, 646}},
        {"zero width", {1.0f, 0, 1.0f}, {1.0f, 0, 2.0f}, {}},
        {"left of the field", {-5, 0, 1}, {-1, 0, 2}, {}},
        {"reversed corners", {2, 0, 2}, {1, 0, 1}, {}},
        {"past the far edge", {39.5f, 0, 39.5f}, {45, 0, 45}, {N * N - 1}},
        {"NaN corner", {nan, 0, 1}, {2, 0, 2}, {}},
        {"NaN far corner", {1, 0, 1}, {2, 0, nan}, {}},
    };
    Field f;
    for (const Case& c : cases) {
        const auto& got = f.params.GetIndicesBetwen(c.p1, c.p2);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.expected) << c.name;
    }
    // The whole field, clamped at both ends.
    EXPECT_EQ(f.params.GetIndicesBetwen({-100, 0, -100}, {100, 0, 100}).size(), std::size_t(N * N));
}

TEST(FieldParams, IndicesBetweenFollowTheGrassNode) {
    Field f({100, 0, 50});
    const auto& got = f.params.GetIndicesBetwen({101.0f, 0, 51.0f}, {102.0f, 0, 51.7f});
    EXPECT_EQ(std::vector<int>(got.begin(), got.end()), (std::vector<int>{516, 517, 518, 644, 645, 646}));
}

TEST(FieldParams, ClosestCells) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float d = 0.3125f;
    struct Case {
        Vector3 p;
        bool inside;
        std::array<int, 4> expected;
    };
    const Case cases[] = {
        {{10.5f * d, 0, 20.5f * d}, true, {2570, 2571, 2698, 2699}},
        {{-3 * d, 0, 20.5f * d}, false, {2560, 2561, 2688, 2689}},
        {{10 * d, 0, 20 * d}, true, {2570, 2570, 2570, 2570}},  // on a grid line floor and ceil meet
        {{200, 0, 200}, false, {126 + 126 * N, 127 + 126 * N, 126 + 127 * N, 127 + 127 * N}},
        {{nan, 0, 20.5f * d}, false, {2560, 2561, 2688, 2689}},
    };
    Field f;
    for (const Case& c : cases) {
        std::array<int, 4> got{};
        EXPECT_EQ(f.params.GetIndicesClosestTo(c.p, got), c.inside) << c.p.x;
        EXPECT_EQ(got, c.expected) << c.p.x;
    }
}

TEST(FieldParams, PositionAndDensity) {
    Field f({100, 0, 0});
    EXPECT_FLOAT_EQ(f.params.GrassDensity(), 0.3125f);  // unset: the default
    const Vector3 p = f.params.GetPosition(129);
    EXPECT_FLOAT_EQ(p.x, 100.3125f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 0.3125f);
}

TEST(FieldParams, CuttingAddsOnlyUncutNeighbours) {
    Field f;
    f.Cut(0);
    f.params.MarkAsPotentialScraps(0);
    EXPECT_EQ(f.params.potentialScrapsList, (std::vector<int>{1, 128}));
    f.Cut(1);
    f.params.MarkAsPotentialScraps(1);
    // 1 leaves, its uncut neighbours 2 and 129 join; 0 is cut and 128 is not added twice.
    EXPECT_EQ(f.params.potentialScrapsList, (std::vector<int>{128, 2, 129}));

    Field g;
    g.Cut(16383);
    g.Cut(16382);
    g.params.MarkAsPotentialScraps(16383);
    EXPECT_EQ(g.params.potentialScrapsList, (std::vector<int>{16255}));
}

// Only the cells listed are uncut.
void OnlyUncut(Field& f, const std::vector<int>& cells) {
    for (auto& c : f.params.grassColors) c.w = 0;
    for (int i : cells) f.params.grassColors[i].w = 1;
}

TEST(FieldParams, ScrapsPatchBelowAndAtTheLimit) {
    // A 3 x 3 patch in the corner, fenced off by cut grass.
    const std::vector<int> patch = {0, 1, 2, 128, 129, 130, 256, 257, 258};
    {
        Field f;
        OnlyUncut(f, patch);
        for (int i : patch) f.params.AddCandidate(i);
        f.params.AddCandidate(5000);
        const auto& got = f.params.GetScrapsIndices(0, 10);
        // Depth first: right along the row, then down, back left...
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), (std::vector<int>{0, 1, 2, 130, 129, 128, 256, 257, 258}));
        EXPECT_EQ(f.params.potentialScrapsList, (std::vector<int>{5000}));
    }
    {
        Field f;
        OnlyUncut(f, patch);
        f.params.grassColors[3].w = 1;  // ten cells now
        for (int i : patch) f.params.AddCandidate(i);
        EXPECT_TRUE(f.params.GetScrapsIndices(0, 10).empty());
        // Every visited cell left the candidates even though the patch was too big.
        EXPECT_TRUE(f.params.potentialScrapsList.empty());
        // The reused list and its mask start clean for the next query.
        EXPECT_EQ(f.params.GetScrapsIndices(0, 11).size(), 10u);
    }
    {
        // A whole field of grass: the fill stops at the limit instead of walking 16,384 cells.
        Field f;
        EXPECT_TRUE(f.params.GetScrapsIndices(8000, 50).empty());
        EXPECT_EQ(f.params.GetScrapsIndices(8000, FieldParams::kCellCount + 1).size(), std::size_t(FieldParams::kCellCount));
    }
}

// A texture of side w with alpha per pixel from a function.
struct Pixels {
    std::vector<CellColor> data;
    FieldTexturePixels view;
    Pixels(int w, auto alpha, Vector3 rgb = Vector3(0.2f, 0.8f, 0.3f)) : data(static_cast<std::size_t>(w) * w) {
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) data[y * w + x] = CellColor(rgb, alpha(x, y));
        view = {"test", w, w, data.data()};
    }
};

TEST(FieldParams, CacheTexturesShapeMaskAndVariants) {
    Field f;
    // Transparent left half, a half-transparent column 64, opaque beyond.
    Pixels shape(128, [](int x, int) { return x < 64 ? 0.0f : (x == 64 ? 0.5f : 1.0f); });
    // A 256 texture: odd pixels are a different colour, so sampling every second one shows.
    std::vector<CellColor> big(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            big[y * 256 + x] = (x % 2 == 0 && y % 2 == 0) ? CellColor(1, 0, 0, 0.3f) : CellColor(0, 0, 1, 1);
    int count = -1;
    f.params.CacheTextures({shape.view, FieldTexturePixels{"big", 256, 256, big.data()}}, count);
    EXPECT_EQ(count, 64 * 128);
    ASSERT_EQ(f.params.ColorSetCount(), 2);
    const ColorSet& s0 = f.params.TextureColors(0);
    EXPECT_EQ(s0[10].w, 0.0f);
    EXPECT_EQ(s0[64].w, 1.0f);  // half transparent: grass...
    EXPECT_EQ(f.params.grassMask[64], 0.0f);  // ...but no mask
    EXPECT_EQ(f.params.grassMask[65], 1.0f);
    const ColorSet& s1 = f.params.TextureColors(1);
    EXPECT_EQ(s1[70], CellColor(1, 0, 0, 1));  // every second pixel, with set 0's alpha
    EXPECT_EQ(s1[10].w, 0.0f);

    int v = -1;
    f.params.ResetFieldVariant(7, v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(f.params.grassColors[70], CellColor(1, 0, 0, 1));

    ColorSet plain(FieldParams::kCellCount, CellColor(0.1f, 0.2f, 0.3f, 1));
    f.params.ResetField(plain);
    EXPECT_EQ(f.params.grassColors[70], CellColor(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(f.params.grassColors[10].w, 0.0f);  // plain colour, same shape
}

// One check decides which textures a field reads, for its cells and for the cells that sectors of
// one shape share.
TEST(FieldParams, AFieldTextureIsASquareWhoseSideIsAMultipleOf128) {
    struct Case {
        int width, height;
        bool field;
    };
    for (const Case& c : {Case{128, 128, true}, Case{256, 256, true}, Case{512, 512, true}, Case{0, 0, false},
                          Case{64, 64, false}, Case{100, 100, false}, Case{192, 192, false}, Case{128, 256, false},
                          Case{256, 128, false}, Case{-128, -128, false}})
        EXPECT_EQ(FieldParams::IsFieldTextureSize(c.width, c.height), c.field) << c.width << "x" << c.height;
}

TEST(FieldParams, BrokenTextureIsSkippedAndOneTextureTakesSetZero) {
    Field f;
    Pixels shape(128, [](int, int) { return 1.0f; });
    std::vector<CellColor> odd(100 * 100, CellColor(1));
    int count = 0;
    f.params.CacheTextures({shape.view, FieldTexturePixels{"odd", 100, 100, odd.data()}}, count);
    EXPECT_EQ(count, N * N);
    EXPECT_EQ(f.params.ColorSetCount(), 1);
    int v = -1;
    f.params.ResetFieldVariant(5, v);
    EXPECT_EQ(v, 0);
}

// The uncut count keeps a count per row and counts a row again only after a write may have
// changed it: every way of writing the cells must be seen, each right after a count.
TEST(FieldParams, TheUncutCountFollowsEveryWayOfWritingTheCells) {
    Field f;
    ASSERT_EQ(f.params.CountUncut(), FieldParams::kCellCount);
    struct Step {
        const char* name;
        std::function<void(CellGrid&)> write;
        int uncut;  // afterwards
    };
    ColorSet twoCut(FieldParams::kCellCount, CellColor(1));
    twoCut[9].w = twoCut[10].w = 0;
    const CellGrid other = f.params.grassColors;  // a copy: writes to it stamp its own rows
    const Step steps[] = {
        {"one cell by index", [](CellGrid& g) { g[5].w = 0; }, FieldParams::kCellCount - 1},
        {"a grid made elsewhere", [&](CellGrid& g) { g = CellGrid(twoCut); }, FieldParams::kCellCount - 2},
        {"a row's last and the next row's first", [](CellGrid& g) { g[N - 1].w = 0; g[N].w = 0; }, FieldParams::kCellCount - 4},
        {"a loop over the cells", [](CellGrid& g) { for (CellColor& c : g) c.w = c.w > 0 ? 1.0f : 0.5f; }, FieldParams::kCellCount},
        {"through data()", [](CellGrid& g) { g.data()[N * 7 + 3].w = 0; }, FieldParams::kCellCount - 1},
        {"assign", [](CellGrid& g) { g.assign(FieldParams::kCellCount, CellColor(1, 1, 1, 0)); }, 0},
        {"a whole vector", [](CellGrid& g) { g = ColorSet(FieldParams::kCellCount, CellColor(1)); }, FieldParams::kCellCount},
        {"another grid's cells", [&](CellGrid& g) { CellGrid c = other; c[9].w = 0; g = c; }, FieldParams::kCellCount - 1},
    };
    for (const Step& step : steps) {
        step.write(f.params.grassColors);
        EXPECT_EQ(f.params.CountUncut(), step.uncut) << step.name;
        int row = 0;
        for (int r = 0; r < N; ++r) row += f.params.UncutInRow(r);
        EXPECT_EQ(row, step.uncut) << step.name;
    }
}

TEST(FieldData, ResetStartsTheFieldOver) {
    World world;
    FieldData data;
    Pixels shape(128, [](int, int) { return 1.0f; });
    data.Params.CacheTextures({shape.view}, data.InitialGrassCount);
    data.Params.ResetField(data.Params.TextureColors(0));
    data.GrassLeft = 0.0f;
    data.Params.grassColors[5].w = 0;
    data.Params.MarkAsPotentialScraps(5);
    ASSERT_FALSE(data.Params.potentialScrapsList.empty());
    data.ResetField(ColorSet(FieldParams::kCellCount, CellColor(1)));
    EXPECT_EQ(data.GrassLeft, 1.0f);
    EXPECT_TRUE(data.Params.potentialScrapsList.empty());
    EXPECT_FALSE(data.Params.IsCandidate(4));
    EXPECT_EQ(data.Params.CountUncut(), N * N);
}

}  // namespace
}  // namespace gr
