/*
 * Checks what the UI system hands over for drawing: the meshes, draw commands and hit areas that
 * canvases, images and text turn into. Each test builds a scene through UiFixture, changes
 * component fields, steps a frame so that the change takes effect, and then reads the result.
 * Batches() is read for a canvas's geometry, and Submitted() for what the renderer receives,
 * including camera placement and textures. The geometry belongs to the UI system, so the tests
 * look it up again after each frame.
 */
#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

using namespace gr;
using namespace gr::test;

namespace {

// Returns null when the canvas has no batch, which is how the tests recognise a hidden canvas. The
// pointer leads into the UI system's own list, so use it before the next frame is stepped.
const CanvasBatch* BatchOf(UiFixture& ui, const Canvas* c) {
    for (auto& b : UISystem::Of(ui.world).Batches())
        if (b.canvas == c) return &b;
    return nullptr;
}

// The area covered by a command's triangles, in screen pixels.
float Area(const UIMeshBuilder& m) {
    float a = 0;
    // Written as i + 2 < size, since size - 2 would wrap around to a huge number for an empty
    // mesh.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3 p0 = m.vertices[m.indices[i]].position, p1 = m.vertices[m.indices[i + 1]].position, p2 = m.vertices[m.indices[i + 2]].position;
        // Half the cross product of two edges; the absolute value makes winding irrelevant. (0,0),
        // (100,0), (100,50) gives |100 * 50 - 100 * 0| / 2 = 2500. Depth is ignored, and
        // overlapping triangles count twice.
        a += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
    }
    return a;
}

// The sprite covers its whole texture, so a uv is simply a pixel offset divided by the size.
// Images are given the raw pointer, so the caller has to keep the returned shared_ptr alive while
// frames are drawn.
std::shared_ptr<Sprite> MakeSprite(Vector2 size, Vector4 border = Vector4(0)) {
    auto s = std::make_shared<Sprite>();
    s->textureSize = size;
    s->rect = Rect(0, 0, size.x, size.y);
    s->border = border;
    return s;
}

}  // namespace

TEST(CanvasDraw, GroupAlphaMultipliesIntoChildrenAndZeroSkips) {
    // This screen matches the scaler's reference size, so one canvas unit is one pixel and the
    // expected numbers need no conversion.
    UiFixture ui({1080, 1920});
    auto* outer = ui.Rect("Outer", {0.5f, 0.5f}, {400, 400});
    outer->node().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* inner = ui.Rect("Inner", {0.5f, 0.5f}, {400, 400}, {0, 0}, &outer->node());
    auto* innerGroup = inner->node().AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.4f;
    auto* img = ui.ImageAt("Img", {0.5f, 0.5f}, {100, 100}, {0, 0}, &inner->node());
    img->color = {1, 0, 0, 0.5f};
    ui.Frame();
    const auto* b = BatchOf(ui, ui.canvas);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->mesh.vertices.size(), 4u);
    // Both groups and the image's own alpha multiply: 0.5 * 0.4 * 0.5 = 0.1. The plain rectangles
    // add no vertices, so vertex 0 belongs to the image.
    EXPECT_NEAR(b->mesh.vertices[0].color.w, 0.5f * 0.4f * 0.5f, 1e-6f);
    // The effective alpha covers the groups alone, 0.5 * 0.4 = 0.2, without the image's own
    // colour.
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(&img->node()), 0.2f, 1e-6f);

    // Cuts the chain at the inner group: the outer 0.5 drops out, leaving 0.4 * 0.5 = 0.2.
    innerGroup->ignoreParentGroups = true;
    ui.Frame();
    EXPECT_NEAR(BatchOf(ui, ui.canvas)->mesh.vertices[0].color.w, 0.4f * 0.5f, 1e-6f);

    innerGroup->alpha = 0;
    ui.Frame();
    // The canvas still has a batch here; what disappears is the geometry of the fully transparent
    // image.
    EXPECT_TRUE(BatchOf(ui, ui.canvas)->mesh.vertices.empty());
}

