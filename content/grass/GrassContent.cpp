#include "content/grass/GrassContent.h"

#include "content/grass/FieldTextures.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/grass/CutInteruction.h"
#include "game/grass/EntitiesPlacer.h"
#include "game/grass/FrustumCulling.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/GrassGround.h"
#include "game/grass/LODHandler.h"
#include "game/grass/ShadowBlit.h"
#include "game/player/CharacterControll.h"

#include <cmath>
#include <map>

namespace gr::content::grass {
// Defined in GrassColliders.cpp. It must stay outside the unnamed namespace below, or this would
// declare a different function that has no definition.
void AddBox(Node& node, const Vector3& size, const Vector3& center, bool trigger);
namespace {

// Side of the square field in world units. Ground, shadow, camera and borders follow from it, but
// the fences do not: their ten segments of 4 units have to be changed by hand along with it.
constexpr float kField = 40.0f;

// Hands back null when the material cannot be created, so the result may be passed on but not used
// unchecked.
MaterialPtr Lit(const Color& c) {
    auto m = Material::Create("lit");
    if (m) m->SetMainColor(c);
    return m;
}

// The blur on the CPU for blits without a GPU (pass 0 along x, pass 1 along y): the same
// weights as the shader, on whole pixels, reading the source's pixels directly.
CpuImageKernel BlurKernel(int axis) {
    CpuImageKernel k;
    k.run = [axis](const CpuImage& src, const Vector4&, const CpuBlitMapping& map, Color* out) {
        // Centre weight first, then the weights used on both sides. They add up to about 1 (0.227
        // + 2 * 0.3865), so blurring neither brightens nor darkens the picture.
        static const float w[5] = {0.227027f, 0.1945946f, 0.1216216f, 0.054054f, 0.016216f};
        static const int d[5] = {0, 2, 5, 7, 10};  // the shader's spread of 2.5 texels, on whole pixels
        const int width = src.width, height = src.height;
        // For each output pixel, the source column and row to read, so the target may differ in
        // size from the source.
        const std::vector<int>& cols = CpuBlit::Columns(src, map);
        const std::vector<int>& rows = CpuBlit::Rows(src, map);
        for (int oy = 0; oy < map.height; ++oy) {
            const int y = rows[oy];
            Color* o = out + static_cast<std::size_t>(oy) * map.width;
            if (axis == 0) {
                const Color* row = src.pixels + static_cast<std::size_t>(y) * width;
                // Reads beyond the edge repeat the edge pixel: at x = 1 the step of 5 to the left
                // gives -4, which is clamped to 0. Without the clamp the read would leave the row.
                for (int ox = 0; ox < map.width; ++ox) {
                    const int x = cols[ox];
                    Color sum = row[x] * w[0];
                    for (int i = 1; i < 5; ++i)
                        sum = sum + (row[Math::Clamp(x + d[i], 0, width - 1)] + row[Math::Clamp(x - d[i], 0, width - 1)]) * w[i];
                    o[ox] = sum;
                }
            } else {
                const Color* up[5];
                const Color* down[5];
                // The nine source rows are the same for the whole output row, so they are clamped
                // and looked up once here, and the inner loop just picks the column.
                for (int i = 0; i < 5; ++i) {
                    up[i] = src.pixels + static_cast<std::size_t>(Math::Clamp(y + d[i], 0, height - 1)) * width;
                    down[i] = src.pixels + static_cast<std::size_t>(Math::Clamp(y - d[i], 0, height - 1)) * width;
                }
                for (int ox = 0; ox < map.width; ++ox) {
                    const int x = cols[ox];
                    Color sum = up[0][x] * w[0];
                    for (int i = 1; i < 5; ++i) sum = sum + (up[i][x] + down[i][x]) * w[i];
                    o[ox] = sum;
                }
            }
        }
    };
    return k;
}

// The push map's fade towards grey (no bend), on the CPU.
CpuImageKernel FadeKernel() {
    CpuImageKernel k;
    // The kernel does not see the material, so the fade speed travels to it in the x of the
    // parameters.
    k.bind = [](const Material& m) { return Vector4(m.GetFloat("_FadeSpeed"), 0, 0, 0); };
    k.run = [](const CpuImage& src, const Vector4& params, const CpuBlitMapping& map, Color* out) {
        // A speed of zero or less falls back to 0.04, the value that Materials sets. A pass then
        // covers 4% of the remaining way to grey, so after 25 passes about 36% of a push is left
        // (0.96 to the power of 25).
        const float t = params.x > 0 ? params.x : 0.04f;
        for (int y = 0; y < map.height; ++y) {
            const float v = map.V(y);
            for (int x = 0; x < map.width; ++x)
                out[static_cast<std::size_t>(y) * map.width + x] = Colors::Lerp(src.Sample(Vector2(map.U(x), v)), Colors::kGrey, t);
        }
    };
    return k;
}

// What is cached for one world. The sector build functions keep a pointer to it, so it has to stay
// where it is while their templates can still be built.
struct WorldContent {
    GrassMaterials materials;
    std::vector<Ref<Template>> sectors;
    Ref<Template> crossroad, salesman;
    std::vector<Ref<Template>> props;
    Texture2DPtr pushNormals;
    std::map<int, std::vector<Texture2DPtr>> fieldTextures;  // by shape, shared by its sectors
};
// A std::map on purpose of stable addresses: adding another world does not move the existing
// entries, and references and pointers into them stay valid.
std::map<const World*, WorldContent>& Registry() {
    static std::map<const World*, WorldContent> r;
    return r;
}
WorldContent& ContentOf(World& world) {
    auto& r = Registry();
    // A world freed and another made at the same address starts over.
    auto it = r.find(&world);
    // The address alone cannot tell an old world from a new one. A filled sector list whose first
    // template is gone can, since the templates belong to the world's assets.
    if (it != r.end() && !it->second.sectors.empty() && !it->second.sectors[0]) r.erase(it);
    return r[&world];
}

// The template is created in the world's assets; the plain pointer returned is for setting it up
// and wrapping it in a Ref.
Template* MakeTemplate(World& world, std::string name, std::function<void(Node&)> build) {
    auto* t = world.Assets().Create<Template>(std::move(name));
    t->build = std::move(build);
    return t;
}

// Adds a child that shows one mesh; position and angles are relative to the parent. The material
// is shared, so changing it later changes the other nodes that use it too.
Node* Visual(World& world, Node* parent, const std::string& name, MeshPtr mesh, MaterialPtr material, Vector3 position,
             Vector3 euler = Vector3(0)) {
    Node* n = world.CreateNode(name, parent);
    n->SetLocalPosition(position);
    n->SetLocalEulerAngles(euler);
    n->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return n;
}

// One fence side: a group node, its segments below a holder node (a cut prop each, with a
// trigger volume only, so a fence never boxes the player in).
void BuildFence(World& world, Node* sector, const std::string& name, float z, const GrassMaterials& m) {
    Node* group = world.CreateNode(name, sector);
    Node* segments = world.CreateNode("Segments", group);
    const MeshPtr post = Primitives::Box(Vector3(0.18f, 0.9f, 0.18f));
    const MeshPtr rail = Primitives::Box(Vector3(4.0f, 0.12f, 0.08f));
    for (int i = 0; i < 10; ++i) {
        Node* seg = world.CreateNode("Fence" + std::to_string(i), segments);
        // Segment centres lie at 2, 6 and so on up to 38, so the ten pieces cover 0 to 40. The
        // post stands at the start of its segment, at -2 from the centre.
        seg->SetLocalPosition(Vector3(2.0f + 4.0f * i, 0, z));
        seg->AddComponent<CutInteruction>()->Type = CutType::Fence;
        AddBox(*seg, Vector3(4.0f, 1.0f, 0.3f), Vector3(0, 0.5f, 0), true);
        Visual(world, seg, "Post", post, m.wood, Vector3(-2.0f, 0.45f, 0));
        Visual(world, seg, "RailLow", rail, m.wood, Vector3(0, 0.35f, 0));
        Visual(world, seg, "RailHigh", rail, m.wood, Vector3(0, 0.7f, 0));
    }
}

void BuildProps(World& world, WorldContent& c) {
    const GrassMaterials& m = c.materials;
    // Every instance of a prop shows the same meshes: they are made once, with the template.
    const MeshPtr leaves = Primitives::Sphere(0.9f, 16, 10), leaves2 = Primitives::Sphere(0.6f, 14, 8);
    // The build functions in here capture the materials and meshes by value, so they do not depend
    // on the references passed to BuildProps, which are gone by the time a prop is built.
    auto bush = MakeTemplate(world, "Bush", [m, leaves, leaves2](Node& root) {
        World& w = root.GetWorld();
        Visual(w, &root, "Leaves", leaves, m.leaf, Vector3(0, 0.7f, 0));
        Visual(w, &root, "Leaves2", leaves2, m.leaf, Vector3(0.7f, 0.5f, 0.3f));
    });
    const MeshPtr trunk = Primitives::Cylinder(0.22f, 2.0f, 10), crown = Primitives::Sphere(1.5f, 16, 12);
    auto tree = MakeTemplate(world, "Tree", [m, trunk, crown](Node& root) {
        World& w = root.GetWorld();
        Visual(w, &root, "Trunk", trunk, m.bark, Vector3(0, 1.0f, 0));
        Visual(w, &root, "Crown", crown, m.leaf, Vector3(0, 2.8f, 0));
    });
    const MeshPtr stone = Primitives::Sphere(0.6f, 10, 6);
    auto rock = MakeTemplate(world, "Rock", [m, stone](Node& root) {
        Visual(root.GetWorld(), &root, "Stone", stone, m.stone, Vector3(0, 0.2f, 0), Vector3(0, 0, 12));
    });
    const MeshPtr bloom = Primitives::Sphere(0.18f, 8, 6);
    auto flowers = MakeTemplate(world, "Flowers", [m, bloom](Node& root) {
        World& w = root.GetWorld();
        for (int i = 0; i < 5; ++i) {
            // 1.256 radians is about 72 degrees, a fifth of a turn, so the five blooms stand
            // evenly on a circle of radius 0.5.
            const float a = i * 1.256f;
            Visual(w, &root, "Bloom", bloom, m.flower, Vector3(std::cos(a) * 0.5f, 0.25f, std::sin(a) * 0.5f));
        }
    });
    // BuildPlacer copies this list into the sectors, so it has to be filled before a sector is
    // built.
    c.props = {Ref<Template>(bush), Ref<Template>(tree), Ref<Template>(rock), Ref<Template>(flowers)};
}

// Placeholder groups beside the field, on both sides of the road.
void BuildPlacer(World& world, Node* sector, const WorldContent& c, int variant) {
    Node* placerNode = world.CreateNode("Props", sector);
    auto* placer = placerNode->AddComponent<EntitiesPlacer>();
    placer->_spawnRate = 0.7f;
    placer->_prefabs = c.props;
    for (int g = 0; g < 6; ++g) {
        Node* group = world.CreateNode("Group" + std::to_string(g), placerNode);
        const float side = (g % 2 == 0) ? -1.0f : 1.0f;
        // The integer division gives both groups of a pair the same x, one on either side of the
        // road. The variant shifts them so that sectors differ: group 3 of variant 1 starts at 4 +
        // 14 + 2 = 20, with places at x 20, 23, 26 and z 24, 25.5, 27.
        const float x = 4.0f + (g / 2) * 14.0f + variant * 2.0f;
        for (int h = 0; h < 3; ++h)
            world.CreateNode("Place" + std::to_string(h), group)->SetLocalPosition(Vector3(x + h * 3.0f, 0, side * (24.0f + h * 1.5f)));
    }
    Node* loot = world.CreateNode("LootBoxes", sector);
    loot->AddComponent<LootBoxPlacer>()->_spawnRate = 0.5f;
    // One place per group, on a diagonal across the field: (12, -6), (20, 0) and (28, 6) in x and
    // z.
    for (int g = 0; g < 3; ++g) {
        Node* group = world.CreateNode("Group" + std::to_string(g), loot);
        world.CreateNode("Place", group)->SetLocalPosition(Vector3(12.0f + g * 8.0f, 0, -6.0f + g * 6.0f));
    }
}

// Lays out one sector in its own space: x runs along the road from 0 to kSectorLength, the field
// takes the first 40 units, and z = 0 is the middle of the field.
void BuildSector(Node& root, WorldContent& c, FieldShape shape, int variant) {
    World& world = root.GetWorld();
    const GrassMaterials& m = c.materials;
    // The end of the sector comes first: the next piece of road attaches there.
    world.CreateNode("End", &root)->SetLocalPosition(Vector3(kSectorLength, 0, 0));

    // The flat layers lie at slightly different heights, meadow at -0.03, ground at 0 and shadow
    // at 0.02, because surfaces at the same height would flicker through each other.
    Visual(world, &root, "Ground", Primitives::Plane(Vector2(kField, kField)), m.ground, Vector3(kField / 2, 0, 0));
    // 40 / 0.8 makes the plane 50 units wide, 5 more than the field on each side, which leaves
    // room for shadows that fall past its edge.
    Node* shadow = Visual(world, &root, "Shadow", Primitives::Plane(Vector2(kField / 0.8f, kField / 0.8f)), m.shadow,
                          Vector3(kField / 2, 0.02f, 0));
    // Meadow around the field and the path along it.
    // It reaches back over the road behind, so that the first sector does not end in the void.
    Visual(world, &root, "Meadow", Primitives::Plane(Vector2(kSectorLength + 40.0f, 2 * kGroundHalfWidth)), m.meadow,
           Vector3(kSectorLength / 2 - 20.0f, -0.03f, 0));
    // Runs from the field's end to the sector's end. The extra 0.2 in length overlaps by 0.1 at
    // both ends and hides the seams.
    Visual(world, &root, "Path", Primitives::Box(Vector3(kSectorLength - kField + 0.2f, 0.04f, 10.0f)), m.road,
           Vector3(kField + (kSectorLength - kField) / 2, -0.01f, 0));
    Visual(world, &root, "RoadEdge", Primitives::Box(Vector3(kSectorLength, 0.06f, 3.0f)), m.road, Vector3(kSectorLength / 2, 0, -22.5f));

    // The node sits at the field's corner rather than its centre, so in its space the field spans
    // 0 to 40 on both axes. The camera below relies on this.
    Node* grass = world.CreateNode("Grass", &root);
    grass->SetLocalPosition(Vector3(0, 0, -kField / 2));
    grass->AddComponent<MeshFilter>();
    grass->AddComponent<MeshRenderer>();
    grass->AddComponent<GrassGround>();
    auto* blit = grass->AddComponent<ShadowBlit>();
    blit->_blur = m.blur;
    blit->_colorBlur = m.colorBlur;
    blit->_shadow = shadow->GetComponent<MeshRenderer>();
    // The shadow plane is a fifth larger than the field: the field's cells fill 0.1..0.9 of it.
    blit->scale = 1.25f;
    // Checks against the 50-unit plane: 0.1 * 1.25 - 0.125 = 0 and 0.9 * 1.25 - 0.125 = 1. Scale,
    // offset and the plane's size have to change together.
    blit->offset = -0.125f;
    // The grass mesh is the field's grass and no more: the whole of it is grass underfoot.
    grass->AddComponent<FrustumCulling>()->_trimX = 0;
    auto* gen = grass->AddComponent<GrassGenerator>();
    auto& textures = c.fieldTextures[static_cast<int>(shape)];
    // The first sector of a shape draws its textures, which is slow; later ones in this world
    // reuse them.
    if (textures.empty()) textures = MakeFieldTextures(shape);
    gen->_grassTextures = textures;
    gen->_grassMaterial = m.grass;
    gen->_shadowMaterial = m.shadow;
    // The same height is set on the grass material in Materials, and the two have to agree.
    gen->_grassHeight = kBladeHeight;
    gen->_heightRandom = 0.12f;
    gen->_tiltRandom = 0.06f;
    gen->_positionRandom = 0.08f;
    gen->_thicknessRandom = 0.02f;
    gen->_grassSize = 0.09f;

    Node* camNode = world.CreateNode("FieldCamera", grass);
    // Above the middle of the field, 20 units up. With the far plane at 40 the ground lies well
    // within its range.
    camNode->SetLocalPosition(Vector3(kField / 2, 20.0f, kField / 2));
    // Looking straight down, the usual up vector would be parallel to the view and leave the turn
    // undefined, so z serves as up.
    camNode->SetRotation(Math::LookRotation(Vector3(0, -1, 0), Vector3(0, 0, 1)));
    auto* cam = camNode->AddComponent<Camera>();
    cam->orthographic = true;
    // Half the height of the view, so a height of 40 units covers the field exactly.
    cam->orthographicSize = kField / 2;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 40.0f;
    cam->depth = -10;
    camNode->AddComponent<PushBlit>()->_fadingMaterial = m.fading;
    camNode->SetActive(false);

    Node* borders = world.CreateNode("Borders", &root);
    for (int i = 0; i < 2; ++i) {
        Node* b = world.CreateNode(i == 0 ? "Entry" : "Exit", borders);
        // The box is 2 units high around y = 1, so it stands on the ground. The walls are solid,
        // unlike the fences' trigger volumes.
        b->SetLocalPosition(Vector3(i == 0 ? GrassGenerator::kEntryShift : kField + 0.6f, 1.0f, 0));
        // Across the whole road, into the hedges on both sides.
        AddBox(*b, Vector3(0.4f, 2.0f, kRoadFarSideZ - kRoadNearSideZ + kHedgeDepth), Vector3(0, 0, (kRoadFarSideZ + kRoadNearSideZ) / 2), false);
        // The entry border goes in first and the exit second; keep that order for code that picks
        // them by index.
        gen->Borders.push_back(Ref<Node>(b));
    }
    BuildFence(world, &root, "FenceLeft", -kField / 2 - 0.5f, m);
    BuildFence(world, &root, "FenceRight", kField / 2 + 0.5f, m);
    BuildPlacer(world, &root, c, variant);
    AddRoadSides(root, kSectorLength);
}

// Builds a piece where a side road crosses the main one: the main road runs along x, the side road
// along z between kSideRoadStart and kSideRoadEnd. Both the crossroad and the salesman sector use
// it.
void BuildCrossroad(Node& root, const GrassMaterials& m) {
    World& world = root.GetWorld();
    world.CreateNode("End", &root)->SetLocalPosition(Vector3(kCrossroadLength, 0, 0));
    Visual(world, &root, "Meadow", Primitives::Plane(Vector2(kCrossroadLength, 2 * kGroundHalfWidth)), m.meadow,
           Vector3(kCrossroadLength / 2, -0.03f, 0));
    // The side road runs on into the distance beyond its closures.
    const float sideRoad = kSideRoadEnd - kSideRoadStart;
    Visual(world, &root, "Road", Primitives::Box(Vector3(sideRoad, 0.05f, 2 * kGroundHalfWidth)), m.road,
           Vector3((kSideRoadStart + kSideRoadEnd) / 2, 0, 0));
    const MeshPtr stripe = Primitives::Box(Vector3(0.35f, 0.06f, 2.2f));
    // Stripes from z = -80 to 80, one every 4 units. The test below leaves out 24, 28, 32 and 36,
    // while the one at exactly 20 stays.
    for (int i = -20; i <= 20; ++i) {
        // None where the side road meets the pavement and the main road beyond the fields.
        if (i * 4.0f > 20.0f && i * 4.0f < 37.0f) continue;
        Visual(world, &root, "Stripe", stripe, m.stone, Vector3((kSideRoadStart + kSideRoadEnd) / 2, 0.01f, i * 4.0f));
    }
    // Its top is at 0.01, under the side road's top at 0.025, so the side road shows where they
    // cross; the stripes reach 0.04 and lie above both.
    Visual(world, &root, "Path", Primitives::Box(Vector3(kCrossroadLength, 0.04f, 10.0f)), m.road, Vector3(kCrossroadLength / 2, -0.01f, 0));
    AddCrossroadSides(root, kSideRoadStart, kSideRoadEnd, m);
}

}  // namespace

GrassMaterials& Materials(World& world) {
    WorldContent& c = ContentOf(world);
    GrassMaterials& m = c.materials;
    // The grass material doubles as the sign that the set is complete. If creating it failed, the
    // next call tries the whole set again.
    if (m.grass) return m;
    m.grass = Material::Create("grass");
    if (m.grass) {
        // Blades are thin and get seen from both sides, so back faces must be drawn too.
        m.grass->SetCull(CullMode::Off);
        m.grass->SetFloat("_GrassHeight", kBladeHeight);
    }
    m.shadow = Material::Create("grass_shadow");
    m.ground = Material::Create("grass_ground");
    m.blur = Material::Create("grass_blur");
    // The same shader as the shadow's blur but a material of its own, because the texel size
    // differs: 1/32 here, 1/256 there.
    m.colorBlur = Material::Create("grass_blur");
    if (m.colorBlur) m.colorBlur->SetFloat("_TexelSize", 1.0f / 32.0f);
    if (m.blur) {
        m.blur->SetFloat("_TexelSize", 1.0f / 256.0f);
        // The kernels belong to the shader, not to the material, so they are left alone if it
        // already has them. Pass 0 must blur along x and pass 1 along y, which is why two passes
        // are required.
        if (auto& s = m.blur->GetShader(); s && s->PassCount() >= 2 && !s->passes[0].cpuImageKernel) {
            s->SetCpuKernel(0, BlurKernel(0));
            s->SetCpuKernel(1, BlurKernel(1));
        }
    }
    m.fading = Material::Create("grass_fading");
    if (m.fading) {
        if (auto& s = m.fading->GetShader(); s && !s->passes.empty() && !s->passes[0].cpuImageKernel)
            s->SetCpuKernel(0, FadeKernel());
        // On the CPU path, FadeKernel reads this value through its bind function.
        m.fading->SetFloat("_FadeSpeed", 0.04f);
    }
    c.pushNormals = TMP::Build();
    m.push = Material::Create("grass_push");
    // The texture is also kept in the world's content, next to the materials.
    if (m.push) m.push->SetMainTexture(c.pushNormals);
    m.meadow = Lit(Colors::FromHex(0x7cc45a));
    m.road = Lit(Colors::FromHex(0xd9c08c));
    m.wood = Lit(Colors::FromHex(0xb07a48));
    m.leaf = Lit(Colors::FromHex(0x3f9e4d));
    m.stone = Lit(Colors::FromHex(0xf2f2ea));
    m.bark = Lit(Colors::FromHex(0x7a5234));
    m.flower = Lit(Colors::FromHex(0xf7d046));
    // Hedges carry their shades as vertex colours.
    m.hedge = Lit(Colors::kWhite);
    m.warning = Lit(Colors::FromHex(0xd8343a));
    return m;
}

std::vector<Ref<Template>> SectorTemplates(World& world) {
    // Must come before BuildProps, which copies the materials into the props' build functions;
    // copied earlier, they would be empty.
    Materials(world);
    WorldContent& c = ContentOf(world);
    if (!c.sectors.empty()) return c.sectors;
    BuildProps(world, c);
    // The position in this list is both the sector's index in the result and its variant number,
    // so reordering it also moves the props beside the fields.
    const FieldShape shapes[] = {FieldShape::RoundedSquare, FieldShape::Circle, FieldShape::Heart, FieldShape::Star,
                                 FieldShape::Hexagon, FieldShape::Flower, FieldShape::Diamond};
    int variant = 0;
    for (FieldShape s : shapes) {
        const int v = variant++;
        // A pointer to the cached entry instead of a copy, so that the sectors built later share
        // the field textures they add to it.
        WorldContent* cc = &c;
        auto* t = MakeTemplate(world, std::string("Sector") + ShapeName(s),
                                                  [cc, s, v](Node& root) { BuildSector(root, *cc, s, v); });
        c.sectors.push_back(Ref<Template>(t));
    }
    return c.sectors;
}

Ref<Template> CrossroadTemplate(World& world) {
    WorldContent& c = ContentOf(world);
    if (!c.crossroad) {
        // A copy, so unlike a sector this template does not need the cached entry when it is
        // built.
        const GrassMaterials m = Materials(world);
        auto* t = MakeTemplate(world, "Crossroad", [m](Node& root) { BuildCrossroad(root, m); });
        t->position = Vector3(0);
        c.crossroad = Ref<Template>(t);
    }
    return c.crossroad;
}

Ref<Template> SalesmanSectorTemplate(World& world) {
    WorldContent& c = ContentOf(world);
    // Looks like the crossroad but is a template of its own, so that replacing the build function
    // of one leaves the other as it is.
    if (!c.salesman) {
        const GrassMaterials m = Materials(world);
        c.salesman = Ref<Template>(MakeTemplate(world, "SalesmanSector", [m](Node& root) { BuildCrossroad(root, m); }));
    }
    return c.salesman;
}

// The position is the ground under the feet: the body's centre sits at 0.9, half of the 1.8 height
// it is given.
Node* AddStandInCharacter(World& world, const Vector3& position) {
    GrassMaterials& m = Materials(world);
    Node* character = world.CreateNode("Character");
    character->SetPosition(position);
    character->AddComponent<CharacterControll>();
    Visual(world, character, "Body", Primitives::Capsule(0.45f, 1.8f), Lit(Colors::FromHex(0xf08a3c)), Vector3(0, 0.9f, 0));
    Visual(world, character, "Cap", Primitives::Sphere(0.3f), Lit(Colors::FromHex(0x3b6fd8)), Vector3(0, 1.85f, 0));
    Visual(world, character, "Saw", Primitives::Cylinder(0.7f, 0.08f, 20), Lit(Colors::FromHex(0x8a9099)), Vector3(0, 0.3f, 1.0f));
    // What the fields' push cameras see of the character: a flat disc of push normals.
    Node* push = Visual(world, character, "Push", Primitives::Plane(Vector2(2.4f, 2.4f)), m.push, Vector3(0, 0.5f, 0));
    // The layer that AddStandInCamera leaves out of its mask, so the disc does not show up in the
    // player's view.
    push->SetLayer(Layers::kRenderOnly);
    push->AddComponent<GrassPusher>();
    character->AddComponent<GrassPush>()->_radiusThreshold = 0.2f;
    return character;
}

// Without a character the camera is placed around the world's origin. It is positioned once here
// and gets no component that follows the character.
Node* AddStandInCamera(World& world, Node* character) {
    Node* cam = world.CreateNode("Main Camera");
    cam->tag = "MainCamera";
    const Vector3 target = character ? character->Position() : Vector3(0);
    // Over the shoulder, the road running away diagonally: the joystick's up is 45 degrees turned.
    const Vector3 offset(-15.0f, 24.0f, -15.0f);
    // The extra 6 units in x and z move the camera but not its direction, so it aims at a point
    // about 8.5 units beyond the character and shows more of the road ahead.
    cam->SetPosition(target + offset + Vector3(6.0f, 0, 6.0f));
    cam->SetRotation(Math::LookRotation(-offset, Math::kUp));
    auto* c = cam->AddComponent<Camera>();
    c->fieldOfView = 65.0f;
    c->nearClipPlane = 0.5f;
    c->farClipPlane = 400.0f;
    c->backgroundColor = Colors::FromHex(0xbfe3f5);
    // Push shapes and flying pickups have their own cameras.
    c->cullingMask = ~(static_cast<std::uint32_t>(Layers::Mask(Layers::kRenderOnly)) |
                       static_cast<std::uint32_t>(Layers::Mask(Layers::kOverlay)));
    cam->AddComponent<FrustumPlanes>();
    return cam;
}

}  // namespace gr::content::grass

namespace gr::content::grass {

// Replaces the sector list instead of adding to it, so changes to the list or its templates have
// to come afterwards.
void AddRoadTemplates(World& world, LevelManager::Settings& settings) {
    settings.sectorPrefabsList = SectorTemplates(world);
    settings.crossroadPrefab = CrossroadTemplate(world);
    settings.salesmanSectorPrefab = SalesmanSectorTemplate(world);
}

void AddStandIns(World& world) {
    // The character comes first because the camera is placed from its position.
    Node* character = AddStandInCharacter(world, Vector3(5.0f, 0, -3.0f));
    AddStandInCamera(world, character);
    AddSunAndFog(world);
}

void AddSunAndFog(World& world) {
    Node* sun = world.CreateNode("Sun");
    sun->SetRotation(Math::Euler(50, 30, 0));
    sun->AddComponent<Light>();
    RenderSettings& r = world.System<RenderSystem>().settings;
    r.fog = true;
    r.fogStartDistance = 45.0f;
    r.fogEndDistance = 140.0f;
}

}  // namespace gr::content::grass
