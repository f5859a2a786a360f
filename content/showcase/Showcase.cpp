/*
 * Builds a farm scene from generated meshes, textures and materials, with no asset files. A 128 by
 * 128 cell texture drives the grass: its alpha says where grass stands, its colour tints the
 * blades, and a blurred copy becomes the cover map shared by ground and blades. The blade mesh
 * itself is built once, in two levels of detail, and reused by all the fields. The scene builder
 * then sets lighting and camera, lays out road and fields, and places props at positions matched
 * to the mown areas of the cell texture. Random values come from fixed seeds, so those generated
 * parts are repeatable.
 */
#include "content/showcase/Showcase.h"

#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

#include <cmath>

namespace gr::content {
namespace {

constexpr int kCells = 128;
// kCells * kCell must equal kSide: 128 * 0.3125 = 40. Blade positions use the first two, texture
// coordinates the last.
constexpr float kCell = 0.3125f;
constexpr float kSide = 40.0f;

// --- palette --------------------------------------------------------------------------------
const Color kSky = Colors::FromHex(0x9fd4f2);
const Color kGrass = Colors::FromHex(0x5fb83a);
const Color kGrassDeep = Colors::FromHex(0x3f9a2c);
const Color kMown = Colors::FromHex(0xa6d45c);
const Color kMeadow = Colors::FromHex(0x5da03c);
const Color kRoad = Colors::FromHex(0x6b7078);
const Color kWood = Colors::FromHex(0xb07a4a);
const Color kBarn = Colors::FromHex(0xd9453b);
const Color kRoof = Colors::FromHex(0x4b5563);
const Color kCream = Colors::FromHex(0xf6ecd2);
const Color kStone = Colors::FromHex(0xc9c4bb);
const Color kLeaf = Colors::FromHex(0x3d9b3f);
const Color kLeafLight = Colors::FromHex(0x6cc24a);

// Maps a lattice point and seed to a repeatable value from 0 to 1, both ends included. The
// arithmetic is unsigned because it relies on wrapping, and negative coordinates convert cleanly
// too. The low 16 bits give 65536 distinct levels.
float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Smooth value noise in 0..1 with wavelength `scale` pixels.
float Noise(float x, float y, float scale, int seed) {
    x /= scale;
    y /= scale;
    // Floor, not truncation, keeps the fraction in 0..1 for negative coordinates as well. For x =
    // 21 and scale 14 the position is 1.5, so the columns are 1 and 2 with a fraction of 0.5.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    // Smoothing the fractions flattens the slope at lattice points, which hides the grid creases
    // plain linear blending would show.
    const float tx = Math::SmoothStep01(x - xi), ty = Math::SmoothStep01(y - yi);
    const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return Math::LerpUnclamped(Math::LerpUnclamped(a, b, tx), Math::LerpUnclamped(c, d, tx), ty);
}

// Scales brightness and leaves alpha alone. Factors above 1 brighten, and nothing is clamped here.
Color Shade(const Color& c, float f) { return Color(c.r * f, c.g * f, c.b * f, c.a); }

Texture2DPtr NoiseTexture(int size, const Color& a, const Color& b, float scale, int seed, float grain) {
    auto t = Texture2D::Create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Broad noise plus finer detail at 0.3 of the wavelength. The weights add up to 1, so
            // n stays in 0..1 as a blend factor. The different seed keeps the two layers from
            // lining up.
            const float n = Noise(x, y, scale, seed) * 0.7f + Noise(x, y, scale * 0.3f, seed + 1) * 0.3f;
            // Grain is a per-pixel brightness change centred on 1: a grain of 0.08 gives factors
            // from 0.96 to 1.04.
            const float g = 1.0f + (Hash(x, y, seed + 9) - 0.5f) * grain;
            t->SetPixel(x, y, Shade(Color::Lerp(a, b, n), g));
        }
    t->Apply();
    return t;
}

// Creates a new material per call; callers that want to share one keep the result, as the fence
// does.
MaterialPtr Lit(const Color& c) {
    auto m = Material::Create("lit");
    m->SetMainColor(c);
    return m;
}

// Position, rotation and scale are local to the parent, or to the world without one. The mesh is a
// shared handle, so one primitive can serve many nodes, each with its own size through scale.
Node* AddMesh(World& w, const char* name, MeshPtr mesh, MaterialPtr material, const Vector3& pos, Node* parent = nullptr,
              const Vector3& euler = Vector3(0), const Vector3& scale = Vector3(1)) {
    Node* n = w.CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalEulerAngles(euler);
    n->SetLocalScale(scale);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return n;
}

// Keeps spinning its node about its local y axis.
class Spinner final : public Component {
public:
    // Two full turns a second.
    float degreesPerSecond = 720;
    void Update() override { GetNode()->Rotate(Vector3(0, degreesPerSecond * Time::DeltaTime(), 0)); }
};

// Bobs its node up and down (a sign swinging on its post, a hovering pickup).
class Bobber final : public Component {
public:
    float amplitude = 0.08f, speed = 2.0f;
    // Takes the placed position as the centre of the motion, so the node must be positioned before
    // Start runs.
    void Start() override { _base = GetNode()->LocalPosition(); }
    void Update() override {
        // Sums frame times, so the motion follows the game's time scale. A speed of 2 radians per
        // second gives a cycle of about 3.1 s.
        _t += Time::DeltaTime();
        GetNode()->SetLocalPosition(_base + Vector3(0, std::sin(_t * speed) * amplitude, 0));
    }

private:
    Vector3 _base{0};
    float _t = 0;
};

// The blurred cover of standing grass: cells copied into a larger target, then blurred across
// and up. On the null backend the blur passes run as CPU kernels.
ShaderPtr BlurShader() {
    auto s = Shader::Find("showcase_blur");
    // Without the shader the caller gets a null handle and no kernels are installed.
    if (!s) return s;
    for (int pass = 0; pass < 2; ++pass) {
        // This runs again for each field built; a kernel already in place is kept.
        if (s->passes[pass].cpuImageKernel) continue;
        CpuImageKernel k;
        // Reads the spread from the material once for the pass, with negative values raised to 0.
        // The kernel receives it as params.x.
        k.bind = [](const Material& m) { return Vector4(std::max(0.0f, m.GetFloat("_Spread")), 0, 0, 0); };
        k.run = [pass](const CpuImage& c, const Vector4& params, const CpuBlitMapping& map, Color* out) {
            const Vector2 texel(1.0f / c.width, 1.0f / c.height);
            const float spread = params.x;
            // Pass 0 blurs across and pass 1 up. Splitting the directions takes 5 + 5 samples per
            // pixel instead of 25.
            const Vector2 step = pass == 0 ? Vector2(texel.x * spread, 0) : Vector2(0, texel.y * spread);
            for (int y = 0; y < map.height; ++y)
                for (int x = 0; x < map.width; ++x) {
                    const Vector2 uv(map.U(x), map.V(y));
                    // The weights 1, 4, 6, 4, 1 add up to 16, so dividing by 16 leaves an even
                    // area unchanged. With a spread of 1.5 the samples lie 0, 1.5 and 3 texels
                    // from the centre.
                    out[static_cast<std::size_t>(y) * map.width + x] =
                        (c.Sample(uv - 2.0f * step) + 4.0f * c.Sample(uv - step) + 6.0f * c.Sample(uv) + 4.0f * c.Sample(uv + step) +
                         c.Sample(uv + 2.0f * step)) *
                        (1.0f / 16.0f);
                }
        };
        s->SetCpuKernel(pass, std::move(k));
    }
    return s;
}

// Turns the hard-edged cell mask into a soft map at twice its resolution. The caller owns the
// returned texture; the scratch target is handed back before returning.
RenderTexturePtr CoverTexture(const Texture2DPtr& cells) {
    auto cover = RenderTexture::Create(256, 256, false);
    cover->name = "GrassCover";
    // Clamping stops the blur at one edge of the field from picking up colour from the opposite
    // edge.
    cover->SetWrap(WrapMode::Clamp);
    Graphics::Blit(cells.get(), cover.get());
    Material blur(BlurShader());
    blur.SetFloat("_Spread", 1.5f);
    auto tmp = RenderTexture::GetTemporary(256, 256);
    tmp->SetWrap(WrapMode::Clamp);
    // The passes alternate between two targets, since a pass can't read the texture it is writing.
    // Each round ends with the vertical pass into cover, so the result is there however many
    // rounds run.
    for (int i = 0; i < 2; ++i) {
        Graphics::Blit(cover.get(), tmp.get(), &blur, 0);
        Graphics::Blit(tmp.get(), cover.get(), &blur, 1);
    }
    RenderTexture::ReleaseTemporary(tmp);
    return cover;
}

}  // namespace

