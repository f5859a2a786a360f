/*
 * Holds the process-wide render backend and forwards drawing calls to it. The shorter Blit
 * overloads fill in defaults and end in the one that calls the backend. Pixel reads copy a render
 * texture into a Texture2D or turn the screen image top-down, and the last frame's counts are kept
 * for whoever asks.
 */
#include "engine/render/Graphics.h"

namespace gr {
namespace {
std::unique_ptr<RenderBackend>& Active() {
    // Created on first use, so other static objects can draw during start-up.
    static std::unique_ptr<RenderBackend> backend = std::make_unique<NullBackend>();
    return backend;
}
FrameStats g_lastStats;
}  // namespace

RenderBackend& Graphics::Backend() { return *Active(); }

void Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // Null brings back the null backend, so Backend always has an object to return. The old
    // backend is destroyed here, and references to it must not be kept.
    Active() = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void Graphics::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass) {
    Blit(source, destination, material, pass, Vector2(1), Vector2(0));
}

void Graphics::Blit(const Texture* source, RenderTexture* destination, Vector2 scale, Vector2 offset) {
    Blit(source, destination, nullptr, 0, scale, offset);
}

void Graphics::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
                    Vector2 offset) {
    Backend().Blit(source, destination, material, pass, scale, offset);
}

bool Graphics::ReadPixels(const RenderTexture& source, Texture2D& destination) {
    if (source.Width() != destination.Width() || source.Height() != destination.Height()) return false;
    // CpuPixels brings the source up to date first if a job is pending.
    destination.SetPixels(source.CpuPixels());
    destination.Apply();
    return true;
}

bool Graphics::ReadScreenTopDown(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (!Backend().ReadScreen(width, height, rgba)) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows in place from both ends. With height 5, rows 0 and 4 and rows 1 and 3 change
    // places, and the middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return true;
}

FrameStats Graphics::LastFrameStats() { return g_lastStats; }
void Graphics::SetLastFrameStats(const FrameStats& s) { g_lastStats = s; }

}  // namespace gr
