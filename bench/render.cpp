// Frame time of the showcase drawn offscreen (EGL surfaceless) at 540 x 960, with the draw calls
// and triangles of a frame as counters.
//   Showcase/OneField      one full-detail field (the --scene showcase picture)
//   Showcase/Road          two full-detail fields and three reduced ones, game camera
//   Showcase/RoadOverview  the same five fields, camera raised so every field is in view
//   BladeMesh/Build        building both levels of detail of a field
//   Peer/FiveFields        a fixed scene of five fields, the same as another engine draws, so the
//                          two renderers can be compared side by side (median_ms: median frame)
#include "content/Content.h"
#include "content/showcase/Showcase.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include "engine/core/Random.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace gr {
namespace {

bool StartGl(benchmark::State& state) {
    static bool ok = [] {
        if (auto r = EglContext::Acquire(); !r) return false;
        Graphics::SetBackend(std::make_unique<GlBackend>());
        return true;
    }();
    if (!ok) state.SkipWithError("no EGL surfaceless OpenGL context here");
    return ok;
}

void RunScene(benchmark::State& state, const char* scene, bool overview) {
    if (!StartGl(state)) return;
    content::RegisterContent();
    World world;
    world.GetInput().screenSize = {540, 960};
    world.LoadScene(scene);
    if (overview)
        if (Camera* c = Camera::Main()) {
            c->GetNode()->SetPosition({40, 55, -45});
            c->GetNode()->LookAt({40, 0, 20});
            c->farClipPlane = 300;
        }
    for (int i = 0; i < 5; ++i) world.Frame(1.0f / 60.0f);  // uploads and shader compiles
    glFinish();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        glFinish();  // count the drawing, not just the queueing
    }
    const FrameStats s = Graphics::LastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void OneField(benchmark::State& state) { RunScene(state, "showcase", false); }
void Road(benchmark::State& state) { RunScene(state, "showcase-road", false); }
void RoadOverview(benchmark::State& state) { RunScene(state, "showcase-road", true); }

void BladeMeshBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto meshes = content::BuildGrassField(content::GrassBladeParams{}, nullptr, 7);
        benchmark::DoNotOptimize(meshes[0]->VertexCount());
        state.counters["full_vertices"] = meshes[0]->VertexCount();
        state.counters["reduced_vertices"] = meshes[1]->VertexCount();
    }
}

// --- the peer's scene -------------------------------------------------------------------------
// Five fields of 40 x 40 at x = 0, 47, 94, 141, 188 (z = 0..40) on one 800 x 600 ground quad.
// Each field is one mesh of 128 x 128 cells of 0.3125 (rows along z, the last cell skipped):
// 16,383 blades of four vertices and two triangles; fields 3 to 5 keep fewer blades, of three
// vertices and one triangle. A 128 x 128 cell texture per field (nearest) is transparent in every
// other band of 16 rows; pixels below alpha 0.5 are discarded. Unshaded vertex colour, linear fog
// from 60 to 400, no face culling.
constexpr const char* kPeerShader = R"(
@queue 2000
@common
uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;
@cull off
@vertex
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
void main() {
    vWorld = (gr_Model * vec4(gr_Position, 1.0)).xyz;
    vUV = gr_UV;
    vColor = gr_Color * _Color;
    gl_Position = gr_ViewProjection * vec4(vWorld, 1.0);
}
@fragment
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    if (texture(_MainTex, vUV).a < 0.5) discard;
    float f = clamp((400.0 - length(vWorld - gr_CameraPosition)) / (400.0 - 60.0), 0.0, 1.0);
    fragColor = vec4(mix(vec3(0.78, 0.86, 0.93), vColor.rgb, f), 1.0);
}
)";