// --- grass blades ---------------------------------------------------------------------------

std::array<MeshPtr, 2> BuildGrassField(const GrassBladeParams& gp, const Texture2D* shape, std::uint64_t seed) {
    // Each blade draws its random values from this one generator in turn. Adding, removing or
    // reordering a draw changes the blades that follow, even with the same seed.
    Random r(seed);
    struct Set {
        std::vector<Vector3> v, n;
        std::vector<Vector2> uv;
        std::vector<Color> c;
        std::vector<std::uint32_t> t;
    } full, reduced;
    // One blade per cell except the last, 16383 in all. At 4 vertices each the full mesh needs up
    // to 65532, the reduced one at most 3 per blade, so the reserves avoid reallocation.
    const int cap = kCells * kCells - 1;
    full.v.reserve(cap * 4);
    reduced.v.reserve(cap * 3);
    // Cells outside the grid count as bare. A null shape means grass in every cell inside it.
    // Alpha has to reach 1, which fits a mask holding just 0 and 1.
    auto cellHasGrass = [&](int col, int row) {
        if (col < 0 || row < 0 || col >= kCells || row >= kCells) return false;
        return !shape || shape->GetPixel(col, row).a >= 1.0f;
    };
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < kCells; ++col) {
            // Leaves the inner loop only, but this is the last row, so the outer loop ends too.
            if (row == kCells - 1 && col == kCells - 1) break;
            const Vector3 base(col * kCell + r.Range(-gp.positionRandom, gp.positionRandom), 0,
                               row * kCell + r.Range(-gp.positionRandom, gp.positionRandom));
            // The four cells around the base.
            const int c0 = Math::FloorToInt(base.x / kCell - 0.5f), r0 = Math::FloorToInt(base.z / kCell - 0.5f);
            // The half-cell shift finds the four cells whose centres surround the base. At x =
            // 3.125 the position is 10 cells, less 0.5 is 9.5, so the columns are 9 and 10. In the
            // loop, bit 0 of k picks the column and bit 1 the row.
            int missing = 0;
            for (int k = 0; k < 4; ++k) missing += cellHasGrass(c0 + (k & 1), r0 + (k >> 1)) ? 0 : 1;
            // A blade with no grass around it is dropped, after its two position draws have been
            // made.
            if (missing == 4) continue;
            // Vertex alpha marks blades at the edge of the grass with 0 and those inside with 1.
            // The border counts as an edge even without a shape: a base at x = 0 looks up column
            // -1, which is bare.
            const float a = missing > 0 ? 0.0f : 1.0f;
            const float s = gp.size + r.Range(-gp.thicknessRandom, gp.thicknessRandom);
            const Vector3 tilt(r.Range(-gp.tiltRandom, gp.tiltRandom), r.Range(-gp.tiltRandom, gp.tiltRandom),
                               r.Range(-gp.tiltRandom, gp.tiltRandom));
            // On top of its random tilt, a blade leans by 0.25 along both x and z, which gives the
            // field a common direction.
            const Vector3 tip = base + tilt + Vector3(0.25f, 0, 0.25f) + Vector3(0, gp.height + r.Range(-gp.heightRandom, gp.heightRandom), 0);
            // Taken from the base and given to all the blade's vertices, so a texture lookup by uv
            // yields one value for the whole blade instead of a gradient along it.
            const Vector2 uv(base.x / kSide, base.z / kSide);
            const Color colour(1, 1, 1, a);
            // The index of this blade's first vertex, read before the four are added.
            auto k = static_cast<std::uint32_t>(full.v.size());
            for (const Vector3& p : {base - Vector3(s, 0, 0), tip, base + Vector3(s, 0, 0), base - Vector3(s, 0, 0) + Vector3(0, 0, 2 * s)}) {
                full.v.push_back(p);
                // Upward normals light the blades like the flat ground below them, not by the
                // direction each one faces.
                full.n.push_back(Math::kUp);
                full.uv.push_back(uv);
                full.c.push_back(colour);
            }
            // Two triangles share the edge from the left corner to the tip; the second reaches
            // back to the fourth vertex and gives the blade some depth.
            full.t.insert(full.t.end(), {k, k + 1, k + 2, k, k + 3, k + 1});
            // Thins the reduced mesh by distance from the far corner (40, 40). Within 18 units
            // every blade stays; beyond that, rings survive where the wave is near a peak. At d =
            // 22.2 the sine's argument is about 1.5 pi, so w is near -1 and the blade stays; at d
            // = 20 it is about 1.22 pi, w is about -0.65 and the blade goes.
            const float d = Math::Distance(Vector3(kSide, 0, kSide), base);
            const float w = std::sin(std::pow(6.0f, d / kSide) * (d / kSide) * Math::kPi);
            if (d <= 18.0f || std::abs(w) >= 0.9f) {
                k = static_cast<std::uint32_t>(reduced.v.size());
                // Leaves out the left corner, so a blade costs one triangle here instead of two.
                for (const Vector3& p : {tip, base + Vector3(s, 0, 0), base - Vector3(s, 0, 0) + Vector3(0, 0, 2 * s)}) {
                    reduced.v.push_back(p);
                    reduced.n.push_back(Math::kUp);
                    reduced.uv.push_back(uv);
                    reduced.c.push_back(colour);
                }
                reduced.t.insert(reduced.t.end(), {k, k + 1, k + 2});
            }
        }
    std::array<MeshPtr, 2> out;
    // The order is part of the result: index 0 is the full mesh, 1 the reduced one, and
    // AddShowcaseField picks by that index. The vectors are moved into the meshes and can't be
    // used afterwards.
    Set* sets[2] = {&full, &reduced};
    for (int level = 0; level < 2; ++level) {
        auto m = Mesh::Create("LOD" + std::to_string(level));
        m->SetVertices(std::move(sets[level]->v));
        m->SetTriangles(std::move(sets[level]->t));
        m->SetUV(std::move(sets[level]->uv));
        m->SetColors(std::move(sets[level]->c));
        m->SetNormals(std::move(sets[level]->n));
        out[level] = m;
    }
    return out;
}

