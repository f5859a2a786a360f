// The renderer's CPU side on the null backend: textures, materials, meshes, cameras, culling,
// blits. These run everywhere (no GPU needed).
#include "engine/core/Embedded.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace gr {
namespace {

// Checks the four channels separately, so a failure names the channel that is off. The default
// tolerance is one step of an 8-bit channel, enough for a colour that was rounded to a byte on the
// way. Byte-exact tests pass a smaller one.
void ExpectColorNear(const Color& a, const Color& b, float eps = 1.0f / 255.0f) {
    EXPECT_NEAR(a.r, b.r, eps);
    EXPECT_NEAR(a.g, b.g, eps);
    EXPECT_NEAR(a.b, b.b, eps);
    EXPECT_NEAR(a.a, b.a, eps);
}

TEST(Texture2D, StoresBytesRoundedAndRefusesWrongSizes) {
    Texture2D t(4, 2);
    // Chosen to show rounding and clamping: 0.5 * 255 = 127.5 is stored as 128, 0.25 * 255 = 63.75
    // as 64, while 1.2 and -1 are clamped to 1 and 0.
    t.SetPixel(1, 1, Color(0.5f, 0.25f, 1.2f, -1.0f));
    ExpectColorNear(t.GetPixel(1, 1), Color(128 / 255.0f, 64 / 255.0f, 1, 0), 1e-6f);
    // A 4 by 2 texture needs eight colours; seven are refused as a whole, not written as far as
    // they go.
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(7, Colors::kWhite)));
    EXPECT_EQ(t.GetPixel(1, 1).r, 128 / 255.0f);  // unchanged
    // The float format neither rounds nor clamps: 0.123 is no multiple of 1/255 and 2.0 lies above
    // the byte range, yet both come back.
    Texture2D f(1, 1, TextureFormat::RGBAFloat);
    f.SetPixel(0, 0, Color(0.123f, 2.0f, -1.0f, 1));
    EXPECT_FLOAT_EQ(f.GetPixel(0, 0).r, 0.123f);
    EXPECT_FLOAT_EQ(f.GetPixel(0, 0).g, 2.0f);
}

// A coverage mask kept as bytes must read exactly like the same colours set as colours, before
// and after its first read, and through later row updates and ordinary writes.
TEST(Texture2D, WhiteRowsReadLikeTheSameColours) {
    const int w = 5, h = 4;
    std::vector<std::uint8_t> alpha(w * h);
    // The largest value is 19 * 13 = 247, so nothing wraps in a byte and all twenty pixels differ.
    // A row or column mix-up would therefore show.
    for (int i = 0; i < w * h; ++i) alpha[i] = static_cast<std::uint8_t>(i * 13);
    auto colours = [&](const std::vector<std::uint8_t>& a) {
        std::vector<Color> c;
        for (std::uint8_t b : a) c.emplace_back(1, 1, 1, b / 255.0f);
        return c;
    };
    Texture2D mask(w, h), plain(w, h);
    // The arguments are the coverage bytes, the first row and the number of rows. Each byte
    // becomes the alpha of a white pixel.
    mask.SetWhiteRows(alpha.data(), 0, h);
    plain.SetPixels(colours(alpha));
    EXPECT_EQ(mask.GetPixel(3, 2), plain.GetPixel(3, 2)) << "a read before the colours exist";
    // Rows changed after the colours were made, and before they are made again.
    const std::uint8_t row[w] = {255, 0, 7, 128, 1};
    // With the read, CpuPixels has already made colours and the new row must reach them; without
    // it, the row lands while the mask is still only bytes. Both orders must end in the same
    // pixels.
    for (bool readFirst : {true, false}) {
        Texture2D m(w, h);
        m.SetWhiteRows(alpha.data(), 0, h);
        if (readFirst) (void)m.CpuPixels();
        m.SetWhiteRows(row, 2, 1);
        std::vector<std::uint8_t> expected = alpha;
        // Row 2 starts at element 2 * 5 = 10, so elements 10 to 14 are replaced, matching the
        // single row written to the mask.
        std::copy_n(row, w, expected.begin() + 2 * w);
        Texture2D p(w, h);
        p.SetPixels(colours(expected));
        EXPECT_EQ(m.GetPixels(), p.GetPixels()) << "read first: " << readFirst;
        EXPECT_EQ(m.ToRGBA8(), p.ToRGBA8());
        // A pixel that isn't white can't be held as coverage alone. The white row set next must
        // replace row 3 only and leave this pixel in row 0 as it was written.
        m.SetPixel(0, 0, Color(0.2f, 0.4f, 0.6f, 1));
        p.SetPixel(0, 0, Color(0.2f, 0.4f, 0.6f, 1));
        m.SetWhiteRows(row, 3, 1);
        p.SetWhiteRows(row, 3, 1);
        EXPECT_EQ(m.GetPixels(), p.GetPixels()) << "after an ordinary write, read first: " << readFirst;
    }
    EXPECT_EQ(mask.GetPixels(), plain.GetPixels());
    // Reinitialize drops the old pixels along with the old size, so the mask reads as transparent
    // black again.
    mask.Reinitialize(2, 2);
    EXPECT_EQ(mask.GetPixel(1, 1), Colors::kClear);
}

