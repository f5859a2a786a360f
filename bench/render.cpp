// Frame time of the showcase drawn offscreen (EGL surfaceless) at 540 x 960, with the draw calls
// and triangles of a frame as counters.
//   Showcase/OneField      one full-detail field (the --scene showcase picture)
//   Showcase/Road          two full-detail fields and three reduced ones, game camera
//   Showcase/RoadOverview  the same five fields, camera raised so every field is in view
//   BladeMesh/Build        building both levels of detail of a field
#include "content/Content.h"
#include "content/showcase/Showcase.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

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

BENCHMARK(OneField)->Name("Showcase/OneField")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Road)->Name("Showcase/Road")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RoadOverview)->Name("Showcase/RoadOverview")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BladeMeshBuild)->Name("BladeMesh/Build")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