// One texel per grass cell: colour is the blade tint, alpha the mask, 1 for standing grass and 0
// for mown. Mown cells keep a grass colour, so blurring across an edge doesn't mix in black.
Texture2DPtr ShowcaseCells() {
    auto t = Texture2D::Create(kCells, kCells);
    t->name = "ShowcaseCells";
    // Point filtering keeps the mask at 0 or 1; blending between neighbours would create half-mown
    // cells.
    t->SetFilter(FilterMode::Point);
    t->SetWrap(WrapMode::Clamp);
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < kCells; ++col) {
            const float n = Noise(col, row, 14, 3);
            // Lighter patches fade in as the noise rises from 0.45 to 0.7, where (0.7 - 0.45) * 4
            // reaches 1.
            const float patch = Math::SmoothStep01((Noise(col, row, 30, 4) - 0.45f) * 4);
            Color c = Color::Lerp(Color::Lerp(kGrass, kGrassDeep, n * 0.8f), Colors::FromHex(0x8cc63f), patch * 0.55f);
            // Varies the brightness of single cells between 0.94 and 1.06.
            c = Shade(c, 0.94f + Hash(col, row, 5) * 0.12f);
            bool cut = false;
            // The mown path: up from the road in a gentle curve, then a turn to the right.
            const float centre = 58.0f + 5.0f * std::sin(row / 9.0f);
            // The path is 7 cells wide. In row 0 it covers columns 55 to 61, about x 17.2 to 19.4,
            // which falls inside the fence opening from 16 to 24.
            if (row <= 40 && std::abs(col - centre) <= 3.5f) cut = true;
            // The mower at (22.6, 10.8) stands near the end of this strip: 22.6 / 0.3125 is column
            // 72 and 10.8 / 0.3125 is row 34. Move the two together.
            if (row >= 31 && row <= 38 && col >= 56 && col <= 73) cut = true;
            // A round lawn around the fountain.
            const float fx = col - 40.0f, fy = row - 58.0f;
            // Cell (40, 58) is at about (12.5, 18.1) in the field, where the fountain is placed.
            // The radius of 7.5 cells is about 2.3 units.
            if (fx * fx + fy * fy <= 7.5f * 7.5f) cut = true;
            // Soft rounded corners of the field.
            const float rad = 10.0f;
            // Measures how far a cell lies outside an inner square that is 10 cells smaller on
            // each side. Corner cell (0, 0) gets 9.5 on both axes, and 180.5 exceeds 100, so it is
            // cut. Edge cell (0, 64) gets 9.5 and 0, and 90.25 keeps it.
            const float qx = std::max(0.0f, std::abs(col + 0.5f - 64.0f) - (64.0f - rad));
            const float qy = std::max(0.0f, std::abs(row + 0.5f - 64.0f) - (64.0f - rad));
            if (qx * qx + qy * qy > rad * rad) cut = true;
            t->SetPixel(col, row, cut ? c.WithAlpha(0.0f) : c.WithAlpha(1.0f));
        }
    t->Apply();
    return t;
}