// Setting every pixel from colours or from float quadruples stores the same, whichever way the
// texture keeps its pixels (bytes, fresh floats, floats already made), and a wrong count
// changes nothing.
TEST(Texture2D, SetPixelsFromColoursOrQuadruplesStoresTheSame) {
    // The last colour has 2 and -1 in it, which bytes clamp and floats keep. That makes the two
    // formats give different, checkable results below.
    const std::vector<Color> colours = {Color(0.5f, 0.25f, 1.2f, -1), Color(0.1f, 0.2f, 0.3f, 0.4f), Colors::kRed,
                                        Color(2, -1, 0.123f, 1)};
    std::vector<Vector4> quadruples;
    for (const Color& c : colours) quadruples.emplace_back(c.r, c.g, c.b, c.a);
    struct Case {
        const char* name;
        TextureFormat format;
        bool readFirst;
    };
    for (const Case& c : {Case{"bytes", TextureFormat::RGBA8, false}, Case{"fresh floats", TextureFormat::RGBAFloat, false},
                          Case{"floats already made", TextureFormat::RGBAFloat, true}}) {
        SCOPED_TRACE(c.name);
        Texture2D fromColours(2, 2, c.format), fromQuadruples(2, 2, c.format);
        // Reading first makes the float pixels exist, so that SetPixels has to overwrite them
        // instead of filling an untouched texture.
        if (c.readFirst) {
            (void)fromColours.CpuPixels();
            (void)fromQuadruples.CpuPixels();
        }
        ASSERT_TRUE(fromColours.SetPixels(colours));
        ASSERT_TRUE(fromQuadruples.SetPixels(quadruples.data(), quadruples.size()));
        EXPECT_EQ(fromQuadruples.GetPixels(), fromColours.GetPixels());
        // Pixel (1, 1) is element 1 * 2 + 1 = 3, whose red is 2: clamped to 1 in bytes, kept in
        // floats.
        EXPECT_EQ(fromQuadruples.GetPixel(1, 1).r, c.format == TextureFormat::RGBA8 ? 1.0f : 2.0f);
        EXPECT_FALSE(fromQuadruples.IsUniform());
        // Four pixels are needed, so both too few (three quadruples) and too many (five colours)
        // are refused.
        EXPECT_FALSE(fromQuadruples.SetPixels(quadruples.data(), 3));
        EXPECT_FALSE(fromColours.SetPixels(std::vector<Color>(5, Colors::kWhite)));
        EXPECT_EQ(fromQuadruples.GetPixels(), fromColours.GetPixels());
        EXPECT_EQ(fromQuadruples.GetPixel(0, 1), Colors::kRed) << "a wrong count changes nothing";
    }
}

TEST(Texture2D, SamplesWithFilterAndWrap) {
    Texture2D t(2, 1);
    // With two pixels across, the pixel centres lie at u = 0.25 and u = 0.75, which is where the
    // point samples below are taken.
    t.SetPixels({Colors::kBlack, Colors::kWhite});
    t.SetFilter(FilterMode::Point);
    EXPECT_EQ(t.Sample({0.25f, 0.5f}), Colors::kBlack);
    EXPECT_EQ(t.Sample({0.75f, 0.5f}), Colors::kWhite);
    t.SetFilter(FilterMode::Bilinear);
    t.SetWrap(WrapMode::Clamp);
    // u = 0.5 is midway between the two centres, so black and white each count half.
    ExpectColorNear(t.Sample({0.5f, 0.5f}), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(t.Sample({0.0f, 0.5f}), Colors::kBlack);  // clamped: no white from the far edge
    // At u = 0 the sample lies half a pixel left of the first centre. Its left neighbour is now
    // the white pixel at the far end, and the two mix half and half.
    t.SetWrap(WrapMode::Repeat);
    ExpectColorNear(t.Sample({0.0f, 0.5f}), Color(0.5f, 0.5f, 0.5f, 1));  // wraps to the other pixel
}

TEST(Material, CopiesAreIndependentAndTexturePropertiesHaveDefaults) {
    auto shader = Shader::Find("lit");
    ASSERT_TRUE(shader);
    Material a(shader);
    a.SetColor("_Color", Colors::kRed);
    a.SetFloat("_Cut", 0.5f);
    // The clone takes the values set so far, which is why _Cut is 0.5 in it too. Later changes on
    // either side stay there.
    auto b = a.Clone();
    b->SetColor("_Color", Colors::kBlue);
    EXPECT_EQ(a.GetColor("_Color"), Colors::kRed);
    EXPECT_EQ(b->GetColor("_Color"), Colors::kBlue);
    EXPECT_FLOAT_EQ(b->GetFloat("_Cut"), 0.5f);
    // A scale and offset that were never set read as 1 and 0, which leave texture coordinates
    // unchanged.
    EXPECT_EQ(a.GetTextureScale("_MainTex"), Vector2(1));
    EXPECT_EQ(a.GetTextureOffset("_MainTex"), Vector2(0));
    // Scale and offset are kept per property name and are not reserved for _MainTex.
    a.SetTextureScale("_ShadowMap", {0.8f, 0.8f});
    a.SetTextureOffset("_ShadowMap", {0.09f, 0.09f});
    EXPECT_EQ(a.GetTextureScale("_ShadowMap"), Vector2(0.8f));
    EXPECT_EQ(a.GetTextureOffset("_ShadowMap"), Vector2(0.09f));
    EXPECT_EQ(a.RenderQueueValue(), RenderQueue::kGeometry);
    // An explicit queue replaces the one the material reported until now, and needn't be one of
    // the named constants.
    a.SetRenderQueue(3100);
    EXPECT_EQ(a.RenderQueueValue(), 3100);
}

// Sharing is by pointer until GetMaterial is called. That call gives the renderer a copy of its
// own, which then also is what its GetSharedMaterial returns.
TEST(Renderer, SharedMaterialReachesEveryUserOwnMaterialOnlyOne) {
    World world;
    auto shared = Material::Create("lit");
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 3; ++i) {
        Node* n = world.CreateNode("r" + std::to_string(i));
        n->AddComponent<MeshFilter>()->mesh = Primitives::Box();
        rs.push_back(n->AddComponent<MeshRenderer>());
        rs.back()->SetSharedMaterial(shared);
    }
    // Changed only after all three renderers were given the material, so the test fails if
    // SetSharedMaterial stores a copy.
    shared->SetColor("_Color", Colors::kGreen);
    for (auto* r : rs) EXPECT_EQ(r->GetSharedMaterial()->GetColor("_Color"), Colors::kGreen);
    auto own = rs[0]->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(rs[0]->GetMaterial(), own);  // the same copy from then on
    // The write must go through the copy alone: renderer 0 turns red, while renderer 1 still sees
    // the green of the shared material.
    own->SetColor("_Color", Colors::kRed);
    EXPECT_EQ(rs[1]->GetSharedMaterial()->GetColor("_Color"), Colors::kGreen);
    EXPECT_EQ(rs[0]->GetSharedMaterial()->GetColor("_Color"), Colors::kRed);
}

