#pragma once
// Process-wide drawing entry points: the active backend, blits and pixel reads. Blits run at
// once (at any point of the frame), on whichever backend is active.
#include "engine/render/RenderBackend.h"

#include <memory>

namespace gr {

class Graphics {
public:
    // The active backend (the null backend until a display or a test installs another).
    static RenderBackend& Backend();
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    static bool IsGpu() { return Backend().IsGpu(); }

    // Copies `source` into `destination` through `material`'s pass (nullptr: a plain copy),
    // sampling the source at uv * scale + offset. The material sees the source as "_MainTex".
    static void Blit(const Texture* source, RenderTexture* destination, const Material* material = nullptr, int pass = 0);
    static void Blit(const Texture* source, RenderTexture* destination, Vector2 scale, Vector2 offset);
    static void Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
                     Vector2 offset);
    // Copies a render texture's pixels (as last drawn) into a Texture2D of the same size and
    // applies it. False when the sizes differ.
    static bool ReadPixels(const RenderTexture& source, Texture2D& destination);
    // The screen as last drawn, RGBA8 rows from the top (ready for an image file).
    static bool ReadScreenTopDown(int width, int height, std::vector<std::uint8_t>& rgba);
    // Counts of the last finished frame.
    static FrameStats LastFrameStats();
    static void SetLastFrameStats(const FrameStats& s);
};

}  // namespace gr