// Places one 40 by 40 field with its corner at origin. fullDetail chooses the blade mesh; cells
// supplies tint and mask.
Node* AddShowcaseField(Scene& scene, const Vector3& origin, bool fullDetail, const Texture2DPtr& cells) {
    World& w = scene.GetWorld();
    // Built on the first call and shared by later fields. No shape is passed, so the mesh has
    // blades for the whole square and doesn't depend on the cells of whichever field came first.
    static std::array<MeshPtr, 2> meshes = BuildGrassField(GrassBladeParams{}, nullptr, 2024);
    auto cover = CoverTexture(cells);

    Node* field = w.CreateNode("Field");
    field->SetPosition(origin);
    // The ground under the grass: mown lawn, darker where grass stands.
    auto groundMat = Material::Create("showcase_ground");
    // Painted once and reused, as it is the same for all fields. The stripes are 16 texels wide,
    // alternating between full and 0.93 brightness.
    static Texture2DPtr lawn = [] {
        auto t = Texture2D::Create(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float stripe = ((x / 16) % 2 == 0) ? 1.0f : 0.93f;  // mower stripes
                const float n = Noise(x, y, 10, 11);
                t->SetPixel(x, y, Shade(Color::Lerp(kMown, Colors::FromHex(0x93c552), n), stripe * (0.95f + Hash(x, y, 12) * 0.1f)));
            }
        t->Apply();
        return t;
    }();
    groundMat->SetMainTexture(lawn);
    groundMat->SetTexture("_ShadowMap", cover);
    // The plane is centred on its node, so it moves half a side to cover 0 to 40, the range in
    // which the blades stand.
    AddMesh(w, "Ground", Primitives::Plane(Vector2(kSide), 4), groundMat, Vector3(kSide / 2, 0, kSide / 2), field);

    // The blades: 0.55 tall (the field node scales the builder's 5-unit blades).
    Node* grass = w.CreateNode("Grass", field);
    grass->SetLocalScale(Vector3(1, 0.11f, 1));
    grass->AddComponent<MeshFilter>()->mesh = meshes[fullDetail ? 0 : 1];
    auto grassMat = Material::Create("showcase_grass");
    grassMat->SetMainTexture(cells);
    // The same cover map goes to blades and ground, so their soft shading lines up.
    grassMat->SetTexture("_ShadowMap", cover);
    // Stated in the mesh's own units, before the node's vertical scale of 0.11.
    grassMat->SetFloat("_BladeHeight", 5.0f);
    grass->AddComponent<MeshRenderer>()->SetSharedMaterial(grassMat);
    return field;
}