TEST(Renderer, WorldBoundsFollowTheNodeAndLayerIsTheNodes) {
    World world;
    Node* n = world.CreateNode("box");
    // A box of size 2 has half-extents of 1. The node's x scale of 2 makes that 2 along x and
    // leaves 1 along y, and its position moves the centre to x = 10.
    n->AddComponent<MeshFilter>()->mesh = Primitives::Box(Vector3(2));
    auto* r = n->AddComponent<MeshRenderer>();
    // The node is moved, scaled and put on its layer after the renderer was added, so values
    // captured when the component was made would fail here.
    n->SetPosition({10, 0, 0});
    n->SetLocalScale({2, 1, 1});
    n->SetLayer(13);
    const Bounds b = r->GetBounds();
    EXPECT_NEAR(b.center.x, 10, 1e-5);
    EXPECT_NEAR(b.extents.x, 2, 1e-5);
    EXPECT_NEAR(b.extents.y, 1, 1e-5);
    EXPECT_EQ(r->Layer(), 13);
}

TEST(Mesh, RefusesIndicesPastTheVerticesAndKeepsBounds) {
    auto m = Mesh::Create();
    m->SetVertices({{0, 0, 0}, {1, 2, 0}, {-1, 0, 3}});
    // Three vertices allow indices 0 to 2. An index of 3 makes the whole list refused, so drawing
    // never reaches past the vertex array.
    EXPECT_FALSE(m->SetTriangles({0, 1, 3}));
    EXPECT_TRUE(m->SetTriangles({0, 1, 2}));
    EXPECT_EQ(m->TriangleCount(), 1);
    // The bounds come from the vertices without a separate call: the smallest and largest value on
    // each axis, here -1 to 1, 0 to 2 and 0 to 3.
    EXPECT_EQ(m->GetBounds().Min(), Vector3(-1, 0, 0));
    EXPECT_EQ(m->GetBounds().Max(), Vector3(1, 2, 3));
}

// A mesh kept only for drawing: the null backend draws nothing, so its arrays go at once, and
// what logic reads of it (counts, bounds) stays. Setting vertices again makes it whole.
TEST(Mesh, ReleasedCopyKeepsCountsAndBoundsUntilRebuilt) {
    auto m = Primitives::Box(Vector3(2, 4, 6));
    // Copied out before the release, because afterwards the arrays can't be counted and there
    // would be nothing to compare with.
    const int vertices = m->VertexCount(), triangles = m->TriangleCount();
    const Bounds bounds = m->GetBounds();
    const std::uint64_t version = m->Version();
    ASSERT_GT(m->CpuBytes(), 0u);
    m->ReleaseCpuCopyAfterUpload();
    EXPECT_TRUE(m->IsCpuCopyReleased());
    EXPECT_EQ(m->CpuBytes(), 0u);
    EXPECT_TRUE(m->Vertices().empty());
    EXPECT_TRUE(m->GetTriangles().empty());
    EXPECT_EQ(m->VertexCount(), vertices);
    EXPECT_EQ(m->TriangleCount(), triangles);
    EXPECT_EQ(m->GetBounds().Min(), bounds.Min());
    EXPECT_EQ(m->GetBounds().Max(), bounds.Max());
    EXPECT_EQ(m->Version(), version) << "what a backend uploaded is still this mesh";

    // New vertices end the released state but don't bring the old triangles back: the count is 0
    // until SetTriangles is called, in that order, since indices are checked against the vertices.
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(m->IsCpuCopyReleased());
    EXPECT_EQ(m->VertexCount(), 3);
    EXPECT_EQ(m->TriangleCount(), 0);
    EXPECT_TRUE(m->SetTriangles({0, 1, 2}));
    EXPECT_EQ(m->GetBounds().Max(), Vector3(1, 1, 0));

    // A mesh rebuilt every frame keeps its arrays.
    auto dynamic = Primitives::Quad(Vector2(1));
    // The mark has to be set before the release is asked for. The request then has no effect and
    // the quad's four corners stay readable.
    dynamic->MarkDynamic();
    dynamic->ReleaseCpuCopyAfterUpload();
    EXPECT_FALSE(dynamic->IsCpuCopyReleased());
    EXPECT_EQ(dynamic->Vertices().size(), 4u);
}

// A deferred mesh reports what it will be, makes its arrays on the first read or change without
// a new version, and a mesh released before it was ever made never makes them.
TEST(Mesh, DeferredArraysAreMadeOnFirstUseOnly) {
    const auto box = Primitives::Box(Vector3(1, 2, 3));
    int made = 0;
    auto defer = [&](const MeshPtr& m) {
        // Hands over a function that fills the mesh later, along with the counts and bounds to
        // report until then. The box is captured by value, so the function holds its own handle to
        // it; the counter is captured by reference, so runs for all meshes add up in it.
        m->SetDeferred(
            [&made, box](Mesh& mesh) {
                ++made;
                // Vertices go first: SetTriangles refuses indices that have no vertex yet.
                mesh.SetVertices(box->Vertices());
                mesh.SetTriangles(box->GetTriangles());
            },
            box->VertexCount(), box->TriangleCount(), box->GetBounds());
    };
    auto m = Mesh::Create();
    defer(m);
    // Taken after SetDeferred and compared again after the arrays are made. The SetVertices and
    // SetTriangles calls inside the function must not show as a new version.
    const std::uint64_t version = m->Version();
    EXPECT_TRUE(m->IsDeferred());
    // These answers come from the announced figures; the counter is still 0 after them.
    EXPECT_EQ(m->VertexCount(), box->VertexCount());
    EXPECT_EQ(m->TriangleCount(), box->TriangleCount());
    EXPECT_EQ(m->GetBounds().Max(), box->GetBounds().Max());
    EXPECT_EQ(made, 0);
    // The first look at an array runs the function. Both arrays are filled in that one run, so
    // reading the triangles later doesn't run it again.
    EXPECT_EQ(m->Vertices(), box->Vertices());
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(m->IsDeferred());
    EXPECT_EQ(m->Version(), version);
    EXPECT_EQ(m->TriangleCount(), box->TriangleCount());
    (void)m->GetTriangles();
    EXPECT_EQ(made, 1);

    auto changed = Mesh::Create();
    defer(changed);
    // A change needs the arrays as much as a read does. If they were made only afterwards, the
    // function would run over a mesh that already had its colours.
    changed->SetColors(std::vector<Color>(box->Vertices().size(), Colors::kRed));
    EXPECT_EQ(made, 2) << "made before the change, so the change is kept";
    EXPECT_EQ(changed->Colors().size(), box->Vertices().size());
    EXPECT_EQ(changed->Vertices(), box->Vertices());

    auto never = Mesh::Create();
    defer(never);
    // Releasing drops the pending function too. Reads then give empty arrays instead of making
    // them, while the counts still come from the announced figures.
    never->ReleaseCpuCopyAfterUpload();  // the null backend draws nothing
    EXPECT_TRUE(never->Vertices().empty());
    EXPECT_EQ(never->VertexCount(), box->VertexCount());
    EXPECT_FALSE(never->ReleaseGpuCopy()) << "nothing to make again where nothing draws";
    EXPECT_TRUE(never->Vertices().empty());
    // One run for the first mesh and one for the changed one; the released mesh added none.
    EXPECT_EQ(made, 2);
}

