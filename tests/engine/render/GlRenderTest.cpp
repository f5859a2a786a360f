// The OpenGL backend on an EGL surfaceless context. Skipped (with the reason) where EGL is not
// available; the null-backend tests cover the CPU side everywhere.
#include "engine/core/Embedded.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlBackend.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

class GlRender : public test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        auto r = EglContext::Acquire();
        if (!r) GTEST_SKIP() << "SKIPPED: no EGL surfaceless OpenGL 3.3 context here (" << r.Message() << ")";
        Graphics::SetBackend(std::make_unique<GlBackend>());
        // The game's shaders are written against its common prelude, which the program gives.
        const EmbeddedFile* common = Embedded::Find("shaders/include/common.glsl");
        ASSERT_NE(common, nullptr);
        Shader::SetPrelude(std::string(common->data, common->size));
    }

    // The slack is two steps of an 8-bit channel. A value such as 0.1 is 25.5 steps, so it cannot
    // be stored exactly and may land on 25 or 26.
    static void ExpectNear(const Color& a, const Color& b, float eps = 2.0f / 255.0f) {
        EXPECT_NEAR(a.r, b.r, eps);
        EXPECT_NEAR(a.g, b.g, eps);
        EXPECT_NEAR(a.b, b.b, eps);
        EXPECT_NEAR(a.a, b.a, eps);
    }

    // A camera at the origin looking along +z into a 64 x 64 target.
    Camera* MakeCamera(World& world, RenderTexturePtr target) {
        Node* n = world.CreateNode("cam");
        auto* c = n->AddComponent<Camera>();
        // The pointer came in by value, so moving it leaves the caller's copy valid for reading
        // pixels after the frame.
        c->targetTexture = std::move(target);
        c->backgroundColor = Colors::kBlack;
        c->nearClipPlane = 0.1f;
        return c;
    }
    MeshRenderer* MakeQuad(World& world, const Vector3& at, const Color& colour, float size = 1.0f) {
        Node* n = world.CreateNode("quad");
        // The quad's front is its -z side, so without a rotation it already faces a camera that
        // looks along +z.
        n->SetPosition(at);
        n->AddComponent<MeshFilter>()->mesh = Primitives::Quad(Vector2(size));
        auto* r = n->AddComponent<MeshRenderer>();
        // Each quad gets a material of its own, so a test can change colour or culling on one quad
        // without touching another. Being unlit, it draws _Color as it is and needs no light.
        auto m = Material::Create("unlit");
        m->SetColor("_Color", colour);
        r->SetSharedMaterial(m);
        return r;
    }
};

TEST_F(GlRender, BlitOfASolidTextureThroughAMaterialPass) {
    auto solid = Texture2D::Solid(4, 4, Color(0.2f, 0.4f, 0.8f, 1));
    RenderTexture rt(16, 16, false);
    Material tint(Shader::Find("blit"));
    tint.SetColor("_Color", Color(0.5f, 1, 0.5f, 1));
    Graphics::Blit(solid.get(), &rt, &tint, 0);
    // The pass multiplies the texture by _Color: 0.2 * 0.5 = 0.1, 0.4 * 1 = 0.4 and 0.8 * 0.5 =
    // 0.4.
    for (auto& p : rt.GetPixels()) ExpectNear(p, Color(0.1f, 0.4f, 0.4f, 1));

    // Scale and offset pick the right half of a two-pixel texture.
    Texture2D halves(2, 1);
    halves.SetPixels({Colors::kRed, Colors::kGreen});
    // Point filtering keeps the green pure. Bilinear would mix in red near the middle of the
    // texture, where the leftmost target pixels sample.
    halves.SetFilter(FilterMode::Point);
    halves.Apply();
    // u becomes u * 0.5 + 0.5, so the 16 columns sample from about 0.52 to 0.98, all inside the
    // second texel.
    Graphics::Blit(&halves, &rt, Vector2(0.5f, 1), Vector2(0.5f, 0));
    for (auto& p : rt.GetPixels()) ExpectNear(p, Colors::kGreen);
    // A blit onto itself goes through a temporary and still works.
    Graphics::Blit(&rt, &rt, &tint, 0);
    // The target was all green and the tint's green is 1, so green survives the multiplication.
    ExpectNear(rt.GetPixel(8, 8), Color(0, 1, 0, 1));
}

