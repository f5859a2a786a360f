#pragma once
// The interface a drawing backend implements: gl/ (OpenGL 3.3 core) and null/ (draws nothing,
// keeps CPU pixels right). One backend serves the whole process (the GL context is global).
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/UIBatch.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gr {

class Camera;
class Renderer;

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int cameras = 0;
};

struct LightData {
    Vector3 sunDirection{0.3f, -1.0f, 0.4f};  // direction the light travels
    Color sunColor{1, 1, 1, 1};               // colour times intensity
    int pointCount = 0;
    Vector4 pointPosition[8]{};  // xyz, range in w
    Vector4 pointColor[8]{};     // colour times intensity
};

// One camera's work for a frame, prepared by the render system.
struct CameraDraw {
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;  // nullptr: the screen
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    Matrix4 view{1}, projection{1};
    Vector3 position{0};
    std::vector<Renderer*> opaque;       // culled, in draw order
    std::vector<Renderer*> transparent;  // culled, back to front
    std::vector<const UIBatch*> ui;      // camera batches, by sorting order
    const RenderSettings* settings = nullptr;
    LightData lights;
    float time = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool IsGpu() const = 0;
    // False for a backend that draws no scene: cameras then skip culling, sorting and lights, and
    // renderers do not prepare their meshes (nothing reads them).
    virtual bool DrawsScene() const { return true; }
    virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
    virtual void DrawCamera(const CameraDraw& draw) = 0;
    virtual void DrawOverlay(const std::vector<const UIBatch*>& batches, int screenWidth, int screenHeight) = 0;
    virtual void EndFrame() {}
    // Draws `source` (nullptr: black) into `destination` (nullptr: the screen) through the
    // material's pass, sampling at uv * scale + offset.
    virtual void Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass,
                      Vector2 scale, Vector2 offset) = 0;
    // Brings a render texture's CPU copy up to date.
    virtual void ReadBack(const RenderTexture& texture) = 0;
    // The screen's pixels, RGBA8, rows from the bottom; false when there is no screen image.
    virtual bool ReadScreen(int width, int height, std::vector<std::uint8_t>& rgba) = 0;
    // An uploaded texture's pixels as the GPU holds them, RGBA8 rows from the bottom; false when
    // this backend holds no copy of it.
    virtual bool ReadTexture(const Texture&, std::vector<std::uint8_t>&) { return false; }

    FrameStats stats;  // of the frame being drawn (reset by BeginFrame)
};

// Draws nothing. Blits run on the CPU (a pass with a CPU kernel uses it, any other pass copies
// the source), cameras drawing into a texture clear it to their background colour, and every
// texture's pixels stay readable. The pixel work waits until someone reads them (CpuBlit.h).
class NullBackend final : public RenderBackend {
public:
    bool IsGpu() const override { return false; }
    bool DrawsScene() const override { return false; }
    void BeginFrame(int, int) override { stats = {}; }
    void DrawCamera(const CameraDraw& draw) override;
    void DrawOverlay(const std::vector<const UIBatch*>&, int, int) override {}
    void Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
              Vector2 offset) override;
    void ReadBack(const RenderTexture&) override {}
    bool ReadScreen(int, int, std::vector<std::uint8_t>&) override { return false; }
};

}  // namespace gr
