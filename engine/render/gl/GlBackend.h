#pragma once
// The OpenGL 3.3 core backend. It needs a current context (a window's or EglContext). The
// "screen" is an offscreen framebuffer of the screen size; a window shows it with
// PresentToWindow, and screenshots read it at any time.
#include "engine/render/RenderBackend.h"

#include <memory>

namespace gr {

class GlBackend final : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;
    bool IsGpu() const override { return true; }
    void BeginFrame(int screenWidth, int screenHeight) override;
    void DrawCamera(const CameraDraw& draw) override;
    void DrawOverlay(const std::vector<const UIBatch*>& batches, int screenWidth, int screenHeight) override;
    void EndFrame() override;
    void Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
              Vector2 offset) override;
    void ReadBack(const RenderTexture& texture) override;
    bool ReadScreen(int width, int height, std::vector<std::uint8_t>& rgba) override;
    bool ReadTexture(const Texture& texture, std::vector<std::uint8_t>& rgba) override;
    // Copies the screen image to the window's framebuffer (0) scaled to w x h.
    void PresentToWindow(int windowWidth, int windowHeight);

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace gr