// A target that nothing drew into nor wrote on the CPU reads as transparent black when drawn
// from, in either format, even where a target full of colour lay before it.
TEST_F(GlRender, ATargetNeverWrittenIsTransparentBlack) {
    auto solid = Texture2D::Solid(4, 4, Color(0.2f, 0.4f, 0.8f, 1));
    for (const TextureFormat format : {TextureFormat::RGBA8, TextureFormat::RGBAFloat}) {
        for (int i = 0; i < 4; ++i) {
            RenderTexture junk(64, 64, false, format);
            Graphics::Blit(solid.get(), &junk);
            ExpectNear(junk.GetPixel(3, 3), Color(0.2f, 0.4f, 0.8f, 1));
            Graphics::Backend().BeginFrame(8, 8);  // the names of the targets gone are deleted here
        }
        RenderTexture fresh(64, 64, false, format), copy(64, 64, false, format);
        Graphics::Blit(&fresh, &copy);
        for (const Color& p : copy.GetPixels()) ASSERT_EQ(p, Color(0, 0, 0, 0));
    }
}

TEST_F(GlRender, WorldToScreenPointLandsOnTheDrawnPixelAndCullingMaskKeepsLayersOut) {
    World world;
    auto target = RenderTexture::Create(64, 64);
    Camera* cam = MakeCamera(world, target);
    cam->GetNode()->SetEulerAngles({10, 20, 0});
    // Ten units ahead and two to the right: off centre, so a projection mirrored in x would miss
    // the quad.
    const Vector3 p = cam->GetNode()->Position() + cam->GetNode()->Forward() * 10.0f + cam->GetNode()->Right() * 2.0f;
    auto* quad = MakeQuad(world, p, Colors::kRed, 0.8f);
    quad->GetNode()->SetRotation(cam->GetNode()->Rotation());  // facing the camera
    test::Step(world);
    const Vector3 s = cam->WorldToScreenPoint(p);
    ExpectNear(target->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y)), Colors::kRed);
    // A corner pixel far from the quad shows that the red is the quad and not a filled target.
    ExpectNear(target->GetPixel(2, 2), Colors::kBlack);
    const Ray ray = cam->ScreenPointToRay(Vector2(s));
    // The cross product is zero only when p lies on the ray's line, so this is the inverse check
    // of WorldToScreenPoint.
    EXPECT_NEAR(glm::length(glm::cross(p - ray.origin, ray.direction)), 0, 1e-3);

    quad->GetNode()->SetLayer(13);
    // Layer n is bit n of the mask, so this leaves every layer on except the quad's.
    cam->cullingMask = ~(1u << 13);
    test::Step(world);
    ExpectNear(target->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y)), Colors::kBlack);
    // A black pixel alone could mean the quad was drawn elsewhere; zero draw calls shows it was
    // never submitted.
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 0);
}

TEST_F(GlRender, ATargetCameraThatDoesNotClearKeepsLastFrame) {
    World world;
    auto target = RenderTexture::Create(64, 64, false);
    Camera* cam = MakeCamera(world, target);
    cam->orthographic = true;
    // The size is half the view height, so 4 units cover 64 pixels, 16 per unit. The quad at x =
    // -1 spans columns 8 to 24 around 16, and at x = 1 it is centred on 48.
    cam->orthographicSize = 2;
    cam->GetNode()->SetPosition({0, 0, -5});
    // Grey is neither the camera's background nor the quad's colour, so a clear by the camera
    // would show at once.
    Graphics::Blit(Texture2D::Solid(1, 1, Colors::kGrey).get(), target.get());
    cam->clearFlags = CameraClearFlags::Nothing;
    auto* quad = MakeQuad(world, {-1, 0, 0}, Colors::kWhite);
    test::Step(world);
    quad->GetNode()->SetPosition({1, 0, 0});
    test::Step(world);
    ExpectNear(target->GetPixel(16, 32), Colors::kWhite);  // last frame's quad
    ExpectNear(target->GetPixel(48, 32), Colors::kWhite);  // this frame's
    // Row 60 is 1.75 units above the centre, while the quads reach only 0.5.
    ExpectNear(target->GetPixel(32, 60), Colors::kGrey);   // never drawn over
}