TEST(CanvasDraw, OrderFollowsSiblingsAndCanvasesHideAsAWhole) {
    UiFixture ui({1080, 1920});
    auto* a = ui.ImageAt("A", {0.5f, 0.5f}, {100, 100});
    auto* b = ui.ImageAt("B", {0.5f, 0.5f}, {100, 100}, {0, 0}, nullptr);
    a->color = {1, 0, 0, 1};
    b->color = {0, 0, 1, 1};
    // Created after B yet expected before it, which tells depth-first order from creation order.
    ui.ImageAt("A child", {0.5f, 0.5f}, {10, 10}, {0, 0}, &a->node())->color = {0, 1, 0, 1};
    ui.Frame();
    auto colours = [&] {
        std::vector<Vector4> out;
        const auto& v = BatchOf(ui, ui.canvas)->mesh.vertices;
        // Each plain image is one quad of four vertices in a single colour, so every fourth vertex
        // gives one entry per image, in drawing order.
        for (std::size_t i = 0; i < v.size(); i += 4) out.push_back(v[i].color);
        return out;
    };
    EXPECT_EQ(colours(), (std::vector<Vector4>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}})) << "depth first, by sibling index";
    // A's child moves along with A, so the whole subtree now follows B.
    b->node().SetAsFirstSibling();
    ui.Frame();
    EXPECT_EQ(colours(), (std::vector<Vector4>{{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}));

    // Canvases draw lowest sorting order first.
    Node* top = ui.world.CreateNode("Top");
    // This canvas holds no graphics and is still expected to have a batch, hence the two batches
    // below.
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->sortingOrder = 3;
    // The older canvas gets the higher order, so creation order would give the opposite result.
    ui.canvas->sortingOrder = 7;
    ui.Frame();
    auto& batches = UISystem::Of(ui.world).Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].canvas, topCanvas);
    EXPECT_EQ(batches[1].canvas, ui.canvas);

    // Hidden: disabled, or sent to another display.
    ui.canvas->targetDisplay = 1;
    ui.Frame();
    EXPECT_EQ(BatchOf(ui, ui.canvas), nullptr);
    EXPECT_EQ(EventSystem::Current()->Pick({540, 960}), nullptr) << "a hidden canvas is not hit either";
    ui.canvas->targetDisplay = 0;
    // The display is put back first, so that being disabled is the only thing hiding the canvas.
    ui.canvas->SetEnabled(false);
    ui.Frame();
    EXPECT_EQ(BatchOf(ui, ui.canvas), nullptr);
    ui.canvas->SetEnabled(true);
    ui.Frame();
    EXPECT_NE(BatchOf(ui, ui.canvas), nullptr);
}

TEST(ImageDraw, FillsSlicesAndPreservedAspect) {
    UiFixture ui({1080, 1920});
    // The full bar covers 400 * 100 = 40000 square pixels and, centred on x = 540, spans 340 to
    // 740.
    auto* img = ui.ImageAt("Bar", {0.5f, 0.5f}, {400, 100});
    img->type = Image::Type::Filled;
    // Steps a frame before measuring, so each call sees the fill settings assigned just before it.
    auto area = [&] {
        ui.Frame();
        return Area(BatchOf(ui, ui.canvas)->mesh);
    };
    // Straight fills cover amount * 40000, for example 0.1 * 40000 = 4000. Radial fills sweep an
    // angle rather than a share of the area: quarter and half turns come out in proportion, but an
    // eighth gives 1250 and not 5000.
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount, area;
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, 10000},
        {Image::FillMethod::Horizontal, 1, 0.5f, 20000},
        {Image::FillMethod::Vertical, 0, 0.1f, 4000},
        {Image::FillMethod::Radial360, 0, 0.25f, 10000},
        {Image::FillMethod::Radial360, 2, 0.5f, 20000},
        {Image::FillMethod::Radial360, 1, 1, 40000},
        // 45 degrees from the bottom of a 400 x 100 rectangle: the triangle to (-50, -50).
        {Image::FillMethod::Radial360, 0, 0.125f, 1250},
        {Image::FillMethod::Radial360, 0, 0, 0},
    };
    for (auto& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        EXPECT_NEAR(area(), c.area, 1) << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
    // Horizontal from the right keeps the right edge.
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 1;
    img->fillAmount = 0.5f;
    ui.Frame();
    float maxX = 0;
    for (auto& v : BatchOf(ui, ui.canvas)->mesh.vertices) maxX = std::max(maxX, v.position.x);
    // A half fill from the left would end at 540; reaching 740 proves that the right half was
    // kept.
    EXPECT_NEAR(maxX, 740, 1e-3f);

    // 9-slice: nine quads, corners at the border size whatever the rectangle.
    auto sprite = MakeSprite({64, 64}, {20, 20, 20, 20});
    // The image holds a raw pointer, so the local shared_ptr has to stay in scope for as long as
    // frames draw this sprite.
    img->sprite = sprite.get();
    img->type = Image::Type::Sliced;
    ui.Frame();
    const auto& m = BatchOf(ui, ui.canvas)->mesh;
    // The nine quads share no vertices, hence 36 rather than the 16 points of a shared grid.
    ASSERT_EQ(m.vertices.size(), 9u * 4u);
    // Vertices 0 and 2 are opposite corners of the first quad, so their difference is its size.
    EXPECT_NEAR(m.vertices[2].position.x - m.vertices[0].position.x, 20, 1e-3f) << "bottom-left corner keeps 20 units";
    // The border is cut from the texture in texture pixels: 20 / 64 = 0.3125.
    EXPECT_NEAR(m.vertices[2].uv.x, 20.0f / 64, 1e-6f);
    EXPECT_NEAR(Area(m), 40000, 1);
    // Dropping the middle leaves the eight border quads, 32 vertices.
    img->fillCenter = false;
    ui.Frame();
    EXPECT_EQ(BatchOf(ui, ui.canvas)->mesh.vertices.size(), 8u * 4u);

    // Preserve aspect: a square sprite in a 400 x 100 rectangle is drawn 100 x 100, centred, and
    // only that part is hit.
    auto square = MakeSprite({32, 32});
    img->sprite = square.get();
    img->type = Image::Type::Simple;
    img->preserveAspect = true;
    ui.Frame();
    EXPECT_NEAR(Area(BatchOf(ui, ui.canvas)->mesh), 10000, 1);
    EXPECT_NE(EventSystem::Current()->Pick({540, 960}), nullptr);
    // The drawn square spans x 490 to 590. 380 lies outside it but inside the 340 to 740
    // rectangle, so a hit test on the plain rectangle would wrongly succeed here.
    EXPECT_EQ(EventSystem::Current()->Pick({380, 960}), nullptr);
}