// A texture holds no colours until used: a new one reads (and uploads) transparent black, a
// coverage mask uploads its bytes without ever making colours, and rows set on a fresh texture
// leave the others transparent.
TEST(Texture2D, ColoursAreMadeOnlyWhenUsed) {
    Texture2D fresh(3, 2);
    std::vector<std::uint8_t> bytes;
    // Writes into the caller's vector. The same vector is passed again further down, so the call
    // has to replace what it holds and not append.
    fresh.StoredRGBA8(bytes);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(3 * 2 * 4, 0));
    EXPECT_EQ(fresh.GetPixel(2, 1), Colors::kClear);
    EXPECT_EQ(fresh.CpuPixels().size(), 6u);

    const std::uint8_t alpha[6] = {0, 9, 255, 128, 3, 77};
    Texture2D mask(3, 2), plain(3, 2);
    mask.SetWhiteRows(alpha, 0, 2);
    // i % 3 is the column and i / 3 the row: i = 4 is pixel (1, 1) with alpha 3 / 255.
    for (int i = 0; i < 6; ++i) plain.SetPixel(i % 3, i / 3, Color(1, 1, 1, alpha[i] / 255.0f));
    // The first read of the mask, before anything could have turned it into colours. ToRGBA8 must
    // then give the same bytes.
    mask.StoredRGBA8(bytes);
    EXPECT_EQ(bytes, plain.ToRGBA8());
    EXPECT_EQ(bytes, mask.ToRGBA8());

    Texture2D rows(3, 2);
    // Starting at the fourth byte, row 1 gets 128, 3 and 77. Pixel (1, 1) is thus the same as in
    // the plain texture, and row 0 was never written.
    rows.SetWhiteRows(alpha + 3, 1, 1);
    EXPECT_EQ(rows.GetPixel(0, 0), Colors::kClear);
    EXPECT_EQ(rows.GetPixel(1, 1), plain.GetPixel(1, 1));
    rows.Fill(Colors::kRed);
    EXPECT_EQ(rows.GetPixel(0, 0), Colors::kRed);
}

// Pixels set whole are kept as their bytes and read exactly as the colours they stand for;
// single pixels are written and read as bytes too, until someone reads the texture as colours.
TEST(Texture2D, PixelsSetWholeStayBytesUntilReadOrWritten) {
    // Includes values that only rounding settles: 0.999 * 255 = 254.7 becomes 255, and 0.001 * 255
    // = 0.255 becomes 0.
    const std::vector<Color> colours = {Color(0.5f, 0.25f, 1.2f, -1), Color(0.1f, 0.2f, 0.3f, 0.4f), Colors::kRed,
                                        Color(0.999f, 0.001f, 0.5f, 1)};
    Texture2D packed(2, 2), reference(2, 2);
    packed.SetPixels(colours);
    // Built one pixel at a time, so the whole-picture path is compared with the single-pixel path
    // and not with itself.
    for (int i = 0; i < 4; ++i) reference.SetPixel(i % 2, i / 2, colours[i]);
    // PackedBytes gives a pointer only while the bytes are what the texture keeps. This must be
    // asked before GetPixels below, which turns them into colours and makes it null.
    ASSERT_NE(packed.PackedBytes(), nullptr);
    std::vector<std::uint8_t> bytes;
    packed.StoredRGBA8(bytes);
    EXPECT_EQ(bytes, reference.ToRGBA8());
    EXPECT_EQ(packed.ToRGBA8(), reference.ToRGBA8());
    EXPECT_EQ(packed.GetPixels(), reference.GetPixels()) << "the bytes read as the stored colours";
    EXPECT_EQ(packed.PackedBytes(), nullptr) << "read as colours: one copy, the colours";

    Texture2D written(2, 2);
    written.SetPixels(colours);
    // A single write goes into the bytes and must round just as it does in the reference. The
    // texture stays packed.
    written.SetPixel(1, 0, Color(0.3f, 0.6f, 0.9f, 0.5f));
    reference.SetPixel(1, 0, Color(0.3f, 0.6f, 0.9f, 0.5f));
    EXPECT_NE(written.PackedBytes(), nullptr);
    EXPECT_EQ(written.GetPixel(1, 0), reference.GetPixel(1, 0));
    EXPECT_EQ(written.GetPixel(0, 1), reference.GetPixel(0, 1));
    EXPECT_EQ(written.GetPixels(), reference.GetPixels());
    written.SetPixel(0, 0, Colors::kWhite);  // now on the colours
    reference.SetPixel(0, 0, Colors::kWhite);
    EXPECT_EQ(written.GetPixels(), reference.GetPixels());
    // Filling replaces every pixel, so the colours made by the reads above can go and the texture
    // returns to bytes.
    written.Fill(Colors::kGreen);
    EXPECT_NE(written.PackedBytes(), nullptr);
    EXPECT_EQ(written.GetPixel(1, 1), Colors::kGreen);
    EXPECT_TRUE(written.IsUniform());

    Texture2D drawn(2, 2);  // drawn pixel by pixel from fresh: bytes, the rest transparent black
    drawn.SetPixel(1, 1, Colors::kRed);
    EXPECT_NE(drawn.PackedBytes(), nullptr);
    EXPECT_EQ(drawn.GetPixel(0, 0), Colors::kClear);
    EXPECT_EQ(drawn.GetPixel(1, 1), Colors::kRed);

    // A float texture has no byte form to hand out: 2 and -1 would be lost in it.
    Texture2D wide(2, 1, TextureFormat::RGBAFloat);
    wide.SetPixels({Color(2, -1, 0.123f, 1), Colors::kWhite});
    EXPECT_EQ(wide.PackedBytes(), nullptr);
    EXPECT_FLOAT_EQ(wide.GetPixel(0, 0).r, 2.0f);
}