TEST_F(GlRender, BackFacesAreCulledUnlessTheMaterialDrawsBoth) {
    World world;
    auto target = RenderTexture::Create(32, 32);
    Camera* cam = MakeCamera(world, target);
    auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
    quad->GetNode()->SetEulerAngles({0, 180, 0});  // its back toward the camera
    test::Step(world);
    ExpectNear(target->GetPixel(16, 16), Colors::kBlack);
    // This is the renderer's own material object, so the next frame sees the change without
    // assigning it again.
    quad->GetSharedMaterial()->SetCull(CullMode::Off);
    test::Step(world);
    ExpectNear(target->GetPixel(16, 16), Colors::kWhite);
    (void)cam;
}

// A mesh kept only for drawing lets its arrays go once uploaded and still draws every frame; a
// texture of white rows (a glyph atlas) draws white from its bytes.
TEST_F(GlRender, AReleasedMeshAndAMaskTextureDrawFromWhatWasUploaded) {
    World world;
    auto target = RenderTexture::Create(32, 32);
    MakeCamera(world, target);
    auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
    const MeshPtr mesh = quad->GetComponent<MeshFilter>()->mesh;
    mesh->ReleaseCpuCopyAfterUpload();
    EXPECT_FALSE(mesh->IsCpuCopyReleased()) << "not yet uploaded";
    auto atlas = Texture2D::Create(4, 4);
    const std::vector<std::uint8_t> alpha(16, 255);
    atlas->SetWhiteRows(alpha.data(), 0, 4);
    quad->GetSharedMaterial()->SetMainTexture(atlas);
    quad->GetSharedMaterial()->SetColor("_Color", Colors::kGreen);
    for (int frame = 0; frame < 2; ++frame) {
        test::Step(world);
        EXPECT_TRUE(mesh->IsCpuCopyReleased());
        ExpectNear(target->GetPixel(16, 16), Colors::kGreen);
        ExpectNear(target->GetPixel(1, 1), Colors::kBlack);
    }
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(Graphics::LastFrameStats().triangles, 2);
}

// A picture that lets its CPU copy go once uploaded still draws, reads back exactly as it was
// stored, and a later single-pixel change keeps every other pixel and is drawn.
TEST_F(GlRender, APictureOnlyOnTheGpuReadsBackAndTakesChanges) {
    World world;
    auto target = RenderTexture::Create(32, 32);
    MakeCamera(world, target);
    auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
    auto picture = Texture2D::Create(2, 2);
    picture->SetFilter(FilterMode::Point);
    const std::vector<Color> colours = {Colors::kRed, Color(0.2f, 0.4f, 0.6f, 1), Colors::kGreen, Color(0.5f, 0.5f, 0.5f, 1)};
    picture->SetPixels(colours);
    picture->ReleaseCpuCopyAfterUpload();
    picture->Apply();
    const std::vector<Color> stored = picture->GetPixels();
    quad->GetSharedMaterial()->SetMainTexture(picture);
    test::Step(world);
    EXPECT_TRUE(picture->IsCpuCopyReleased());
    ExpectNear(target->GetPixel(12, 12), Colors::kRed);
    EXPECT_EQ(picture->GetPixels(), stored) << "read back from the GPU";
    EXPECT_FALSE(picture->IsCpuCopyReleased());

    test::Step(world);  // drawn again without a change: nothing is uploaded, the copy stays
    EXPECT_FALSE(picture->IsCpuCopyReleased());
    picture->SetFilter(FilterMode::Point);  // a settings change only
    test::Step(world);
    EXPECT_TRUE(picture->IsCpuCopyReleased());
    picture->SetPixel(0, 0, Colors::kBlue);
    picture->Apply();
    test::Step(world);
    ExpectNear(target->GetPixel(12, 12), Colors::kBlue);
    std::vector<Color> expected = stored;
    expected[0] = Colors::kBlue;
    EXPECT_EQ(picture->GetPixels(), expected);
}