TEST(CanvasDraw, RectMaskClipsCommandsInScreenPixels) {
    // Half the reference size, so canvas units and pixels differ and a clip left in canvas units
    // would be noticed.
    UiFixture ui({540, 960});
    auto* view = ui.ImageAt("View", {0.5f, 0.5f}, {400, 400});
    view->node().AddComponent<RectMask>();
    ui.ImageAt("Inside", {0.5f, 0.5f}, {100, 100}, {0, 0}, &view->node());
    ui.ImageAt("Outside", {0.5f, 0.5f}, {100, 100}, {0, 0})->color = {0, 1, 0, 1};
    ui.Frame();
    const auto& cmds = BatchOf(ui, ui.canvas)->mesh.commands;
    ASSERT_EQ(cmds.size(), 2u) << "the mask and what is under it clipped, the rest not";
    EXPECT_TRUE(cmds[0].clipped);
    // 400 units become 200 pixels around the screen centre (270, 480), so the clip starts at 270 -
    // 100 = 170 and 480 - 100 = 380.
    EXPECT_EQ(cmds[0].clip, Rect(170, 380, 200, 200));
    // Two quads of six indices each, the mask's own image and the one inside it, share a single
    // command.
    EXPECT_EQ(cmds[0].indexCount, 12u);
    EXPECT_FALSE(cmds[1].clipped);
}

TEST(CanvasDraw, WorldSpaceCanvasGivesWorldPositions) {
    UiFixture ui;
    Node* n = ui.world.CreateNode("Popup");
    auto* c = n->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    // The canvas brings its own RectTransform; the test adds none.
    auto* rt = n->GetComponent<RectTransform>();
    rt->sizeDelta = {200, 100};
    n->SetPosition({10, 2, 5});
    // 200 x 100 units at 0.01 make a 2 x 1 panel around (10, 2, 5), so x runs from 9 to 11 and y
    // from 1.5 to 2.5.
    n->SetLocalScale(Vector3(0.01f));
    n->AddComponent<Image>();
    ui.Frame();
    // Corner 0 is the lower left and corner 2 the upper right; the quad's vertices 0 and 2 match
    // them.
    auto c4 = rt->WorldCorners();
    EXPECT_NEAR(c4[0].x, 9, 1e-4f);
    EXPECT_NEAR(c4[0].y, 1.5f, 1e-4f);
    EXPECT_NEAR(c4[2].x, 11, 1e-4f);
    EXPECT_NEAR(c4[2].z, 5, 1e-4f);
    const auto* b = BatchOf(ui, c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->renderMode, RenderMode::WorldSpace);
    EXPECT_NEAR(b->mesh.vertices[2].position.x, 11, 1e-4f);
    // Takes the panel's world centre as if it were a screen position; a world-space canvas must
    // not be hit that way.
    EXPECT_EQ(EventSystem::Current()->Pick({10, 2}), nullptr);
}