// A deferred picture is made the first time anything reads it or changes part of it, once, and
// reads as if it had been set at once; a write of every pixel drops it unmade. Making it does
// not count as a change (the version stays).
TEST(Texture2D, ADeferredPictureIsMadeOnFirstUseOnly) {
    const std::vector<Color> picture = {Colors::kRed, Color(0.2f, 0.4f, 0.6f, 1), Colors::kGreen, Color(1, 1, 1, 0.5f)};
    Texture2D reference(2, 2);
    reference.SetPixels(picture);
    struct Use {
        const char* what;
        std::function<void(Texture2D&)> use;
    };
    // Each of these either reads the picture or changes only part of it, so the rest has to exist.
    // None of them touches pixel (1, 0), which is compared afterwards.
    const std::vector<Use> uses = {
        {"GetPixel", [](Texture2D& t) { t.GetPixel(1, 0); }},
        {"CpuPixels", [](Texture2D& t) { t.CpuPixels(); }},
        {"PackedBytes", [](Texture2D& t) { t.PackedBytes(); }},
        {"WhiteMask", [](Texture2D& t) { t.WhiteMask(); }},
        {"StoredRGBA8", [](Texture2D& t) { std::vector<std::uint8_t> b; t.StoredRGBA8(b); }},
        {"IsUniform", [](Texture2D& t) { t.IsUniform(); }},
        {"SetPixel", [](Texture2D& t) { t.SetPixel(0, 1, Colors::kBlue); }},
        {"one white row", [](Texture2D& t) { const std::uint8_t a[2] = {7, 9}; t.SetWhiteRows(a, 1, 1); }},
    };
    for (const Use& u : uses) {
        Texture2D t(2, 2);
        int made = 0;
        // The function fills the texture it is handed, using the ordinary calls. Apply is among
        // them, so the version check below covers a maker that announces its own change.
        t.SetDeferred([&](Texture2D& self) {
            ++made;
            self.SetPixels(picture);
            self.Apply();
        });
        // Read after SetDeferred, so only what the use does can move it. SetPixel and the single
        // white row are writes, but without an Apply they leave the version alone as well.
        const auto version = t.Version();
        EXPECT_TRUE(t.IsDeferred());
        u.use(t);
        EXPECT_EQ(made, 1) << u.what;
        EXPECT_FALSE(t.IsDeferred()) << u.what;
        EXPECT_EQ(t.Version(), version) << u.what;
        EXPECT_EQ(t.GetPixel(1, 0), reference.GetPixel(1, 0)) << u.what << ": a pixel the use left alone";
        // A second, full read: the function must have been dropped after its one run.
        t.GetPixels();
        EXPECT_EQ(made, 1) << u.what;
    }
    const std::uint8_t alphas[4] = {1, 2, 3, 4};
    // Each of these decides every pixel, so the deferred picture could not show through. The white
    // rows count because rows 0 and 1 are the whole height; one row alone, as in the list above,
    // needs the picture.
    const std::vector<Use> writes = {
        {"SetPixels", [&](Texture2D& t) { t.SetPixels(picture); }},
        {"Fill", [](Texture2D& t) { t.Fill(Colors::kBlue); }},
        {"every white row", [&](Texture2D& t) { t.SetWhiteRows(alphas, 0, 2); }},
        {"Reinitialize", [](Texture2D& t) { t.Reinitialize(2, 2); }},
    };
    for (const Use& u : writes) {
        Texture2D t(2, 2);
        bool made = false;
        // A colour that none of the writes puts at (0, 0): they leave red, blue, nearly
        // transparent white and transparent black there. Finding grey would mean the dropped
        // picture was made after all.
        const Color grey(0.4f, 0.4f, 0.4f, 1);
        t.SetDeferred([&](Texture2D& self) {
            made = true;
            self.Fill(grey);
        });
        u.use(t);
        t.GetPixels();
        EXPECT_FALSE(made) << u.what;
        EXPECT_NE(t.GetPixel(0, 0), grey) << u.what;
    }
}

TEST(Primitives, FaceOutwardAndCloseAroundTheCentre) {
    for (auto mesh : {Primitives::Box(), Primitives::Sphere(), Primitives::Capsule(), Primitives::Cylinder(),
                      Primitives::Cone(), Primitives::Plane(), Primitives::Quad()}) {
        SCOPED_TRACE(mesh->name);
        ASSERT_GT(mesh->TriangleCount(), 0);
        ASSERT_EQ(mesh->Normals().size(), mesh->Vertices().size());
        ASSERT_EQ(mesh->UV().size(), mesh->Vertices().size());
        const auto& v = mesh->Vertices();
        const auto& t = mesh->GetTriangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // The order of a triangle's corners decides which way this cross product points. It is
            // the facing that is tested, not the stored normals.
            const Vector3 f = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            if (glm::dot(f, f) < 1e-12f) continue;  // a pole's degenerate triangle
            // For a solid around the origin, the triangle's middle seen from the origin points
            // outward. The flat shapes have no inside to point away from, so their facing is
            // given: up for the plane, towards -z for the quad.
            Vector3 outward = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f;
            if (mesh->name == "Plane") outward = {0, 1, 0};
            if (mesh->name == "Quad") outward = {0, 0, -1};
            EXPECT_GT(glm::dot(f, outward), 0) << "triangle " << i / 3;
        }
    }
}

TEST(Shader, EveryEmbeddedShaderParsesAndBadDirectivesNameTheLine) {
    int count = 0;
    for (auto* f : Embedded::List("shaders/")) {
        std::string path = f->path;
        // Files under include are pieces for other shaders and have no stages of their own to
        // parse.
        if (path.find("/include/") != std::string::npos) continue;
        // Built from pointer and size, so the embedded data needs no terminating zero.
        auto r = Shader::Parse(path, std::string(f->data, f->size));
        EXPECT_TRUE(r) << path << ": " << (r ? "" : r.Message());
        ++count;
    }
    // Without a lower limit the test would also pass if the list came back empty and the loop
    // never ran.
    EXPECT_GE(count, 7);
    // The unknown blend word stands on the fourth line, counting from 1, and the message must say
    // so.
    auto bad = Shader::Parse("x", "@vertex\nvoid main(){}\n@fragment\n@blend sometimes\n");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Message().find("line 4"), std::string::npos) << bad.Message();
    // A vertex stage alone is refused; a shader needs its fragment stage too.
    EXPECT_FALSE(Shader::Parse("y", "@vertex\nvoid main(){}\n"));
    EXPECT_EQ(Shader::Find("no_such_shader"), nullptr);
}

