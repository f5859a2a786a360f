/*
 * Turns a world's registered cameras, renderers and lights into work for the drawing backend, one
 * frame at a time. UI batches are submitted anew for each frame. Render lets the renderers
 * prepare, takes the cameras in depth order, fills one shared CameraDraw for each and passes it
 * on, then draws the overlay batches. That shared draw is overwritten by the next camera, and its
 * lists hold plain pointers to renderers and batches, so it is valid only while its own camera is
 * being drawn.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/core/StableSort.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace gr {

RenderSystem::RenderSystem(World& world) : _world(world) {}
RenderSystem::~RenderSystem() = default;

namespace {
// A second entry for the same pointer would make a renderer or camera draw twice in a frame.
template <class T> void AddOnce(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T> void RemoveFrom(std::vector<T*>& v, T* x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }
}  // namespace

void RenderSystem::Add(Renderer* r) { AddOnce(_renderers, r); }
void RenderSystem::Remove(Renderer* r) { RemoveFrom(_renderers, r); }
void RenderSystem::Add(Camera* c) {
    AddOnce(_cameras, c);
    SortCameras();
}
void RenderSystem::Remove(Camera* c) { RemoveFrom(_cameras, c); }
void RenderSystem::Add(Light* l) { AddOnce(_lights, l); }
void RenderSystem::Remove(Light* l) { RemoveFrom(_lights, l); }

// Render sets the count back to 0 but leaves the slots. With 5 slots kept, the first submit
// overwrites slot 0 and the sixth appends a new one.
void RenderSystem::SubmitUI(const UIBatch& batch) {
    // Slots of earlier frames are kept: assigning into one reuses its buffers.
    if (_uiCount == _ui.size()) _ui.push_back(batch);
    else _ui[_uiCount] = batch;
    ++_uiCount;
}

void RenderSystem::SortCameras() {
    // Instance ids are unique, so the order is total and needs no stable sort.
    std::sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->InstanceId() < b->InstanceId();
    });
}

std::vector<Renderer*> RenderSystem::VisibleRenderers(const Camera& camera) const {
    std::vector<Renderer*> out;
    VisibleRenderers(camera, out);
    return out;
}

// Results keep the order of registration, which also settles full ties in the stable sorts of
// PrepareCamera.
void RenderSystem::VisibleRenderers(const Camera& camera, std::vector<Renderer*>& out) const {
    out.clear();
    const auto planes = camera.FrustumPlanes();
    for (Renderer* r : _renderers) {
        if (r->IsDestroyed() || !r->IsActiveAndEnabled()) continue;
        const int layer = r->Layer();
        // The range test must come before the shift, because shifting by a negative number or by
        // 32 and more is undefined. Layer 3 tests the mask bit of value 8.
        if (layer < 0 || layer > 31 || !(camera.cullingMask & (1u << layer))) continue;
        if (!TestPlanesAABB(planes.data(), 6, r->GetBounds())) continue;
        out.push_back(r);
    }
}

void RenderSystem::PrepareCamera(Camera& camera, CameraDraw& d) {
    d.camera = &camera;
    d.target = camera.targetTexture.get();
    const auto screen = _world.GetInput().screenSize;
    if (d.target) {
        d.viewportX = d.viewportY = 0;
        d.viewportWidth = d.target->Width();
        d.viewportHeight = d.target->Height();
    } else {
        // Adding 0.5 before the cast rounds to the nearest pixel: 0.25 of a width of 1366 is 341.5
        // and becomes 342.
        d.viewportX = static_cast<int>(camera.rect.x * screen.x + 0.5f);
        d.viewportY = static_cast<int>(camera.rect.y * screen.y + 0.5f);
        d.viewportWidth = camera.PixelWidth();
        d.viewportHeight = camera.PixelHeight();
    }
    d.view = camera.ViewMatrix();
    d.projection = camera.ProjectionMatrix();
    d.position = camera.GetNode()->Position();
    d.settings = &settings;
    d.time = static_cast<float>(_world.GetTime().time);
    // The draw is reused, so its lists are emptied before the early return below; otherwise the
    // last camera's entries would remain.
    d.opaque.clear();
    d.transparent.clear();
    d.ui.clear();
    // A backend that draws nothing needs no culled lists, lights or batches.
    if (!Graphics::Backend().DrawsScene()) return;
    const Vector3 forward = camera.GetNode()->Forward();
    struct Keyed {
        Renderer* r;
        int queue;
        float depth;
        const void* material;
    };
    static thread_local std::vector<Keyed> opaque, transparent, keyScratch;
    opaque.clear();
    transparent.clear();
    VisibleRenderers(camera, _visible);
    for (Renderer* r : _visible) {
        if (!r->DrawMesh()) continue;
        auto m = r->GetSharedMaterial();
        if (!m || !m->GetShader()) continue;
        const int q = m->RenderQueueValue();
        // Depth is measured along the view direction, not as straight distance: a centre 10 ahead
        // and 5 to the side has depth 10.
        const float depth = glm::dot(r->GetBounds().center - d.position, forward);
        (q >= RenderQueue::kTransparent ? transparent : opaque).push_back({r, q, depth, m.get()});
    }
    // Opaque front to back: near objects fill the depth buffer first and hide what lies behind.
    StableSort(opaque, keyScratch, [](const Keyed& a, const Keyed& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        return a.depth < b.depth;
    });
    // Blending needs the farther surface drawn first, so only the depth test is reversed. Queue
    // and sorting order still outrank it: order 0 at depth 2 is drawn before order 1 at depth 50.
    StableSort(transparent, keyScratch, [](const Keyed& a, const Keyed& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        return a.depth > b.depth;
    });
    for (auto& k : opaque) d.opaque.push_back(k.r);
    for (auto& k : transparent) d.transparent.push_back(k.r);
    // Slots from _uiCount onward hold batches of earlier frames and must be skipped.
    for (std::size_t i = 0; i < _uiCount; ++i)
        if (_ui[i].camera.Get() == &camera) d.ui.push_back(&_ui[i]);
    StableSort(d.ui, _uiScratch, [](const UIBatch* a, const UIBatch* b) { return a->sortingOrder < b->sortingOrder; });

    // The sun: the brightest directional light; point lights: the nearest that reach the view.
    LightData& L = d.lights;
    L = LightData();
    // Without an active directional light the sun stays black, instead of the white that LightData
    // starts with.
    L.sunColor = Color(0, 0, 0, 1);
    // Starting below zero lets even a light of intensity 0 set the direction. Among equals the one
    // registered first stays.
    float best = -1;
    auto& points = _points;
    points.clear();
    for (Light* l : _lights) {
        if (l->IsDestroyed() || !l->IsActiveAndEnabled()) continue;
        if (l->type == LightType::Directional) {
            if (l->intensity > best) {
                best = l->intensity;
                L.sunDirection = l->GetNode()->Forward();
                L.sunColor = Color(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1);
            }
        } else if (l->intensity > 0 && l->range > 0) {
            // The key is the distance from the camera to the edge of the light's range, negative
            // inside it. A light 30 away with range 25 gets 5 and goes before one 10 away with
            // range 2, which gets 8.
            points.push_back({Math::Distance(l->GetNode()->Position(), d.position) - l->range, l});
        }
    }
    StableSort(points, _pointsScratch, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [dist, light] : points) {
        // The arrays in LightData have 8 entries, so this limit must not be raised without
        // enlarging them.
        if (L.pointCount >= kMaxPointLights) break;
        L.pointPosition[L.pointCount] = Vector4(light->GetNode()->Position(), light->range);
        L.pointColor[L.pointCount] = Vector4(Colors::Rgb(light->color) * light->intensity, 1);
        ++L.pointCount;
    }
}

void RenderSystem::Render() {
    RenderBackend& backend = Graphics::Backend();
    const auto screen = _world.GetInput().screenSize;
    backend.BeginFrame(screen.x, screen.y);
    // Preparing may add or remove renderers (a particle system stopping itself): iterate a copy.
    // What it prepares (particle and sprite meshes) only feeds drawing.
    if (backend.DrawsScene()) {
        _renderersCopy = _renderers;
        for (Renderer* r : _renderersCopy)
            if (!r->IsDestroyed() && r->IsActiveAndEnabled()) r->PrepareDraw();
    }

    // Sorted again each frame, because a camera's depth can change after it was added.
    SortCameras();
    // The camera callbacks below may change the camera list, so the loop walks a copy and asks
    // each reference for its camera.
    _camerasCopy.assign(_cameras.begin(), _cameras.end());
    for (auto& ref : _camerasCopy) {
        Camera* camera = ref.Get();
        if (!camera || !camera->IsActiveAndEnabled()) continue;
        PrepareCamera(*camera, _draw);
        backend.DrawCamera(_draw);
        ++backend.stats.cameras;
        if (camera->onRenderImage && camera->targetTexture) {
            RenderTexture* dst = camera->targetTexture.get();
            // The callback reads the finished picture and writes the target, so the picture is
            // first copied to a temporary texture; one texture cannot serve as both.
            auto src = RenderTexture::GetTemporary(dst->Width(), dst->Height(), false, dst->Format());
            Graphics::Blit(dst, src.get());
            camera->onRenderImage(*src, dst);
            RenderTexture::ReleaseTemporary(src);
        }
        // The reference is tested again because the image callback may have destroyed the camera.
        if (ref && camera->onPostRender) camera->onPostRender(*camera);
    }
    auto& overlay = _overlay;
    // Collected after the camera loop, so overlay batches submitted by camera callbacks still
    // appear in this frame.
    overlay.clear();
    for (std::size_t i = 0; i < _uiCount; ++i)
        if (_ui[i].camera.RawLink() == nullptr) overlay.push_back(&_ui[i]);
    StableSort(overlay, _uiScratch, [](const UIBatch* a, const UIBatch* b) { return a->sortingOrder < b->sortingOrder; });
    backend.DrawOverlay(overlay, screen.x, screen.y);
    backend.EndFrame();
    // Taken after the overlay and EndFrame, so the numbers cover the whole frame.
    Graphics::SetLastFrameStats(backend.stats);
    _uiCount = 0;
}

}  // namespace gr