TEST(TextDraw, GlyphQuadsComeFromTheAtlasAndEffectsAddCopies) {
    UiFixture ui({1080, 1920});
    Font* font = Font::Get(FontStyle::Bold);
    if (!font) GTEST_SKIP() << "DejaVu fonts are not installed";
    auto* t = ui.Rect("Label", {0.5f, 0.5f}, {600, 100})->node().AddComponent<Text>();
    t->text = "A b";
    t->fontStyle = FontStyle::Bold;
    t->fontSize = 50;
    ui.Frame();
    const auto& m = BatchOf(ui, ui.canvas)->mesh;
    // Four vertices per drawn glyph.
    ASSERT_EQ(m.vertices.size(), 8u) << "two glyphs, the space draws nothing";
    // The 'A' quad's uvs point at inked atlas pixels.
    const Vector2 uvMid = (m.vertices[0].uv + m.vertices[2].uv) * 0.5f;
    const int size = font->AtlasSize();
    int inked = 0;
    // Sums a 5 x 5 block around the middle of the quad, since the single centre pixel could fall
    // into a gap of the letter. The atlas is read row by row, one coverage byte per pixel.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            inked += font->AtlasPixels()[static_cast<std::size_t>(uvMid.y * size + dy) * size + static_cast<std::size_t>(uvMid.x * size + dx)] > 0;
    EXPECT_GT(inked, 0);
    t->effect = Text::Effect::Outline;
    ui.Frame();
    // The glyphs themselves plus eight copies around them: 8 * 9 = 72 vertices.
    EXPECT_EQ(BatchOf(ui, ui.canvas)->mesh.vertices.size(), 8u * 9u);
    t->effect = Text::Effect::Shadow;
    ui.Frame();
    // The glyphs plus one copy: 16 vertices.
    EXPECT_EQ(BatchOf(ui, ui.canvas)->mesh.vertices.size(), 8u * 2u);
}

TEST(CanvasDraw, CameraCanvasLiesInFrontOfItsCameraAndIsHandedToTheRenderer) {
    UiFixture ui({1080, 1920});
    Node* camNode = ui.world.CreateNode("Reward camera");
    auto* cam = camNode->AddComponent<Camera>();
    camNode->SetPosition({0, 0, -10});
    ui.canvas->renderMode = RenderMode::ScreenSpaceCamera;
    ui.canvas->worldCamera = cam;
    // Measured from the camera along its view: from z = -10, five units on, the plane lies at z =
    // -5.
    ui.canvas->planeDistance = 5;
    auto* img = ui.ImageAt("Centre", {0.5f, 0.5f}, {200, 200});
    ui.Frame();
    // Layout and hits stay in screen pixels; the renderer gets world positions on the plane.
    EXPECT_EQ(img->rectTransform()->WorldRect(), Rect(440, 860, 200, 200));
    EXPECT_NE(EventSystem::Current()->Pick({540, 960}), nullptr);
    // Unlike the layout, these vertices are already placed in the world for this canvas.
    const auto& submitted = UISystem::Of(ui.world).Submitted();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].camera.Get(), cam);
    ASSERT_EQ(submitted[0].vertices.size(), 4u);
    Vector3 centre(0);
    // The mean of the four corners is the middle of the image. It sits at the screen centre, so it
    // must lie on the camera's axis, at x = y = 0.
    for (auto& v : submitted[0].vertices) centre += v.position / 4.0f;
    EXPECT_NEAR(centre.x, 0, 1e-3f);
    EXPECT_NEAR(centre.y, 0, 1e-3f);
    EXPECT_NEAR(centre.z, -5, 1e-3f);
    // Projecting the lower left corner back has to give the pixel that layout started from, which
    // checks the size on the plane as well as its position. The tolerance allows for rounding on
    // the way there and back.
    const Vector3 back = cam->WorldToScreenPoint(submitted[0].vertices[0].position);
    EXPECT_NEAR(back.x, 440, 0.05f);
    EXPECT_NEAR(back.y, 860, 0.05f);

    // Without its camera it falls back to the overlay.
    ui.world.Destroy(camNode);
    ui.Frame();
    // The reference to the destroyed camera reads as empty, and vertex 0 is back at its pixel
    // position, x = 440.
    EXPECT_FALSE(UISystem::Of(ui.world).Submitted()[0].camera);
    EXPECT_NEAR(UISystem::Of(ui.world).Submitted()[0].vertices[0].position.x, 440, 1e-3f);
}

