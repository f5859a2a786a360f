// Grass generation and the field textures on the null renderer (CPU pixels stay right).
#include "game/grass/CutInteruction.h"
#include "game/grass/EntitiesPlacer.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/GrassGround.h"
#include "game/grass/LODHandler.h"
#include "game/grass/ShadowBlit.h"

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace gr {
namespace {

// Builds a small sector by hand, runs the generator on it and checks what ends up on its nodes,
// materials, meshes and CPU pixels. Tests call Generate first, because Field, LOD, Fences and
// Placers are read straight after it. Several change one input beforehand, such as the shape's
// alpha or the texture list. A cell's index is row * N + column, and its w says whether grass
// stands there: 1 uncut, 0 cut. The last tests need no sector: they check the pusher, the push
// normals in memory and on disk, and the shaders.
constexpr int N = FieldParams::TEXTURE_SIZE;

// A sector: End marker, ground, the grass node with its generator and camera, two barriers, two
// fence groups of two segments, one prop placer.
struct Sector {
    World world;
    Node* root = nullptr;
    Node* grass = nullptr;
    GrassGenerator* gen = nullptr;
    // The placer is given this member's address, so a Sector has to stay where it was constructed
    // for as long as props may be spawned.
    Template prop{"Prop", [](Node&) {}};

    // The alpha goes into every pixel of the shape texture, so 1 gives a full field and 0 a field
    // without a single blade.
    explicit Sector(float alpha = 1.0f) {
        // A fixed seed makes draws from the global generator the same in each run, whichever tests
        // ran before.
        Random::SetGlobalSeed(11);
        root = world.CreateNode("SectorA");
        // Created first, which makes it the sector's child 0. The road of fields test reads
        // Child(0) as the end of a sector.
        world.CreateNode("End", root)->SetLocalPosition({46, 0, 0});
        Node* ground = world.CreateNode("Ground", root);
        ground->SetLocalPosition({20, 0, 0});
        ground->AddComponent<MeshFilter>()->mesh = Primitives::Plane(Vector2(40, 40));
        ground->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("grass_ground"));
        Node* shadow = world.CreateNode("Shadow", root);
        auto* shadowRenderer = shadow->AddComponent<MeshRenderer>();
        // Starts off so that the shadow test can see Generate switch it on.
        shadowRenderer->SetEnabled(false);

        grass = world.CreateNode("Grass", root);
        // The grass node is a corner of the field, not its middle: cell positions start here and
        // grow along x and z. Forty units from z = -20 reach z = 20, which fits the 40 by 40
        // ground centred on (20, 0, 0).
        grass->SetLocalPosition({0, 0, -20});
        grass->AddComponent<MeshFilter>();
        grass->AddComponent<MeshRenderer>();
        grass->AddComponent<GrassGround>();
        auto* blit = grass->AddComponent<ShadowBlit>();
        blit->_shadow = shadowRenderer;
        Node* cam = world.CreateNode("FieldCamera", grass);
        cam->AddComponent<Camera>();
        // The camera sits on an inactive node and is never assigned to the generator here, yet
        // FieldCamera is expected to be set after Generate.
        cam->SetActive(false);
        gen = grass->AddComponent<GrassGenerator>();
        auto shape = Texture2D::Create(N, N);
        shape->Fill(Color(0.2f, 0.6f, 0.2f, alpha));
        auto variant = Texture2D::Solid(N, N, Color(0.9f, 0.1f, 0.1f, 1));
        // The order matters: texture 0 decides by its alpha where grass stands, texture 1 supplies
        // the cells' colours when no colour set is given.
        gen->_grassTextures = {shape, variant};
        gen->_grassMaterial = Material::Create("grass");
        gen->_shadowMaterial = Material::Create("grass_shadow");
        for (const char* name : {"Entry", "Exit"}) {
            Node* b = world.CreateNode(name, root);
            // The reset test relies on this order: Borders[0] is the entry and Borders[1] the
            // exit.
            gen->Borders.push_back(Ref<Node>(b));
        }
        for (const char* side : {"FenceLeft", "FenceRight"}) {
            Node* group = world.CreateNode(side, root);
            Node* segments = world.CreateNode("Segments", group);
            for (int i = 0; i < 2; ++i) world.CreateNode("Fence", segments)->AddComponent<CutInteruction>();
        }
        Node* props = world.CreateNode("Props", root);
        Node* g = world.CreateNode("Group", props);
        world.CreateNode("Place", g);
        auto* placer = props->AddComponent<EntitiesPlacer>();
        // A rate of 1 with a single Place node leaves nothing to chance, so the tests can expect
        // exactly one prop after each placement.
        placer->_spawnRate = 1.0f;
        placer->_prefabs = {Ref<Template>(&prop)};
        gen->LevelSector = 3;
    }
};

TEST(GrassGenerator, GeneratesTheWholeField) {
    Sector s;
    // With a set given, the ground takes its first colour. The reset test passes nullptr instead
    // and finds the variant's red in the cells.
    ColorSet plain(FieldParams::kCellCount, Vector4(0.3f, 0.8f, 0.3f, 1));
    s.gen->Generate(&plain);
    FieldData* field = s.gen->Field.Get();
    ASSERT_TRUE(field);
    // The field is named after the sector node, not after the grass node that carries the
    // generator.
    EXPECT_EQ(field->Name(), "SectorA");
    EXPECT_EQ(field->InitialGrassCount, N * N);
    EXPECT_EQ(field->GrassLeft, 1.0f);
    // Index 129 is row 1, column 1 (128 + 1). One cell is 40 / 128 = 0.3125 wide, and z counts
    // from the grass node's -20.
    EXPECT_EQ(field->Params.GetPosition(129), Vector3(0.3125f, 0, -20 + 0.3125f));
    // Each field owns its materials.
    EXPECT_NE(field->Params.grassMaterial, s.gen->_grassMaterial);
    ASSERT_TRUE(field->Params.grassMaterial);
    EXPECT_EQ(field->Params.grassMaterial->GetTexture("_PushMap"), s.gen->PushMap());
    EXPECT_EQ(s.gen->PushMap()->name, "SectorA_PushMap");
    EXPECT_EQ(s.gen->PushMap()->Width(), N);
    EXPECT_FALSE(s.gen->PushMap()->HasDepth());
    const Color grey = s.gen->PushMap()->GetPixel(5, 5);
    // Half grey is the neutral value of the map, the same red that the push normals have at their
    // centre.
    EXPECT_NEAR(grey.r, 0.5f, 0.01f);

    Camera* cam = s.gen->FieldCamera.Get();
    ASSERT_TRUE(cam);
    // 8192 is 1 << 13, so the camera draws a single layer.
    EXPECT_EQ(cam->cullingMask, 8192u);
    // The camera does not clear its target, so its own next frame does not wipe what was drawn
    // into the push map before.
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Nothing);
    EXPECT_EQ(cam->targetTexture, s.gen->PushMap());

    LODHandler* lod = s.gen->LOD.Get();
    ASSERT_TRUE(lod);
    EXPECT_EQ(lod->Level(), 1);  // the reduced mesh shows first
    EXPECT_EQ(lod->Mesh(0)->name, "LOD0");
    // 65532 vertices are 16383 blades of four, and 32766 triangles are two for each of them.
    EXPECT_EQ(lod->Mesh(0)->VertexCount(), 65532);
    EXPECT_EQ(lod->Mesh(0)->TriangleCount(), 32766);
    EXPECT_EQ(lod->Mesh(1)->name, "LOD1");
    EXPECT_EQ(s.grass->GetComponent<MeshFilter>()->mesh, lod->Mesh(1));
    EXPECT_EQ(s.grass->GetComponent<MeshRenderer>()->GetSharedMaterial(), field->Params.grassMaterial);

    // Fences cannot be cut until the field is current; props are placed for the level.
    for (auto& f : s.gen->Fences()) EXPECT_FALSE(f->IsColliderOn());
    EXPECT_EQ(s.gen->Fences().size(), 4u);
    ASSERT_EQ(s.gen->Placers().size(), 1u);
    EXPECT_EQ(s.gen->Placers()[0]->Entities().size(), 1u);
    EXPECT_EQ(s.gen->Placers()[0]->LevelSector(), 3);
    // The ground takes the set's first colour.
    auto groundMat = s.root->FindChild("Ground")->GetComponent<MeshRenderer>()->GetMaterial();
    EXPECT_EQ(groundMat->GetColor("_GrassColor"), Color::FromVector4(plain[0]));
    EXPECT_NEAR(groundMat->GetTextureScale("_MainTex").x, 1.0f, 1e-4f);
    EXPECT_NEAR(groundMat->GetTextureOffset("_MainTex").y, 0.0f, 1e-4f);
}