// A deferred picture is made when first drawn, uploaded as made, and lets its CPU copy go; it
// reads back the same.
TEST_F(GlRender, ADeferredPictureIsMadeWhenFirstDrawn) {
    World world;
    auto target = RenderTexture::Create(32, 32);
    MakeCamera(world, target);
    auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
    auto picture = Texture2D::Create(2, 2);
    picture->SetFilter(FilterMode::Point);
    int made = 0;
    picture->SetDeferred([&made](Texture2D& t) {
        ++made;
        t.Fill(Color(0.2f, 0.4f, 0.6f, 1));
    });
    picture->ReleaseCpuCopyAfterUpload();
    picture->Apply();
    test::Step(world);  // not drawn yet
    EXPECT_EQ(made, 0);
    quad->GetSharedMaterial()->SetMainTexture(picture);
    test::Step(world);
    EXPECT_EQ(made, 1);
    ExpectNear(target->GetPixel(12, 12), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_TRUE(picture->IsCpuCopyReleased());
    test::Step(world);
    EXPECT_EQ(made, 1);
    ExpectNear(picture->GetPixel(1, 1), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(made, 1);
}

// A deferred mesh is made at its first draw and lets its arrays go; sent back to deferred, its
// GPU copy goes and it is made again, the same, when drawn again. A mesh changed by hand stays.
TEST_F(GlRender, ADeferredMeshIsMadeWhenDrawnAndAgainAfterItsGpuCopyWent) {
    World world;
    auto target = RenderTexture::Create(32, 32);
    MakeCamera(world, target);
    auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
    const MeshPtr shape = quad->GetComponent<MeshFilter>()->mesh;
    auto mesh = Mesh::Create("deferred");
    int made = 0;
    mesh->SetDeferred(
        [&made, shape](Mesh& m) {
            ++made;
            m.SetVertices(shape->Vertices());
            m.SetUV(shape->UV());
            m.SetTriangles(shape->GetTriangles());
        },
        shape->VertexCount(), shape->TriangleCount(), shape->GetBounds());
    mesh->ReleaseCpuCopyAfterUpload();
    quad->GetComponent<MeshFilter>()->mesh = mesh;
    EXPECT_FALSE(mesh->ReleaseGpuCopy()) << "never drawn";
    test::Step(world);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(mesh->IsCpuCopyReleased());
    ExpectNear(target->GetPixel(16, 16), Colors::kWhite);
    EXPECT_TRUE(mesh->ReleaseGpuCopy());
    EXPECT_TRUE(mesh->IsDeferred());
    EXPECT_EQ(mesh->VertexCount(), shape->VertexCount());
    test::Step(world);
    EXPECT_EQ(made, 2);
    ExpectNear(target->GetPixel(16, 16), Colors::kWhite);
    EXPECT_EQ(Graphics::LastFrameStats().triangles, 2);

    mesh->SetVertices(shape->Vertices());  // by hand: the maker no longer makes this mesh
    EXPECT_FALSE(mesh->ReleaseGpuCopy());
}

// A pass draws from the arrays it reads. A mesh drawn first by a pass that reads no colours,
// then by one that does, shows its colours: kept arrays are uploaded again, a deferred mesh is
// made again, and a mesh that cannot be made again kept every array from the start. Colours on
// whole bytes and colours between them both draw as they are.
TEST_F(GlRender, ArraysNoPassReadsComeAlongWhenAPassReadsThem) {
    auto flat = Shader::Parse("flat", "@common\nuniform vec4 _Color = vec4(1.0);\n@vertex\n"
                                      "void main() { gl_Position = gr_ViewProjection * gr_Model * vec4(gr_Position, 1.0); }\n"
                                      "@fragment\nout vec4 fragColor;\nvoid main() { fragColor = _Color; }\n");
    ASSERT_TRUE(flat) << flat.Message();
    struct Case {
        const char* name;
        bool deferred, releases;
        Color colour;
    };
    for (const Case& c : {Case{"kept", false, false, Colors::FromBytes(51, 204, 102)}, Case{"deferred", true, true, Color(0.3f, 0.7f, 0.1f, 1)},
                          Case{"released", false, true, Colors::FromBytes(200, 40, 90)}}) {
        SCOPED_TRACE(c.name);
        World world;
        auto target = RenderTexture::Create(32, 32);
        MakeCamera(world, target);
        auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
        const MeshPtr shape = quad->GetComponent<MeshFilter>()->mesh;
        auto fill = [shape, colour = c.colour](Mesh& m) {
            m.SetVertices(shape->Vertices());
            m.SetUV(shape->UV());
            m.SetColors(std::vector<Color>(shape->Vertices().size(), colour));
            m.SetTriangles(shape->GetTriangles());
        };
        auto mesh = Mesh::Create(c.name);
        int made = 0;
        if (c.deferred) {
            mesh->SetDeferred([&made, fill](Mesh& m) { ++made, fill(m); }, shape->VertexCount(), shape->TriangleCount(),
                              shape->GetBounds());
        } else {
            fill(*mesh);
        }
        if (c.releases) mesh->ReleaseCpuCopyAfterUpload();
        quad->GetComponent<MeshFilter>()->mesh = mesh;
        const MaterialPtr unlit = quad->GetSharedMaterial();
        auto blue = std::make_shared<Material>(flat.Value());
        blue->SetColor("_Color", Colors::kBlue);
        quad->SetSharedMaterial(blue);
        test::Step(world);
        ExpectNear(target->GetPixel(16, 16), Colors::kBlue);
        quad->SetSharedMaterial(unlit);
        test::Step(world);
        ExpectNear(target->GetPixel(16, 16), c.colour, 1.0f / 255.0f);
        EXPECT_EQ(made, c.deferred ? 2 : 0);
        EXPECT_EQ(mesh->IsCpuCopyReleased(), c.releases);
        test::Step(world);
        ExpectNear(target->GetPixel(16, 16), c.colour, 1.0f / 255.0f);
        EXPECT_EQ(made, c.deferred ? 2 : 0) << "nothing is made again for a pass that reads what is there";
    }
}

// Indices are 16 bits up to 65,536 vertices and 32 bits above: a quad made of the last four
// vertices of a mesh of either size draws.
TEST_F(GlRender, AMeshDrawsFromItsLastVerticesWhateverItsSize) {
    for (const int count : {4, 65536, 65537, 70000}) {
        SCOPED_TRACE(count);
        World world;
        auto target = RenderTexture::Create(32, 32);
        MakeCamera(world, target);
        auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kGreen, 3);
        auto& filter = *quad->GetComponent<MeshFilter>();
        const MeshPtr shape = filter.mesh;
        std::vector<Vector3> vertices(count, shape->Vertices()[0]);
        std::copy(shape->Vertices().begin(), shape->Vertices().end(), vertices.end() - 4);
        std::vector<std::uint32_t> triangles = shape->GetTriangles();
        for (auto& i : triangles) i += static_cast<std::uint32_t>(count - 4);
        auto mesh = Mesh::Create("big");
        mesh->SetVertices(std::move(vertices));
        ASSERT_TRUE(mesh->SetTriangles(std::move(triangles)));
        filter.mesh = mesh;
        test::Step(world);
        ExpectNear(target->GetPixel(16, 16), Colors::kGreen);
        ExpectNear(target->GetPixel(1, 1), Colors::kBlack);
    }
}

// Passes of equal code share one program, whatever their render states and wherever their code
// stands in the file; other code gets a program of its own. Each still draws with its own state.
TEST_F(GlRender, PassesOfEqualCodeShareOneProgram) {
    const std::string code = "@vertex\nvoid main() { gl_Position = gr_ViewProjection * gr_Model * vec4(gr_Position, 1.0); }\n"
                             "@fragment\nuniform vec4 _Color = vec4(1.0);\nout vec4 fragColor;\nvoid main() { fragColor = _Color; }\n";
    auto opaque = Shader::Parse("opaque", code);
    auto blended = Shader::Parse("blended", "// the same, blended over\n@queue 3000\n@blend add\n@zwrite off\n" + code);
    auto other = Shader::Parse("other", code + "// and a line more\n");
    ASSERT_TRUE(opaque && blended && other);
    World world;
    auto target = RenderTexture::Create(32, 32);
    Camera* cam = MakeCamera(world, target);
    auto* back = MakeQuad(world, {0, 0, 6}, Colors::kWhite, 3);
    auto* front = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 1);
    auto* aside = MakeQuad(world, {-2, 0, 5}, Colors::kWhite, 1);
    auto material = [](const ShaderPtr& s, const Color& c) {
        auto m = std::make_shared<Material>(s);
        m->SetColor("_Color", c);
        return m;
    };
    back->SetSharedMaterial(material(opaque.Value(), Colors::kRed));
    front->SetSharedMaterial(material(blended.Value(), Colors::kGreen));
    aside->SetSharedMaterial(material(other.Value(), Colors::kBlue));
    test::Step(world);
    const void* program = opaque.Value()->passes[0].gpu.data.get();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(blended.Value()->passes[0].gpu.data.get(), program);
    EXPECT_NE(other.Value()->passes[0].gpu.data.get(), program);
    auto pixel = [&](const Vector3& p) {
        const Vector3 at = cam->WorldToScreenPoint(p);
        return target->GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    ExpectNear(pixel({0, 0, 5}), Color(1, 1, 0, 1));  // green added over red
    ExpectNear(pixel({1, 0, 6}), Colors::kRed);
    ExpectNear(pixel({-2, 0, 5}), Colors::kBlue);
}

// A frame that made a program hands the compiler's tables back; programs first drawn in later
// frames are still made.
TEST_F(GlRender, ProgramsAreMadeInEveryFrameThatNeedsOne) {
    World world;
    auto target = RenderTexture::Create(32, 32);
    MakeCamera(world, target);
    auto* quad = MakeQuad(world, {0, 0, 5}, Colors::kWhite, 3);
    for (const Color& c : {Colors::kRed, Colors::kGreen, Colors::kBlue}) {
        auto shader = Shader::Parse("fresh", "@vertex\nvoid main() { gl_Position = gr_ViewProjection * gr_Model * vec4(gr_Position, 1.0); }\n"
                                             "@fragment\nout vec4 fragColor;\nvoid main() { fragColor = vec4(" +
                                                 std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", 1.0); }\n");
        ASSERT_TRUE(shader) << shader.Message();
        quad->SetSharedMaterial(std::make_shared<Material>(shader.Value()));
        test::Step(world);
        ExpectNear(target->GetPixel(16, 16), c);
    }
}

TEST_F(GlRender, PostRenderHookAndRenderImageRunAfterTheCameraDrew) {
    World world;
    auto target = RenderTexture::Create(16, 16);
    Camera* cam = MakeCamera(world, target);
    cam->backgroundColor = Color(0.2f, 0.4f, 0.6f, 1);
    auto fade = Material::Create("blit");
    fade->SetColor("_Color", Color(0.5f, 0.5f, 0.5f, 1));
    // The lambdas capture locals by reference, so those must live until test::Step has returned.
    cam->onRenderImage = [&](RenderTexture& src, RenderTexture* dst) { Graphics::Blit(&src, dst, fade.get(), 0); };
    Color seen;
    cam->onPostRender = [&](Camera& c) { seen = c.targetTexture->GetPixel(3, 3); };
    test::Step(world);
    // The background halved by the fade: 0.2, 0.4, 0.6 become 0.1, 0.2, 0.3. Seeing it in
    // onPostRender proves that hook runs after onRenderImage.
    ExpectNear(seen, Color(0.1f, 0.2f, 0.3f, 1.0f));
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

// Whole scenes on the same GL context as the single draws above.
class GlScene : public GlRender {};

TEST_F(GlScene, SkinnedBlendShapeSpritePointLightAndOverlayDraw) {
    World world;
    world.GetInput().screenSize = {64, 64};
    Node* camNode = world.CreateNode("cam");
    camNode->SetPosition({0, 0, -10});
    auto* cam = camNode->AddComponent<Camera>();
    cam->orthographic = true;
    // Eight units cover 64 pixels, so a world point lands near pixel (32 + 8x, 32 + 8y), counted
    // from the bottom left.
    cam->orthographicSize = 4;
    cam->backgroundColor = Colors::kBlack;

    // A unit quad skinned to one bone that moves it 2 to the right; the blend shape lifts it 2.
    Node* bone = world.CreateNode("bone");
    auto quad = Primitives::Quad();
    quad->SetBoneWeights(std::vector<Vector4>(4, Vector4(0)), std::vector<Vector4>(4, Vector4(1, 0, 0, 0)));
    quad->SetBlendShape("up", std::vector<Vector3>(4, Vector3(0, 2, 0)));
    Node* skinNode = world.CreateNode("skin");
    auto* skin = skinNode->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = quad;
    auto red = Material::Create("unlit");
    red->SetMainColor(Colors::kRed);
    skin->SetSharedMaterial(red);
    // Bones are bound while the bone is still at the origin. Only the later move counts as
    // displacement; moving it first would make that place the rest pose.
    skin->SetBones({Ref<Node>(bone)});
    bone->SetPosition({2, 0, 0});
    skin->SetBlendShapeWeight(1.0f);

    // A sprite with half alpha on the left; a lit white plane lit only by a green point light below.
    Node* spriteNode = world.CreateNode("sprite");
    spriteNode->SetPosition({-2, 0, 0});
    auto* sprite = spriteNode->AddComponent<SpriteRenderer>();
    sprite->color = Color(0, 0, 1, 0.5f);
    Node* floor = world.CreateNode("floor");
    floor->SetPosition({0, -3, 0});
    floor->AddComponent<MeshFilter>()->mesh = Primitives::Quad(Vector2(8, 2));
    auto lit = Material::Create("lit");
    floor->AddComponent<MeshRenderer>()->SetSharedMaterial(lit);
    world.System<RenderSystem>().settings.ambientLight = Colors::kBlack;
    Node* lamp = world.CreateNode("lamp");
    // One unit in front of the floor. The floor point at x = 3.8 is about 3.9 away, beyond the
    // range of 3, so it stays dark.
    lamp->SetPosition({0, -3, -1});
    auto* pl = lamp->AddComponent<Light>();
    pl->type = LightType::Point;
    pl->color = Colors::kGreen;
    pl->range = 3;

    // A white overlay square in the top-right corner, half of it clipped away.
    UIBatch ui;
    ui.vertices = {{{54, 54, 0}, {0, 0}, {1, 1, 1, 1}}, {{54, 64, 0}, {0, 1}, {1, 1, 1, 1}}, {{64, 64, 0}, {1, 1}, {1, 1, 1, 1}},
                   {{64, 54, 0}, {1, 0}, {1, 1, 1, 1}}};
    ui.indices = {0, 1, 2, 0, 2, 3};
    UIDrawCommand cmd;
    cmd.indexCount = 6;
    cmd.clip = true;
    // The square spans x 54 to 64, so only 59 to 64 is kept. The other clip edges lie on or
    // outside the screen and cut nothing.
    cmd.clipX = 59;
    cmd.clipY = 0;
    cmd.clipWidth = 100;
    cmd.clipHeight = 100;
    ui.commands.push_back(cmd);
    // Must come before the step, since a batch is drawn only in the frame it was submitted for.
    world.System<RenderSystem>().SubmitUI(ui);
    test::Step(world);

    std::vector<std::uint8_t> px;
    // A fatal check, because the lambdas below index px without testing its size.
    ASSERT_TRUE(Graphics::ReadScreenTopDown(64, 64, px));
    auto at = [&](const Vector3& world) {
        const Vector3 s = cam->WorldToScreenPoint(world);
        // Screen y counts up from the bottom but the rows start at the top. World (2, 2, 0) is
        // near pixel (48, 48), which is row 15 and byte (15 * 64 + 48) * 4 = 4032.
        const int x = static_cast<int>(s.x), yTop = 63 - static_cast<int>(s.y);
        const std::uint8_t* p = &px[(yTop * 64 + x) * 4];
        return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
    };
    auto pixel = [&](int x, int yFromBottom) {
        const std::uint8_t* p = &px[((63 - yFromBottom) * 64 + x) * 4];
        return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
    };
    EXPECT_GT(at({2, 2, 0}).r, 0.9f) << "skinned and blended quad";
    // With skinning or the blend shape missing, the red quad would end up at another place than
    // (2, 2).
    EXPECT_LT(at({0, 0, 0}).r, 0.1f) << "nothing where the quad was bound";
    // Blue 1 at alpha 0.5 over black gives 0.5.
    EXPECT_NEAR(at({-2, 0, 0}).b, 0.5f, 0.03f) << "half-transparent blue sprite over black";
    const Color underLamp = at({0, -3, 0}), farFromLamp = at({3.8f, -3, 0});
    EXPECT_GT(underLamp.g, 0.4f);
    EXPECT_LT(underLamp.r, 0.05f);
    EXPECT_GT(underLamp.g, farFromLamp.g + 0.3f);
    EXPECT_GT(pixel(62, 60).r, 0.9f) << "overlay inside its clip rectangle";
    EXPECT_LT(pixel(56, 60).r, 0.1f) << "overlay clipped";
}

}  // namespace
}  // namespace gr
