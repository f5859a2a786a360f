#include "game/grass/GrassBlades.h"
#include "game/grass/FieldParams.h"

#include "engine/render/Mesh.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

constexpr int N = FieldParams::TEXTURE_SIZE;

struct Field {
    World world;
    FieldParams params;
    std::vector<CellColor> pixels = std::vector<CellColor>(N * N, CellColor(0.3f, 0.7f, 0.2f, 1));
    Field() { params.SetGrassTransform(world.CreateNode("Grass")); }
    void Cache() {
        int count = 0;
        params.CacheTextures({FieldTexturePixels{"shape", N, N, pixels.data()}}, count);
        params.ResetField(params.TextureColors(0));
    }
};

TEST(GrassBlades, FullFieldCounts) {
    Field f;
    f.Cache();
    Random random(3);
    GrassMeshData full, reduced;
    BuildGrassBlades(f.params, BladeSettings{}, random, full, reduced);
    EXPECT_EQ(full.vertices.size(), 65532u);
    EXPECT_EQ(full.TriangleCount(), 32766);
    EXPECT_EQ(full.uv.size(), full.vertices.size());
    EXPECT_EQ(full.colors.size(), full.vertices.size());
    EXPECT_EQ(full.normals.size(), full.vertices.size());
    // The reduced mesh: three vertices a blade, fewer blades, all close ones kept.
    EXPECT_EQ(reduced.vertices.size(), reduced.triangles.size());
    EXPECT_LT(reduced.TriangleCount(), 16383);
    EXPECT_GT(reduced.TriangleCount(), 2000);

    // First blade: vertex order left base, tip, right base, back; two triangles.
    const Vector3 left = full.vertices[0], tip = full.vertices[1], right = full.vertices[2], back = full.vertices[3];
    EXPECT_NEAR(right.x - left.x, back.z - left.z, 1e-5f);  // 2S both ways
    EXPECT_FLOAT_EQ(left.z, right.z);
    EXPECT_NEAR(tip.y, 5.0f, 0.21f);
    EXPECT_NEAR(tip.x - (left.x + right.x) / 2, 0.25f, 0.11f);  // every tip leans the same way
    EXPECT_EQ((std::vector<std::uint32_t>(full.triangles.begin(), full.triangles.begin() + 6)),
              (std::vector<std::uint32_t>{0, 1, 2, 0, 3, 1}));
    const Vector3 base = (left + right) / 2.0f;
    EXPECT_NEAR(full.uv[0].x, base.x / 40, 1e-5f);
    EXPECT_EQ(full.colors[0], Vector4(1, 1, 1, 1));
    EXPECT_EQ(full.normals[0], Vector3(0, 1, 0));
}

// The blades placed up front tell the counts and bounds the meshes made from them later will
// have, exactly (culling reads the bounds before any mesh exists).
TEST(GrassBlades, PlacedBladesTellTheirMeshesCountsAndBounds) {
    Field f;
    for (int i = 0; i < N * N; ++i)
        if ((i / N) % 16 < 3) f.pixels[i].w = 0;  // bare bands: some blades are left out
    f.Cache();
    Random random(5);
    BladeField blades;
    PlaceGrassBlades(f.params, BladeSettings{}, random, blades);
    for (bool reduced : {false, true}) {
        GrassMeshData made;
        MakeGrassMesh(blades, reduced, made);
        auto mesh = Mesh::Create();
        mesh->SetVertices(made.vertices);
        EXPECT_EQ(static_cast<int>(made.vertices.size()), blades.VertexCount(reduced)) << reduced;
        EXPECT_EQ(made.TriangleCount(), blades.TriangleCount(reduced)) << reduced;
        const Bounds& b = reduced ? blades.reducedBounds : blades.fullBounds;
        EXPECT_EQ(b.center, mesh->GetBounds().center) << reduced;
        EXPECT_EQ(b.extents, mesh->GetBounds().extents) << reduced;
    }
    EXPECT_LT(blades.blades.size(), 16383u);
}

TEST(GrassBlades, TransparentShapeGivesNoBlades) {
    Field f;
    for (auto& p : f.pixels) p.w = 0;
    f.Cache();
    Random random(1);
    GrassMeshData full, reduced;
    BuildGrassBlades(f.params, BladeSettings{}, random, full, reduced);
    EXPECT_TRUE(full.vertices.empty());
    EXPECT_TRUE(reduced.vertices.empty());
}

TEST(GrassBlades, NeighbourhoodDecidesBladeAndAlpha) {
    Field f;
    for (auto& p : f.pixels) p.w = 0;
    // One opaque cell and one half-transparent cell far apart; no jitter, so bases sit on cells.
    f.pixels[20 * N + 20].w = 1.0f;
    f.pixels[80 * N + 80].w = 0.5f;
    for (int r = 40; r < 44; ++r)
        for (int c = 40; c < 44; ++c) f.pixels[r * N + c].w = 1.0f;
    f.Cache();
    BladeSettings s;
    s.positionRandom = 0;
    Random random(1);
    GrassMeshData full, reduced;
    BuildGrassBlades(f.params, s, random, full, reduced);
    // Blades sit where any of the four cells around the base has grass: the base of cell (r, c)
    // is on the grid point, so only cells (20,20), (80,80) and the 4 x 4 block give blades.
    const int blades = static_cast<int>(full.vertices.size() / 4);
    EXPECT_EQ(blades, 1 + 1 + 16);
    int opaque = 0, clear = 0;
    for (int b = 0; b < blades; ++b) {
        const float a = full.colors[b * 4].w;
        const Vector2 uv = full.uv[b * 4];
        if (std::abs(uv.x * 40 - 80 * 0.3125f) < 1e-3f) {
            EXPECT_EQ(a, 0.0f);  // half transparent pixel
        }
        (a == 1.0f ? opaque : clear)++;
    }
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(opaque, 17);
}

TEST(GrassBlades, ReducedMeshKeepsTheFarCorner) {
    EXPECT_TRUE(KeepInReducedMesh(0.0f));
    EXPECT_TRUE(KeepInReducedMesh(18.0f));
    int kept = 0;
    for (int i = 0; i < 100; ++i) kept += KeepInReducedMesh(18.5f + i * 0.38f);
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 100);
}

}  // namespace
}  // namespace gr