namespace {

// Kind 0 has a round crown of two spheres; other values give a pine of two cones. Size scales the
// whole tree through its root. The meshes are shared between trees, the materials aren't.
void AddTree(World& w, const Vector3& at, float size, int kind) {
    Node* tree = w.CreateNode("Tree");
    tree->SetPosition(at);
    tree->SetLocalScale(Vector3(size));
    static auto trunk = Primitives::Cylinder(0.18f, 1.6f, 10);
    static auto crown = Primitives::Sphere(1.0f, 18, 12);
    static auto pine = Primitives::Cone(1.0f, 2.2f, 14);
    // Centred at half its 1.6 height, so it stands on the ground.
    AddMesh(w, "Trunk", trunk, Lit(kWood), {0, 0.8f, 0}, tree);
    if (kind == 0) {
        AddMesh(w, "Crown", crown, Lit(kLeaf), {0, 2.1f, 0}, tree, {}, Vector3(1.1f));
        AddMesh(w, "Crown", crown, Lit(kLeafLight), {0.35f, 2.6f, -0.2f}, tree, {}, Vector3(0.7f));
    } else {
        AddMesh(w, "Pine", pine, Lit(Colors::FromHex(0x2f8a4a)), {0, 2.0f, 0}, tree);
        AddMesh(w, "Pine", pine, Lit(Colors::FromHex(0x3aa35a)), {0, 2.9f, 0}, tree, {}, Vector3(0.7f));
    }
    tree->AddComponent<BlobShadow>()->radius = 1.3f;
}

void AddFence(World& w, float z, float x0, float x1) {
    static auto post = Primitives::Box(Vector3(0.14f, 0.8f, 0.14f));
    static auto rail = Primitives::Box(Vector3(1, 0.09f, 0.06f));
    auto wood = Lit(kCream);
    Node* fence = w.CreateNode("Fence");
    // A post every 2 units. The small tolerance keeps the last post despite rounding: from 0 to 16
    // there are 9. A length that isn't a multiple of 2 leaves the rails running past the last
    // post.
    for (float x = x0; x <= x1 + 1e-3f; x += 2.0f) AddMesh(w, "Post", post, wood, {x, 0.4f, z}, fence);
    // The rail mesh is 1 long, so its x scale is its length: from 0 to 16 it is centred at 8 and
    // stretched 16 times.
    for (float y : {0.35f, 0.62f}) AddMesh(w, "Rail", rail, wood, {(x0 + x1) / 2, y, z}, fence, {}, Vector3(x1 - x0, 1, 1));
}

// A farmer with a spinning saw blade, mowing: the clippings spray from the blade.
void AddMower(World& w, const Vector3& at, float heading) {
    // Body, blade and spray hang from this node, so the heading and the scale of 1.35 apply to the
    // whole figure.
    Node* m = w.CreateNode("Mower");
    m->SetPosition(at);
    m->SetEulerAngles({0, heading, 0});
    m->SetLocalScale(Vector3(1.35f));
    static auto capsule = Primitives::Capsule(0.32f, 1.1f, 16, 5);
    static auto sphere = Primitives::Sphere(0.5f, 18, 12);
    static auto cyl = Primitives::Cylinder(0.5f, 1.0f, 20);
    AddMesh(w, "Body", capsule, Lit(Colors::FromHex(0x3b82f6)), {0, 0.62f, 0}, m);
    AddMesh(w, "Head", sphere, Lit(Colors::FromHex(0xf2c29b)), {0, 1.38f, 0}, m, {}, Vector3(0.52f));
    AddMesh(w, "Cap", cyl, Lit(Colors::FromHex(0xef4444)), {0, 1.6f, 0.02f}, m, {}, Vector3(0.56f, 0.14f, 0.56f));
    AddMesh(w, "Visor", cyl, Lit(Colors::FromHex(0xef4444)), {0, 1.56f, 0.22f}, m, {}, Vector3(0.36f, 0.04f, 0.3f));
    AddMesh(w, "Handle", cyl, Lit(Colors::FromHex(0xfbbf24)), {0.18f, 0.6f, 0.45f}, m, {50, 0, 0}, Vector3(0.06f, 0.9f, 0.06f));
    Node* saw = AddMesh(w, "Saw", cyl, Lit(Colors::FromHex(0xd1d5db)), {0.18f, 0.12f, 0.85f}, m, {}, Vector3(0.8f, 0.05f, 0.8f));
    // Turns the flat disc about its upright axis. The hub is a sibling and stays still.
    saw->AddComponent<Spinner>();
    AddMesh(w, "Hub", cyl, Lit(Colors::FromHex(0xf59e0b)), {0.18f, 0.16f, 0.85f}, m, {}, Vector3(0.25f, 0.08f, 0.25f));
    m->AddComponent<BlobShadow>()->radius = 0.9f;

    Node* spray = w.CreateNode("Clippings", m);
    spray->SetLocalPosition({0.18f, 0.2f, 1.05f});
    // Tilts the cone 55 degrees up from straight ahead, so the clippings fly forwards and upwards.
    spray->SetLocalEulerAngles({-55, 0, 0});
    auto* ps = spray->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax(0.5f, 0.9f);
    ps->main.startSpeed = MinMax(2.5f, 4.5f);
    ps->main.startSize = MinMax(0.12f, 0.22f);
    ps->main.startRotation = MinMax(0, 360);
    ps->main.startColor = MinMaxColor(Colors::FromHex(0xa8e063), Colors::FromHex(0x5fb83a));
    ps->main.gravityModifier = 0.7f;
    // Clippings already in the air stay where they are in the world instead of being dragged along
    // if the mower moves.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    // With lifetimes of 0.5 to 0.9 s this keeps roughly 90 to 162 particles in the air.
    ps->emission.rateOverTime = 180;
    ps->shape.angle = 35;
    ps->shape.radius = 0.25f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::FadeOut(0.7f);
}

void AddFountain(World& w, const Vector3& at) {
    Node* f = w.CreateNode("Fountain");
    f->SetPosition(at);
    // A cylinder of height 1, so a part's y scale is its height. The basin, 0.44 high and centred
    // at 0.22, stands on the ground.
    static auto cyl = Primitives::Cylinder(1.0f, 1.0f, 28);
    AddMesh(w, "Basin", cyl, Lit(kStone), {0, 0.22f, 0}, f, {}, Vector3(2.6f, 0.44f, 2.6f));
    auto water = Material::Create("lit");
    water->SetMainColor(Colors::FromHex(0x4fb3e8));
    water->SetColor("_EmissionColor", Color(0.05f, 0.12f, 0.18f, 1));
    // Spans 0.45 to 0.49, just above the basin's top at 0.44. The basin is a solid cylinder, so
    // lower water would be hidden inside it.
    AddMesh(w, "Water", cyl, water, {0, 0.47f, 0}, f, {}, Vector3(2.25f, 0.04f, 2.25f));
    AddMesh(w, "Pillar", cyl, Lit(kStone), {0, 0.7f, 0}, f, {}, Vector3(0.35f, 1.0f, 0.35f));
    AddMesh(w, "Bowl", cyl, Lit(kStone), {0, 1.2f, 0}, f, {}, Vector3(1.0f, 0.16f, 1.0f));
    f->AddComponent<BlobShadow>()->radius = 1.7f;

    Node* jet = w.CreateNode("Jet", f);
    // Just above the top of the bowl at 1.28.
    jet->SetLocalPosition({0, 1.3f, 0});
    jet->SetLocalEulerAngles({-90, 0, 0});  // the cone points up
    auto* ps = jet->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax(0.9f, 1.2f);
    ps->main.startSpeed = MinMax(4.2f, 5.2f);
    ps->main.startSize = MinMax(0.12f, 0.22f);
    ps->main.startColor = MinMaxColor(Color(0.85f, 0.95f, 1.0f, 0.9f), Color(0.55f, 0.8f, 1.0f, 0.8f));
    ps->main.gravityModifier = 1.0f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    // The rate of 260 with lifetimes up to 1.2 s needs about 312 particles, so this limit doesn't
    // cut the jet short. Check it when raising either.
    ps->main.maxParticles = 600;
    ps->emission.rateOverTime = 260;
    ps->shape.angle = 9;
    ps->shape.radius = 0.08f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::FadeOut(0.75f);
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = Curve::Linear(0, 0.6f, 1, 1.3f);
}

void AddBarn(World& w, const Vector3& at) {
    Node* b = w.CreateNode("Barn");
    b->SetPosition(at);
    static auto box = Primitives::Box();
    // A cone with four sides is a pyramid. Turned 45 degrees below, its edges run along the walls
    // instead of across their corners.
    static auto roof = Primitives::Cone(1.0f, 1.0f, 4);
    AddMesh(w, "Walls", box, Lit(kBarn), {0, 1.3f, 0}, b, {}, Vector3(4.2f, 2.6f, 3.4f));
    // Centred at 3.35 with a height of 1.5, it starts at 2.6, where the walls end.
    AddMesh(w, "Roof", roof, Lit(kRoof), {0, 3.35f, 0}, b, {0, 45, 0}, Vector3(3.4f, 1.5f, 3.0f));
    // The wall's front is at z -1.7. The door reaches -1.75 and its cross -1.78, so each layer
    // stands out from the one behind and they don't flicker.
    AddMesh(w, "Door", box, Lit(kCream), {0, 0.95f, -1.72f}, b, {}, Vector3(1.5f, 1.9f, 0.06f));
    AddMesh(w, "DoorCross", box, Lit(kBarn), {0, 0.95f, -1.76f}, b, {0, 0, 52}, Vector3(2.2f, 0.16f, 0.04f));
    b->AddComponent<BlobShadow>()->radius = 3.2f;
}

void AddLamp(World& w, const Vector3& at) {
    Node* l = w.CreateNode("Lamp");
    l->SetPosition(at);
    static auto cyl = Primitives::Cylinder(0.5f, 1.0f, 12);
    static auto ball = Primitives::Sphere(0.5f, 14, 10);
    AddMesh(w, "Post", cyl, Lit(Colors::FromHex(0x374151)), {0, 1.4f, 0}, l, {}, Vector3(0.14f, 2.8f, 0.14f));
    // An unlit bulb looks bright whatever light falls on it. The glow on the surroundings comes
    // from the separate point light just below it.
    auto glow = Material::Create("unlit");
    glow->SetMainColor(Colors::FromHex(0xffe08a));
    AddMesh(w, "Bulb", ball, glow, {0, 2.95f, 0}, l, {}, Vector3(0.42f));
    Node* light = w.CreateNode("Light", l);
    light->SetLocalPosition({0, 2.6f, 0});
    auto* pl = light->AddComponent<Light>();
    pl->type = LightType::Point;
    pl->color = Colors::FromHex(0xffc46b);
    pl->intensity = 1.4f;
    pl->range = 6.0f;
    l->AddComponent<BlobShadow>()->radius = 0.5f;
}

Texture2DPtr SignTexture() {
    const int W = 128, H = 64;
    auto t = Texture2D::Create(W, H);
    t->SetWrap(WrapMode::Clamp);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A rounded board with a white arrow pointing along the road.
            const float px = x + 0.5f, py = y + 0.5f;
            // Distance beyond an inner rectangle set 14 pixels in from the edges, which rounds the
            // corners. At the centre d is 0; for the leftmost pixel of a middle row it is 63.5 -
            // 50 = 13.5.
            const float qx = std::max(0.0f, std::abs(px - W / 2.0f) - (W / 2.0f - 14)), qy = std::max(0.0f, std::abs(py - H / 2.0f) - (H / 2.0f - 14));
            const float d = std::sqrt(qx * qx + qy * qy);
            // Coverage falls from 1 at d = 12.5 to 0 at 13.5, a one-pixel soft edge that becomes
            // the alpha. The white rim starts at 9, is full at 10 and fades out with the board.
            const float inside = Math::Clamp01(13.5f - d);
            const float rim = Math::Clamp01(d - 9.0f) * inside;
            Color c = Color::Lerp(Colors::FromHex(0x16a34a), Colors::kWhite, rim);
            const bool shaft = px > 30 && px < 78 && std::abs(py - 32) < 7;
            // The head narrows towards its point: half its height is 19.8 at px = 78, 9 at px = 90
            // and 0 at px = 100.
            const bool head = px >= 78 && px < 100 && std::abs(py - 32) < (100 - px) * 0.9f;
            if (shaft || head) c = Colors::kWhite;
            t->SetPixel(x, y, c.WithAlpha(inside));
        }
    t->Apply();
    return t;
}