TEST(CanvasDraw, RawImageShowsItsTextureAndTextUsesTheGlyphAtlasTexture) {
    UiFixture ui({1080, 1920});
    auto* raw = ui.Rect("Preview", {0.5f, 0.5f}, {300, 300})->node().AddComponent<RawImage>();
    raw->texture = RenderTexture::Create(64, 64);
    // Shows the middle half of the texture's width: u starts at 0.25 and ends at 0.25 + 0.5 =
    // 0.75, which is the value checked on vertex 2.
    raw->uvRect = Rect(0.25f, 0, 0.5f, 1);
    auto* t = ui.Rect("Label", {0.5f, 0.5f}, {300, 100})->node().AddComponent<Text>();
    t->text = "7";
    ui.Frame();
    const auto& cmds = UISystem::Of(ui.world).Submitted()[0].commands;
    ASSERT_GE(cmds.size(), 2u);
    // Commands follow sibling order, and the two graphics use different textures, so the raw image
    // has command 0 and the text command 1.
    EXPECT_EQ(cmds[0].texture, raw->texture);
    EXPECT_NEAR(UISystem::Of(ui.world).Submitted()[0].vertices[2].uv.x, 0.75f, 1e-6f);
    Font* f = t->ResolvedFont();
    if (!f) GTEST_SKIP() << "DejaVu fonts are not installed";
    ASSERT_TRUE(f->atlasTexture);
    EXPECT_EQ(cmds[1].texture, f->atlasTexture);
    EXPECT_EQ(f->atlasTexture->Width(), f->AtlasSize());
    // The texture carries the atlas' coverage in alpha.
    const auto& g = f->GetGlyph('7', 40);
    bool inked = false;
    // Searches only the glyph's own rectangle in the atlas; one pixel with more than half coverage
    // is enough.
    for (int y = 0; y < static_cast<int>(g.atlasRect.height); ++y)
        for (int x = 0; x < static_cast<int>(g.atlasRect.width); ++x)
            inked = inked || f->atlasTexture->GetPixel(static_cast<int>(g.atlasRect.x) + x, static_cast<int>(g.atlasRect.y) + y).a > 0.5f;
    EXPECT_TRUE(inked);
}

// The atlas texture follows the atlas as glyphs are added in later frames (only changed rows are
// written), and is written whole again once something else changed its pixels.
TEST(CanvasDraw, TheGlyphAtlasTextureHoldsTheAtlasAfterEveryChange) {
    UiFixture ui({1080, 1920});
    auto* t = ui.Rect("Label", {0.5f, 0.5f}, {900, 200})->node().AddComponent<Text>();
    t->fontSize = 53;  // a size no other test rasterises, so that every change adds glyphs
    t->text = "1";
    // A frame builds the canvases' quads (and brings the atlas to its texture) when asked for them.
    auto frame = [&] {
        ui.Frame();
        UISystem::Of(ui.world).Submitted();
    };
    frame();
    Font* f = t->ResolvedFont();
    if (!f) GTEST_SKIP() << "DejaVu fonts are not installed";
    ASSERT_TRUE(f->atlasTexture);
    // The reference is kept across the later frames, so the test also relies on the atlas keeping
    // the same texture object while glyphs are added.
    Texture2D& tex = *f->atlasTexture;
    // WhiteMask() gives null once a pixel is no longer plain white with coverage in alpha. The
    // null and width checks come first, so the comparison never reads through a null mask or
    // across different widths.
    auto holdsTheAtlas = [&] {
        const std::uint8_t* mask = tex.WhiteMask();
        const auto& coverage = f->AtlasPixels();
        return mask && tex.Width() == f->AtlasSize() &&
               std::equal(coverage.begin(), coverage.end(), mask);
    };
    EXPECT_TRUE(holdsTheAtlas());
    // Every text brings at least one new character: '2', then the letters of \"Quiz\", then '9'
    // and '@'.
    for (const char* text : {"1 2", "Quiz", "Quiz 9 @"}) {
        const auto version = f->AtlasVersion();
        t->text = text;
        frame();
        // Without a new version no glyph was added, and the comparison after it would prove
        // nothing.
        ASSERT_NE(f->AtlasVersion(), version) << text;
        EXPECT_TRUE(holdsTheAtlas()) << text;
    }
    // A red pixel cannot be expressed as white with coverage, so the mask is gone until the
    // texture is written again.
    tex.SetPixel(0, 0, Colors::kRed);
    ASSERT_EQ(tex.WhiteMask(), nullptr);
    // The new '&' changes the atlas and so triggers the next write.
    t->text = "Quiz 9 @ &";
    frame();
    EXPECT_TRUE(holdsTheAtlas());
    // Pixel (0, 0) needs no new glyph, so writing only the changed rows could leave it red. It has
    // to be white again, with the atlas byte scaled from 0..255 to 0..1 as alpha.
    EXPECT_EQ(tex.GetPixel(0, 0), Color(1, 1, 1, f->AtlasPixels()[0] / 255.0f));
}
