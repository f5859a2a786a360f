#pragma once
// The renderer's place in the frame: after LateUpdate it lets renderers prepare (sprites,
// particles), then in Render draws every camera by depth (each followed by its post-render
// hooks), then the UI overlay submitted for the frame.
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/UIBatch.h"
#include "engine/scene/World.h"

#include <vector>

namespace gr {

class Camera;
class Light;
class Renderer;

class RenderSystem final : public WorldSystem {
public:
    static constexpr int kSystemOrder = 100;
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    int SystemOrder() const override { return kSystemOrder; }
    void Render() override;

    RenderSettings settings;

    // Drawn this frame only (see UIBatch.h); the batch is copied.
    void SubmitUI(const UIBatch& batch);

    // Kept up to date by the components' OnEnable/OnDisable.
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Light* l);
    void Remove(Light* l);
    const std::vector<Renderer*>& Renderers() const { return _renderers; }
    const std::vector<Camera*>& Cameras() const { return _cameras; }  // by depth
    const std::vector<Light*>& Lights() const { return _lights; }

    // What one camera would draw now (culled by layer and frustum), for tests and tools.
    std::vector<Renderer*> VisibleRenderers(const Camera& camera) const;
    void VisibleRenderers(const Camera& camera, std::vector<Renderer*>& out) const;

private:
    void PrepareCamera(Camera& camera, CameraDraw& draw);
    void SortCameras();
    World& _world;
    std::vector<Renderer*> _renderers;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<UIBatch> _ui;  // the first _uiCount were submitted this frame; the rest are spare slots
    std::size_t _uiCount = 0;
    CameraDraw _draw;
    std::vector<Renderer*> _visible;  // scratch buffers reused every frame
    std::vector<std::pair<float, Light*>> _points;
    std::vector<Renderer*> _renderersCopy;
    std::vector<Ref<Camera>> _camerasCopy;
    std::vector<const UIBatch*> _overlay;
    std::vector<const UIBatch*> _uiScratch;
    std::vector<std::pair<float, Light*>> _pointsScratch;
    std::uint64_t _cameraSerial = 0;
    bool _camerasDirty = false;
};

}  // namespace gr