// Builds the whole scene. With fullRoad set, four more fields line the road beside the first.
void BuildShowcase(Scene& scene, bool fullRoad) {
    World& w = scene.GetWorld();
    RenderSettings& rs = w.System<RenderSystem>().settings;
    rs.ambientLight = Color(0.44f, 0.49f, 0.54f, 1);
    rs.fog = true;
    // Fog and camera background share the sky colour, so distant ground melts into the sky. The
    // fog is complete at 75, well before the far plane at 150 and the meadow's edge.
    rs.fogColor = kSky;
    rs.fogStartDistance = 26;
    rs.fogEndDistance = 75;
    rs.shadowColor = Colors::FromHex(0x2e5a2a);

    Node* camNode = w.CreateNode("Main Camera");
    camNode->tag = "MainCamera";
    camNode->SetPosition({21.0f, 12.0f, -14.5f});
    // Aimed after the position is set, since the direction depends on it.
    camNode->LookAt({20.2f, 0.0f, 9.0f});
    auto* cam = camNode->AddComponent<Camera>();
    cam->fieldOfView = 55;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 150;
    cam->backgroundColor = kSky;

    Node* sun = w.CreateNode("Sun");
    sun->SetEulerAngles({52, -35, 0});
    auto* light = sun->AddComponent<Light>();
    light->color = Colors::FromHex(0xfff1d6);
    light->intensity = 0.78f;

    // Meadow all around, the road in front, the field beyond its fence.
    auto meadow = Material::Create("lit");
    meadow->SetMainTexture(NoiseTexture(128, kMeadow, Colors::FromHex(0x8dcc55), 18, 21, 0.08f));
    meadow->SetTextureScale("_MainTex", Vector2(30));
    // Lies 0.02 below the road and field grounds at 0, so the overlapping planes don't flicker.
    AddMesh(w, "Meadow", Primitives::Plane(Vector2(400), 8), meadow, {20, -0.02f, 20});

    auto road = Material::Create("lit");
    {
        auto t = Texture2D::Create(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                Color c = Shade(kRoad, 0.94f + Hash(x, y, 31) * 0.1f);
                // Four texel rows, 30 to 33, carry the centre line, painted for 18 of every 32
                // texels, so a tile holds two dashes. The edge lines take the outer three rows on
                // either side.
                if (std::abs(y - 31.5f) < 1.6f && (x % 32) < 18) c = Colors::FromHex(0xfff7d6);  // dashed centre line
                if (y < 3 || y > 60) c = Colors::FromHex(0xe5e7eb);                              // edge lines
                t->SetPixel(x, y, c);
            }
        t->Apply();
        road->SetMainTexture(t);
        road->SetTextureScale("_MainTex", Vector2(60, 1));
    }
    AddMesh(w, "Road", Primitives::Plane(Vector2(360, 5.5f), 1), road, {20, 0.0f, -5.0f});
    auto curb = Lit(Colors::FromHex(0xd6d3cc));
    // The road spans z -7.75 to -2.25. With a width of 0.3, the curbs at -2.1 and -7.9 touch its
    // edges without overlapping it.
    AddMesh(w, "Curb", Primitives::Box(Vector3(360, 0.12f, 0.3f)), curb, {20, 0.06f, -2.1f});
    AddMesh(w, "Curb", Primitives::Box(Vector3(360, 0.12f, 0.3f)), curb, {20, 0.06f, -7.9f});

    auto cells = ShowcaseCells();
    AddShowcaseField(scene, Vector3(0), true, cells);
    if (fullRoad) {
        // The road as the game shows it: the next field in full detail, the others reduced.
        AddShowcaseField(scene, Vector3(40, 0, 0), true, cells);
        // Offsets are multiples of the field's side of 40, so neighbouring fields meet without
        // gaps. All of them use the same cell texture.
        for (float x : {80.0f, 120.0f, -40.0f}) AddShowcaseField(scene, Vector3(x, 0, 0), false, cells);
    }
    AddFence(w, -0.9f, 0.0f, 16.0f);
    // The opening from x 16 to 24 between the two fences is where the mown path comes up from the
    // road.
    AddFence(w, -0.9f, 24.0f, 40.0f);

    AddMower(w, {22.6f, 0, 10.8f}, 90);
    AddFountain(w, {12.6f, 0, 18.2f});
    AddBarn(w, {27.0f, 0, 45.5f});
    AddLamp(w, {16.6f, 0, -1.7f});
    // Each entry is x, z, size and kind. The trees stand outside the first field: beside it,
    // behind it or across the road.
    for (auto [x, z, s, k] : std::initializer_list<std::tuple<float, float, float, int>>{
             {-3.5f, 6, 1.1f, 0}, {-4.5f, 15, 1.3f, 1}, {-3, 26, 1.0f, 0}, {43.5f, 8, 1.2f, 1}, {44, 19, 1.0f, 0},
             {43, 30, 1.4f, 0}, {6, 45, 1.3f, 1}, {14, 46, 1.1f, 0}, {24, 47, 1.5f, 1}, {-6, 38, 1.2f, 1}, {47, 41, 1.2f, 0},
             {3, -13, 1.2f, 0}, {30, -12.5f, 1.0f, 1}, {38, -13, 1.3f, 0}}) {
        AddTree(w, {x, 0, z}, s, k);
    }

    // A sign by the road, bobbing on its hook.
    Node* signPost = AddMesh(w, "SignPost", Primitives::Cylinder(0.07f, 1.4f, 8), Lit(kWood), {23.6f, 0.7f, -1.5f});
    signPost->AddComponent<BlobShadow>()->radius = 0.35f;
    // A node of its own, not a child of the post. It hangs at z -1.55, slightly nearer the camera
    // than the post.
    Node* sign = w.CreateNode("Sign");
    sign->SetPosition({23.6f, 1.75f, -1.55f});
    sign->SetEulerAngles({-15, 0, 0});
    auto* sprite = sign->AddComponent<SpriteRenderer>();
    // The texture's 128 by 64 pixels and the size of 1.6 by 0.8 have the same 2 to 1 shape, so the
    // arrow isn't stretched.
    sprite->sprite = SignTexture();
    sprite->size = {1.6f, 0.8f};
    sign->AddComponent<Bobber>()->amplitude = 0.04f;
}

}  // namespace

// Makes the scene available under two names, with one field or with the full row of five. Call it
// before either name is looked up.
void RegisterShowcase() {
    Scene::Register("showcase", [](Scene& s) { BuildShowcase(s, false); });
    Scene::Register("showcase-road", [](Scene& s) { BuildShowcase(s, true); });
}

}  // namespace gr::content