// One camera set-up for the tests below. The name becomes part of the test's name, where
// GoogleTest accepts only letters, digits and underscores.
struct CameraCase {
    const char* name;
    bool ortho;
    Vector3 position;
    Vector3 euler;
};

class CameraMath : public ::testing::TestWithParam<CameraCase> {};

// Takes one point through world, screen and back, then checks the frustum planes. The point is
// placed with the node's own axes, so the expected numbers are the same for every position and
// rotation.
TEST_P(CameraMath, ScreenPointsRoundTripAndPlanesFaceInward) {
    World world;
    world.GetInput().screenSize = {540, 960};
    Node* n = world.CreateNode("cam");
    auto* cam = n->AddComponent<Camera>();
    cam->orthographic = GetParam().ortho;
    cam->orthographicSize = 8;
    n->SetPosition(GetParam().position);
    n->SetEulerAngles(GetParam().euler);
    // Off the axis by different amounts to the right and downwards, so that a swapped or mirrored
    // axis can't cancel out.
    const Vector3 ahead = n->Position() + n->Forward() * 12.0f + n->Right() * 2.0f - n->Up() * 1.5f;

    const Vector3 s = cam->WorldToScreenPoint(ahead);
    // Screen z is the depth along the camera's forward axis, 12, and not the distance to the
    // point, which is about 12.26.
    EXPECT_NEAR(s.z, 12.0f, 1e-3);
    const Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(Math::Distance(back, ahead), 0, 1e-3);
    const Ray ray = cam->ScreenPointToRay(Vector2(s));
    // The cross product is zero only for a point on the ray's line. The dot product then tells
    // that it lies ahead of the origin and not behind it.
    const Vector3 toPoint = ahead - ray.origin;
    EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0, 1e-3) << "the ray passes through the point";
    EXPECT_GT(glm::dot(toPoint, ray.direction), 0);

    // Screen centre is straight ahead; a point behind has depth <= 0.
    const Vector3 centre = cam->WorldToScreenPoint(n->Position() + n->Forward() * 5.0f);
    // Half of the 540 by 960 screen set above.
    EXPECT_NEAR(centre.x, 270, 1e-2);
    EXPECT_NEAR(centre.y, 480, 1e-2);
    EXPECT_LE(cam->WorldToScreenPoint(n->Position() - n->Forward() * 3.0f).z, 0);
    // Worked out once for many points, the mapping gives the very same points, also for a
    // camera drawing into part of the screen.
    for (const Vector3& p : {ahead, n->Position() - n->Forward() * 3.0f})
        EXPECT_EQ(cam->GetScreenMapping().WorldToScreenPoint(p), cam->WorldToScreenPoint(p));
    cam->rect = Rect(0.25f, 0.1f, 0.5f, 0.5f);
    EXPECT_EQ(cam->GetScreenMapping().WorldToScreenPoint(ahead), cam->WorldToScreenPoint(ahead));
    // Back to the full screen, so the checks that follow don't depend on the part used just now.
    cam->rect = Rect(0, 0, 1, 1);
    // The third value is a distance from the camera, so the middle of the viewport at 7 lies 7
    // units straight ahead.
    const Vector3 vp = cam->ViewportToWorldPoint({0.5f, 0.5f, 7.0f});
    EXPECT_NEAR(Math::Distance(vp, n->Position() + n->Forward() * 7.0f), 0, 1e-3);

    // Planes: left, right, bottom, top, near, far, all positive inside.
    const auto planes = cam->FrustumPlanes();
    for (auto& p : planes) EXPECT_GT(p.GetDistanceToPoint(ahead), 0);
    const float far = 1e4f;
    // One point for each plane, in the same order as the planes, and each is tested against its
    // own plane only. The sideways points go far enough to leave any of these views; the last two
    // lie just behind the camera and 2000 units in front of it.
    const Vector3 outside[6] = {ahead - n->Right() * far, ahead + n->Right() * far, ahead - n->Up() * far,
                                ahead + n->Up() * far,    n->Position() - n->Forward() * 0.1f, n->Position() + n->Forward() * 2000.0f};
    for (int i = 0; i < 6; ++i) EXPECT_LT(planes[i].GetDistanceToPoint(outside[i]), 0) << "plane " << i;
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraMath,
                         ::testing::Values(CameraCase{"level", false, {0, 1, -10}, {0, 0, 0}},
                                           CameraCase{"game", false, {3, 14, -9}, {50, 30, 0}},
                                           CameraCase{"ortho", true, {0, 20, 0}, {90, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Screen points start at the corner of the camera's viewport on the screen; a camera drawing
// into a texture starts at the texture's corner, whatever its rect says.
TEST(Camera, ScreenPointsStartAtTheViewportCorner) {
    World world;
    world.GetInput().screenSize = {540, 960};
    Node* n = world.CreateNode("cam");
    auto* cam = n->AddComponent<Camera>();
    n->SetPosition({1, 2, -10});
    // Origin and size are the expected pixels. For part of the screen, 0.25 * 540 = 135 and 0.5 *
    // 960 = 480 give the corner, 0.5 * 540 = 270 and 0.25 * 960 = 240 the size.
    struct Case {
        const char* name;
        Rect rect;
        bool intoTexture;
        Vector2 origin, size;
    };
    for (const Case& c : {Case{"the whole screen", Rect(0, 0, 1, 1), false, {0, 0}, {540, 960}},
                          Case{"part of the screen", Rect(0.25f, 0.5f, 0.5f, 0.25f), false, {135, 480}, {270, 240}},
                          Case{"into a texture", Rect(0.25f, 0.5f, 0.5f, 0.25f), true, {0, 0}, {64, 32}}}) {
        SCOPED_TRACE(c.name);
        cam->rect = c.rect;
        // A null target means the screen. The third case keeps the rect of the second, so only the
        // texture can explain its different corner and size.
        cam->targetTexture = c.intoTexture ? RenderTexture::Create(64, 32, false) : nullptr;
        EXPECT_EQ(cam->ScreenOrigin(), c.origin);
        // Viewport 0 and 1 are the two opposite corners, and the depth of 5 passes through
        // unchanged. The fractions used are exact in binary, so plain equality is enough.
        EXPECT_EQ(cam->ViewportToScreenPoint({0, 0, 5}), Vector3(c.origin, 5));
        EXPECT_EQ(cam->ViewportToScreenPoint({1, 1, 5}), Vector3(c.origin + c.size, 5));
        EXPECT_EQ(cam->ScreenToViewportPoint(Vector3(c.origin + c.size * 0.5f, 5)), Vector3(0.5f, 0.5f, 5));
        const Camera::ScreenMapping m = cam->GetScreenMapping();
        EXPECT_EQ(Vector2(m.originX, m.originY), c.origin);
        const Vector3 ahead(2, 1, 0);
        EXPECT_EQ(m.WorldToScreenPoint(ahead), cam->WorldToScreenPoint(ahead));
    }
}

TEST(Camera, MainIsTheTaggedOneAndCullingMaskKeepsLayersOut) {
    World world;
    Node* camNode = world.CreateNode("cam");
    auto* cam = camNode->AddComponent<Camera>();
    // A camera without the tag is not taken as the main one, even when it is the only one.
    EXPECT_EQ(Camera::Main(), nullptr);
    camNode->tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), cam);
    camNode->SetPosition({0, 0, -10});
    // Makes a box at the origin, 10 units in front of the camera, so only the layer decides
    // between the two renderers.
    auto make = [&](int layer) {
        Node* n = world.CreateNode("obj");
        n->SetLayer(layer);
        n->AddComponent<MeshFilter>()->mesh = Primitives::Box();
        auto* r = n->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Create("lit"));
        return r;
    };
    auto* def = make(0);
    auto* push = make(13);
    // Each layer is one bit of the mask. This sets every bit but 13, and the mask further down
    // sets bit 13 alone.
    cam->cullingMask = ~(1u << 13);
    auto& rs = world.System<RenderSystem>();
    auto visible = rs.VisibleRenderers(*cam);
    EXPECT_EQ(visible, std::vector<Renderer*>{def});
    cam->cullingMask = 1u << 13;
    EXPECT_EQ(rs.VisibleRenderers(*cam), std::vector<Renderer*>{push});
    push->SetEnabled(false);
    EXPECT_TRUE(rs.VisibleRenderers(*cam).empty());
    // Enabled again before the move, so that the empty result below can only come from the
    // position.
    push->SetEnabled(true);
    push->GetNode()->SetPosition({0, 0, -30});  // behind the camera
    EXPECT_TRUE(rs.VisibleRenderers(*cam).empty());
}

