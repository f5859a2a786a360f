#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"

namespace gr {

void NullBackend::DrawCamera(const CameraDraw& d) {
    // Nothing is drawn, but a target cleared to a colour reads as that colour.
    if (d.target && d.camera && d.camera->clearFlags == CameraClearFlags::SolidColor) {
        auto& px = d.target->MutablePixels();
        std::fill(px.begin(), px.end(), d.camera->backgroundColor);
        d.target->MarkCpuChanged();
    }
}

void NullBackend::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
                       Vector2 offset) {
    if (!destination) return;
    const CpuPassKernel* kernel = nullptr;
    if (material && material->GetShader() && pass >= 0 && pass < material->GetShader()->PassCount()) {
        const auto& k = material->GetShader()->passes[pass].cpuKernel;
        if (k) kernel = &k;
    }
    CpuBlitContext ctx;
    ctx.material = material;
    ctx.source = source;
    if (source) ctx.texelSize = Vector2(1.0f / source->Width(), 1.0f / source->Height());
    const int w = destination->Width(), h = destination->Height();
    // Sample into a scratch buffer: the source may be the destination itself.
    std::vector<Color>& out = _blitScratch;
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Vector2 uv = Vector2((x + 0.5f) / w, (y + 0.5f) / h) * scale + offset;
            out[y * w + x] = kernel ? (*kernel)(ctx, uv) : ctx.Sample(uv);
        }
    destination->MutablePixels().assign(out.begin(), out.end());
    destination->MarkCpuChanged();
}

}  // namespace gr