MeshPtr PeerFieldMesh(bool reduced, Random& r) {
    constexpr int kCells = 128;
    constexpr float kCell = 0.3125f;
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<Color> c;
    std::vector<std::uint32_t> t;
    const Color root(0.22f, 0.45f, 0.12f, 1), tipColor(0.62f, 0.85f, 0.3f, 1);
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < kCells; ++col) {
            if (row == kCells - 1 && col == kCells - 1) break;
            const Vector3 base(col * kCell + r.Range(-0.1f, 0.1f), 0, row * kCell + r.Range(-0.1f, 0.1f));
            const float s = 0.1f + r.Range(-0.1f, 0.1f);
            const Vector3 tip = base + Vector3(r.Range(-0.1f, 0.1f), r.Range(-0.1f, 0.1f), r.Range(-0.1f, 0.1f)) +
                                Vector3(0.25f, 0, 0.25f) + Vector3(0, 0.6f + r.Range(-0.1f, 0.1f), 0);
            if (reduced) {
                const float d = Math::Distance(base, Vector3(40, 0, 40)) / 40.0f;
                if (d * 40.0f > 18.0f && std::abs(std::sin(std::pow(6.0f, d) * d * Math::kPi)) < 0.9f) continue;
            }
            const auto k = static_cast<std::uint32_t>(v.size());
            const Vector2 cell((col + 0.5f) / kCells, (row + 0.5f) / kCells);
            v.insert(v.end(), {base - Vector3(s, 0, 0), tip, base + Vector3(s, 0, 0)});
            c.insert(c.end(), {root, tipColor, root});
            uv.insert(uv.end(), {cell, cell, cell});
            t.insert(t.end(), {k, k + 1, k + 2});
            if (!reduced) {
                v.push_back(base - Vector3(s, 0, 0) + Vector3(0, 0, 2 * s));
                c.push_back(root);
                uv.push_back(cell);
                t.insert(t.end(), {k, k + 3, k + 1});
            }
        }
    auto m = Mesh::Create(reduced ? "PeerReduced" : "PeerFull");
    m->SetVertices(std::move(v));
    m->SetColors(std::move(c));
    m->SetUV(std::move(uv));
    m->SetTriangles(std::move(t));
    return m;
}

void PeerFiveFields(benchmark::State& state) {
    if (!StartGl(state)) return;
    content::RegisterContent();  // the shaders' common prelude (gr_Model, gr_Position, ...)
    World world;
    world.GetInput().screenSize = {540, 960};
    const Color sky(0.78f, 0.86f, 0.93f, 1);
    RenderSettings& rs = world.System<RenderSystem>().settings;
    rs.fog = true;
    rs.fogColor = sky;
    rs.fogStartDistance = 60;
    rs.fogEndDistance = 400;
    auto shader = Shader::Parse("peer_fields", kPeerShader);
    if (!shader) {
        state.SkipWithError(shader.Message().c_str());
        return;
    }
    auto place = [&](const char* name, MeshPtr mesh, MaterialPtr material, Vector3 at) {
        Node* n = world.CreateNode(name);
        n->SetPosition(at);
        n->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
        n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    };
    auto ground = std::make_shared<Material>(shader.Value());
    ground->SetMainTexture(Texture2D::Solid(1, 1, Colors::kWhite));
    ground->SetColor("_Color", Color(0.45f, 0.62f, 0.3f, 1));
    // The plane lies in x-z around its centre: under the fields.
    place("Ground", Primitives::Plane(Vector2(800, 600)), ground, Vector3(114, 0, 20));
    Random r(14);
    for (int i = 0; i < 5; ++i) {
        auto cells = Texture2D::Create(128, 128);
        for (int row = 0; row < 128; ++row)
            for (int col = 0; col < 128; ++col) cells->SetPixel(col, row, Color(1, 1, 1, (row / 16) % 2 == 1 ? 0.0f : 1.0f));
        cells->SetFilter(FilterMode::Point);
        cells->SetWrap(WrapMode::Clamp);
        cells->Apply();
        auto m = std::make_shared<Material>(shader.Value());
        m->SetMainTexture(cells);
        place("Field", PeerFieldMesh(i >= 2, r), m, Vector3(47.0f * i, 0, 0));
    }
    Node* camNode = world.CreateNode("Camera");
    camNode->SetPosition({-18, 66, 20});
    camNode->SetRotation(Math::LookRotation(Vector3(1, -1, 0), Math::kUp));  // along +x, 45 degrees down
    auto* cam = camNode->AddComponent<Camera>();
    cam->fieldOfView = 60;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 1000;
    cam->backgroundColor = sky;
    for (int i = 0; i < 5; ++i) world.Frame(1.0f / 60.0f);  // uploads and shader compiles
    glFinish();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.Frame(1.0f / 60.0f);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const FrameStats s = Graphics::LastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    if (!ms.empty()) state.counters["median_ms"] = ms[ms.size() / 2];
}

BENCHMARK(OneField)->Name("Showcase/OneField")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Road)->Name("Showcase/Road")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RoadOverview)->Name("Showcase/RoadOverview")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BladeMeshBuild)->Name("BladeMesh/Build")->Unit(benchmark::kMillisecond);
BENCHMARK(PeerFiveFields)->Name("Peer/FiveFields")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