TEST(Blit, CpuPathCopiesWithScaleOffsetAndRunsKernels) {
    // Kernels set with SetCpuKernel are what this test is about, so it stops at once if a GPU
    // backend is active.
    ASSERT_FALSE(Graphics::IsGpu());
    auto solid = Texture2D::Solid(4, 4, Color(0.2f, 0.4f, 0.6f, 1));
    RenderTexture rt(8, 8, false);
    Graphics::Blit(solid.get(), &rt);
    for (auto& p : rt.GetPixels()) ExpectColorNear(p, Color(0.2f, 0.4f, 0.6f, 1));

    // Left half black, right half white: scale 0.5 with offset 0.5 shows only the white half.
    Texture2D halves(2, 1);
    halves.SetPixels({Colors::kBlack, Colors::kWhite});
    halves.SetFilter(FilterMode::Point);
    // The source is read at uv * scale + offset, so u from 0 to 1 becomes 0.5 to 1. The first
    // target pixel, centred at 0.0625, reads at 0.53125, already in the white half; point
    // filtering keeps black from mixing in.
    Graphics::Blit(&halves, &rt, Vector2(0.5f, 1), Vector2(0.5f, 0));
    for (auto& p : rt.GetPixels()) EXPECT_EQ(p, Colors::kWhite);

    auto shader = Shader::Parse("invert", "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n").Value();
    // White minus the sample also takes the alpha from 1 to 0, so 1 is added back. Red 0.2 becomes
    // 0.8. The stages are empty because this function stands in for them on the CPU.
    shader->SetCpuKernel(0, [](const CpuBlitContext& c, Vector2 uv) { return Colors::kWhite - c.Sample(uv) + Color(0, 0, 0, 1); });
    Material invert(shader);
    // Pass 0 is the index the kernel was set for.
    Graphics::Blit(solid.get(), &rt, &invert, 0);
    ExpectColorNear(rt.GetPixel(3, 3), Color(0.8f, 0.6f, 0.4f, 1));

    Texture2D read(8, 8);
    // The receiving texture must have the size of the target: 8 by 8 is filled, 4 by 4 is refused.
    EXPECT_TRUE(Graphics::ReadPixels(rt, read));
    ExpectColorNear(read.GetPixel(0, 0), Color(0.8f, 0.6f, 0.4f, 1));
    Texture2D wrong(4, 4);
    EXPECT_FALSE(Graphics::ReadPixels(rt, wrong));
}

TEST(RenderTexture, TemporaryPoolReusesReleasedTargets) {
    // The pool is shared by the whole program, so targets left by earlier code are dropped before
    // anything is compared.
    RenderTexture::ClearTemporaryPool();
    auto a = RenderTexture::GetTemporary(64, 64);
    auto b = RenderTexture::GetTemporary(64, 64);
    // Both are in use at the same time, so they must not be the same target.
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    // This takes the released target out again, which is why it is released a second time below.
    EXPECT_EQ(RenderTexture::GetTemporary(64, 64), a);
    EXPECT_NE(RenderTexture::GetTemporary(32, 64), a);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
    RenderTexture::ClearTemporaryPool();
}