TEST(GrassGenerator, TransparentShapeGivesEmptyMeshes) {
    Sector s(0.0f);
    s.gen->Generate(nullptr);
    // The shape alone decides the count: the variant is still opaque here, but no grass grows.
    // Both meshes must exist all the same, only without vertices.
    EXPECT_EQ(s.gen->Field->InitialGrassCount, 0);
    EXPECT_EQ(s.gen->LOD->Mesh(0)->VertexCount(), 0);
    EXPECT_EQ(s.gen->LOD->Mesh(1)->VertexCount(), 0);
}

TEST(GrassGenerator, NoTexturesGiveABareFieldAndAnError) {
    Sector s;
    s.gen->_grassTextures.clear();
    std::vector<std::string> errors;
    // The observer collects only errors, so warnings or information logged during Generate do not
    // upset the count below.
    Log::SetObserver([&](LogLevel l, std::string_view line) {
        if (l == LogLevel::Error) errors.emplace_back(line);
    });
    s.gen->Generate(nullptr);
    // The observer refers to the local vector, so it must be removed before that vector goes out
    // of scope. It is done ahead of the ASSERT, which would leave the function early on failure.
    Log::SetObserver({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SectorA"), std::string::npos);
    EXPECT_NE(errors[0].find("_grassTextures"), std::string::npos);
    EXPECT_EQ(s.gen->Field->Params.CountUncut(), 0);
    EXPECT_EQ(s.gen->LOD->Mesh(0)->VertexCount(), 0);
}

// Sectors showing the same textures read them once and share the cells they give; a changed
// texture is read again, and a field's own colours stay its own.
TEST(GrassGenerator, SectorsOfOneShapeShareTheirTextureCells) {
    Sector s;
    s.gen->Generate(nullptr);
    auto another = [&](const std::vector<Texture2DPtr>& textures) {
        // This node has no sector around it: no ground, borders, fences or materials. Generate has
        // to cope with textures alone.
        auto* g = s.world.CreateNode("Grass2")->AddComponent<GrassGenerator>();
        g->_grassTextures = textures;
        g->Generate(nullptr);
        return g->Field.Get();
    };
    FieldData* first = s.gen->Field.Get();
    FieldData* second = another(s.gen->_grassTextures);
    // Cached must not be null here, or the comparison below would also hold for two fields that
    // share nothing.
    ASSERT_TRUE(first && second && first->Params.Cached());
    EXPECT_EQ(second->Params.Cached(), first->Params.Cached());
    EXPECT_EQ(second->InitialGrassCount, first->InitialGrassCount);
    EXPECT_EQ(second->Params.grassColors, first->Params.grassColors);
    EXPECT_EQ(second->Params.grassMask, first->Params.grassMask);
    // Writes into one field and reads the other, which shows that the colours are copies although
    // the cells read from the textures are shared.
    second->Params.grassColors[5].w = 0;
    EXPECT_EQ(first->Params.grassColors[5].w, 1.0f);

    auto variant = Texture2D::Solid(N, N, Color(0.1f, 0.1f, 0.9f, 1));
    // The texture object stays the same and only its content changes, so recognising textures by
    // their address alone would bring back the old cells.
    s.gen->_grassTextures[1]->SetPixel(0, 0, Colors::kWhite);
    s.gen->_grassTextures[1]->Apply();
    FieldData* changed = another(s.gen->_grassTextures);
    EXPECT_NE(changed->Params.Cached(), first->Params.Cached());
    EXPECT_EQ(changed->Params.TextureColors(1)[0], Vector4(1, 1, 1, 1));
    // Colours pass through bytes, so 0.9 comes back as a whole number of 255ths (0.9 * 255 =
    // 229.5). The expected value uses the same rounding and can be compared exactly.
    EXPECT_EQ(first->Params.TextureColors(1)[0].x, Colors::ToByte(0.9f) / 255.0f);
    FieldData* other = another({s.gen->_grassTextures[0], variant});
    EXPECT_NE(other->Params.Cached(), changed->Params.Cached());
    EXPECT_EQ(other->Params.TextureColors(1)[0].z, Colors::ToByte(0.9f) / 255.0f);
}

TEST(GrassGenerator, ResetRefurnishesTheSector) {
    Sector s;
    s.gen->Generate(nullptr);
    FieldData* field = s.gen->Field.Get();
    EXPECT_NEAR(field->Params.grassColors[0].x, 0.9f, 0.01f);  // the variant
    // Keeps a reference to the old prop that turns false once the prop is destroyed, which is
    // checked after the reset.
    auto firstProp = s.gen->Placers()[0]->Entities()[0];

    s.gen->HideFence();
    EXPECT_FALSE(s.root->FindChild("FenceLeft")->ActiveSelf());
    EXPECT_FALSE(s.root->FindChild("FenceRight")->ActiveSelf());
    s.gen->EnableFence();
    Node* entry = s.gen->Borders[0].Get();
    Node* exit = s.gen->Borders[1].Get();
    s.gen->MoveEntryBack();
    s.gen->MoveEntryBack();  // asked twice, moved once
    EXPECT_FLOAT_EQ(entry->Position().x, -7.1f);
    entry->SetActive(false);
    exit->SetActive(false);
    // Empties the field by hand. The cells and GrassLeft are stored separately, so both are
    // changed and the reset has to restore both.
    for (auto& c : field->Params.grassColors) c.w = 0;
    field->GrassLeft = 0;

    // Set before the reset, which hands the new level to the placers when it places their props
    // again.
    s.gen->LevelSector = 4;
    s.gen->ResetGrass(ColorSet(FieldParams::kCellCount, Vector4(0.1f, 0.5f, 0.1f, 1)));
    EXPECT_EQ(field->Params.CountUncut(), N * N);
    EXPECT_EQ(field->GrassLeft, 1.0f);
    EXPECT_TRUE(entry->ActiveSelf());
    EXPECT_TRUE(exit->ActiveSelf());
    // The reset takes back the single move: -7.1 + 7.1 = 0. Were the 7.1 added at every reset, the
    // second one below would leave the entry at 7.1.
    EXPECT_NEAR(entry->Position().x, 0.0f, 1e-5f);
    EXPECT_TRUE(s.root->FindChild("FenceLeft")->ActiveSelf());
    EXPECT_FALSE(s.gen->IsFenceInactive());
    EXPECT_FALSE(firstProp);  // the old level's props are gone
    EXPECT_EQ(s.gen->Placers()[0]->Entities().size(), 1u);
    EXPECT_EQ(s.gen->Placers()[0]->LevelSector(), 4);

    // A second reset without a move in between leaves the entry where it is.
    s.gen->EnableFence();
    s.gen->ResetGrass();
    EXPECT_NEAR(entry->Position().x, 0.0f, 1e-5f);
    // A reset has to leave every collider off, even straight after EnableFence.
    for (auto& f : s.gen->Fences()) EXPECT_FALSE(f->IsColliderOn());
}

TEST(ShadowBlit, CellTextureFollowsTheCurrentFieldOnly) {
    Sector s;
    s.gen->Generate(nullptr);
    ShadowBlit* blit = s.gen->GrassAndShadowUpdate.Get();
    ASSERT_TRUE(blit);
    EXPECT_FALSE(blit->Enabled());
    const auto& cells = blit->CellTexture();
    // Point filtering keeps each cell's texel to itself, so a cut cell does not fade into the
    // standing grass beside it.
    EXPECT_EQ(cells->Filter(), FilterMode::Point);
    EXPECT_EQ(cells->Wrap(), WrapMode::Clamp);
    EXPECT_EQ(blit->ShadowTexture()->Width(), 256);
    auto mat = s.gen->Field->Params.grassMaterial;
    EXPECT_EQ(mat->GetTexture("_MainTex"), cells);
    EXPECT_EQ(mat->GetTexture("_ShadowMap"), blit->ShadowTexture());
    EXPECT_EQ(mat->GetTextureScale("_ShadowMap"), Vector2(0.8f));
    // A texture coordinate u becomes u * 0.8 + 0.09, so the field's 0 to 1 reads the shadow map
    // from 0.09 to 0.89 and stays off its edges.
    EXPECT_EQ(mat->GetTextureOffset("_ShadowMap"), Vector2(0.09f));
    EXPECT_EQ(s.gen->Field->Params.shadowMaterial->GetTexture("_MainTex"), blit->ShadowTexture());
    EXPECT_TRUE(s.root->FindChild("Shadow")->GetComponent<MeshRenderer>()->Enabled());

    // Cut cell (row 2, column 3): shown on the next frame while enabled...
    blit->SetEnabled(true);
    // Cells are addressed by row and then column, pixels by x and then y, so cell (2, 3) is read
    // back as pixel (3, 2).
    s.gen->Field->Params.grassColors[2 * N + 3].w = 0;
    test::Step(s.world);
    EXPECT_EQ(cells->GetPixel(3, 2).a, 0.0f);
    EXPECT_EQ(cells->GetPixel(4, 2).a, 1.0f);
    // ...and a completed (disabled) field keeps its last image.
    blit->SetEnabled(false);
    s.gen->Field->Params.grassColors[2 * N + 4].w = 0;
    test::Step(s.world);
    EXPECT_EQ(cells->GetPixel(4, 2).a, 1.0f);
    // Reset copies the cells at once, without a frame and while the component is disabled, and it
    // must not enable it.
    blit->Reset();
    EXPECT_EQ(cells->GetPixel(4, 2).a, 0.0f);
    EXPECT_FALSE(blit->Enabled());
}

TEST(GrassPush, RadiusVelocityAndPushNormals) {
    World world;
    Node* mover = world.CreateNode("Mover");
    auto* push = mover->AddComponent<GrassPush>();
    mover->SetPosition({1, 2, 3});
    // The first three parts are the node's position, the fourth is the default radius.
    EXPECT_EQ(push->PushPosition(), Vector4(1, 2, 3, 0.7f));

    Node* shape = world.CreateNode("Shape", mover);
    shape->AddComponent<MeshFilter>()->mesh = Primitives::Plane(Vector2(1));
    shape->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("grass_push"));
    shape->AddComponent<GrassPusher>();
    shape->SetLocalRotation(Math::AngleAxis(30, Math::kUp));
    test::Step(world);
    auto mat = shape->GetComponent<MeshRenderer>()->GetMaterial();
    // The first frame has no earlier position to compare with, so it must give zero and not a jump
    // from the origin.
    EXPECT_EQ(mat->GetVector("_Velocity"), Vector4(0));
    // The 30 degree turn above is undone by the step: a pusher keeps its world rotation at
    // identity.
    EXPECT_EQ(shape->Rotation(), Math::kIdentity);
    mover->SetPosition({1.5f, 2, 3});
    test::Step(world);
    // The mover went from x = 1 to 1.5, and the pusher notices although it is the parent that
    // moved. The next still frame brings the value back to zero.
    EXPECT_NEAR(mat->GetVector("_Velocity").x, 0.5f, 1e-5f);
    test::Step(world);
    EXPECT_EQ(mat->GetVector("_Velocity"), Vector4(0));

    auto normals = TMP::Build();
    // The image is 512 pixels wide. Red holds the sideways direction and blue the other one, with
    // 0.5 for none: the right edge has red 1, the bottom edge blue 0.
    const Color right = normals->GetPixel(511, 255), bottom = normals->GetPixel(255, 0), centre = normals->GetPixel(255, 255);
    EXPECT_NEAR(right.r, 1.0f, 0.01f);
    EXPECT_NEAR(right.b, 0.5f, 0.01f);
    EXPECT_NEAR(bottom.r, 0.5f, 0.01f);
    EXPECT_NEAR(bottom.b, 0.0f, 0.01f);
    EXPECT_NEAR(centre.r, 0.5f, 0.01f);
    EXPECT_EQ(right.a, 1.0f);
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

TEST(GrassShaders, ParseWithTheirPasses) {
    struct Case {
        const char* name;
        int passes;
    };
    for (const Case& c : {Case{"grass", 1}, Case{"grass_ground", 1}, Case{"grass_shadow", 1}, Case{"grass_blur", 2},
                          Case{"grass_fading", 1}, Case{"grass_push", 1}}) {
        auto s = Shader::Find(c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->PassCount(), c.passes) << c.name;
    }
    // Both faces of a blade are drawn: the game camera sees their backs.
    EXPECT_EQ(Shader::Find("grass")->passes[0].cull, CullMode::Off);
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

using TMPTest = test::Fixture;

TEST_F(TMPTest, WritesThePushNormalsAsTga) {
    test::TempDir dir;
    // Has to be set before the component runs, since the file is written below the data path.
    Application::SetDataPath(dir.Str());
    {
        World world;
        world.CreateNode("Tool")->AddComponent<TMP>();
        test::Step(world);
    }
    std::ifstream in(dir.Path() / "Textures" / "grassPushNormals.tga", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An 18 byte TGA header and then four bytes a pixel, with nothing after the image.
    ASSERT_EQ(bytes.size(), 18u + 512u * 512u * 4u);
    EXPECT_EQ(bytes[2], 2);    // uncompressed true colour
    EXPECT_EQ(bytes[16], 32);  // bits per pixel
    // Pixel (511, 255) in BGRA: blue 0.5, green 0, red 1.
    const std::size_t at = 18 + (255u * 512u + 511u) * 4u;
    // Half of 255 is 127.5, which is stored as 128.
    EXPECT_EQ(bytes[at + 0], 128);
    EXPECT_EQ(bytes[at + 1], 0);
    EXPECT_EQ(bytes[at + 2], 255);
    EXPECT_EQ(bytes[at + 3], 255);
}

}  // namespace
}  // namespace gr