TEST(RenderSystem, NullBackendClearsTargetsAndRunsHooksInDepthOrder) {
    World world;
    std::vector<std::string> order;
    // The hook writes the camera's name when that camera has been drawn. The name is captured as a
    // pointer, which is fine for the string literals passed here; the list is captured by
    // reference and must outlive the step.
    auto addCam = [&](const char* name, float depth) {
        Node* n = world.CreateNode(name);
        auto* c = n->AddComponent<Camera>();
        c->depth = depth;
        c->onPostRender = [&order, name](Camera&) { order.push_back(name); };
        return c;
    };
    // Created in the order 5, -1, 0, so neither the order of creation nor its reverse gives the
    // expected order by rising depth.
    auto* overlay = addCam("overlay", 5);
    auto* main = addCam("main", -1);
    auto* field = addCam("field", 0);
    field->targetTexture = RenderTexture::Create(16, 16, false);
    field->backgroundColor = Colors::kGrey;
    test::Step(world);
    EXPECT_EQ(order, (std::vector<std::string>{"main", "field", "overlay"}));
    // The null backend draws no meshes, but the target still has to be filled with the camera's
    // background.
    EXPECT_EQ(field->targetTexture->GetPixel(5, 5), Colors::kGrey);
    (void)overlay;
    (void)main;
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

TEST(SkinnedMeshRenderer, BonesMoveTheirVerticesAndTheBlendShapeEases) {
    World world;
    Node* root = world.CreateNode("root");
    Node* a = world.CreateNode("a", root);
    Node* b = world.CreateNode("b", root);
    b->SetLocalPosition({0, 1, 0});
    auto mesh = Mesh::Create("two bones");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {0, 1.5f, 0}});
    // For each vertex, first up to four bone indices, then their weights. The first follows bone
    // a, the second half of each, the third bone b alone.
    mesh->SetBoneWeights({{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}});
    // Offsets from the rest position at full weight. Only the third vertex moves, by 2 along x.
    mesh->SetBlendShape("shut", {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}});
    auto* body = root->AddComponent<SkinnedMeshRenderer>();
    body->mesh = mesh;
    // Binding records the bones' present pose as the one in which the vertices are at rest, so it
    // has to come before bone b is moved.
    body->SetBones({Ref<Node>(a), Ref<Node>(b)});
    b->SetLocalPosition({0, 1, 3});  // bone b moves 3 along z after binding
    auto v = body->BakeVertices();
    EXPECT_NEAR(Math::Distance(v[0], {0, 0, 0}), 0, 1e-5);
    EXPECT_NEAR(Math::Distance(v[1], {0, 1, 1.5f}), 0, 1e-5);  // half on each bone
    EXPECT_NEAR(Math::Distance(v[2], {0, 1.5f, 3}), 0, 1e-5);
    // Half the weight gives half the offset: 0.5 * 2 = 1 along x, on top of the bone's 3 along z.
    body->SetBlendShapeWeight(0.5f);
    v = body->BakeVertices();
    EXPECT_NEAR(Math::Distance(v[2], {1, 1.5f, 3}), 0, 1e-5);
    // The bounds must follow the pose. The rest vertices all have x = 0 and z = 0, so a box around
    // them would not hold this point.
    EXPECT_TRUE(body->GetBounds().Contains({1, 1.5f, 3}));

    // An outfit on the body's skeleton follows the same bones.
    Node* outfitNode = world.CreateNode("outfit", root);
    auto* outfit = outfitNode->AddComponent<SkinnedMeshRenderer>();
    outfit->mesh = mesh;
    // Called after bone b has moved, yet the vertex still ends at z = 3, so the rest pose is the
    // body's and isn't measured anew. The blend weight isn't shared: x stays 0 here.
    outfit->ShareBones(*body);
    EXPECT_NEAR(Math::Distance(outfit->BakeVertices()[2], {0, 1.5f, 3}), 0, 1e-5);
}

// Records the overlay batches each frame hands to the backend (their vertex and index counts).
class OverlayRecorder final : public RenderBackend {
public:
    // The list belongs to the test, which must keep it alive for as long as this backend is
    // installed.
    explicit OverlayRecorder(std::vector<std::vector<std::pair<std::size_t, std::size_t>>>* frames) : _frames(frames) {}
    bool IsGpu() const override { return false; }
    void BeginFrame(int, int) override { stats = {}; }
    void DrawCamera(const CameraDraw&) override {}
    void DrawOverlay(const std::vector<const UIBatch*>& batches, int, int) override {
        // Adds an entry on every call, even with no batches, so an empty frame is recorded as
        // empty and not skipped.
        auto& frame = _frames->emplace_back();
        for (const UIBatch* b : batches) frame.emplace_back(b->vertices.size(), b->indices.size());
    }
    void Blit(const Texture*, RenderTexture*, const Material*, int, Vector2, Vector2) override {}
    void ReadBack(const RenderTexture&) override {}
    bool ReadScreen(int, int, std::vector<std::uint8_t>&) override { return false; }

private:
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>>* _frames;
};

TEST(RenderSystem, UIBatchesAreDrawnOnlyTheFrameTheyAreSubmitted) {
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> frames;
    // The backend is global and takes the recorder over. The list is declared first so that it
    // outlives it.
    Graphics::SetBackend(std::make_unique<OverlayRecorder>(&frames));
    {
        // The world lives in a scope of its own, so it is gone before the backend is changed
        // again.
        World world;
        auto& rs = world.System<RenderSystem>();
        UIBatch batch;
        // Position, texture coordinate and colour of each corner of a single triangle.
        batch.vertices = {{{0, 0, 0}, {0, 0}, {1, 1, 1, 1}}, {{0, 10, 0}, {0, 1}, {1, 1, 1, 1}}, {{10, 10, 0}, {1, 1}, {1, 1, 1, 1}}};
        batch.indices = {0, 1, 2};
        batch.commands.push_back({nullptr, nullptr, 0, 3});
        rs.SubmitUI(batch);
        test::Step(world);
        test::Step(world);  // nothing submitted: nothing left over from the last frame
    }
    // Puts the null backend back for the tests that run afterwards, and lets go of the recorder
    // while its list still exists.
    Graphics::SetBackend(std::make_unique<NullBackend>());
    using Frame = std::vector<std::pair<std::size_t, std::size_t>>;
    // Stops here if the number of frames is wrong, because the next checks index both entries.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Frame{{3, 3}})) << "the submitted triangle, once";
    EXPECT_EQ(frames[1], Frame{}) << "nothing the next frame";
}

}  // namespace
}  // namespace gr
