#include "engine/render/Camera.h"
#include "engine/render/CpuBlit.h"
#include "engine/render/RenderBackend.h"

namespace gr {

void NullBackend::DrawCamera(const CameraDraw& d) {
    // Nothing is drawn, but a target cleared to a colour reads as that colour.
    if (d.target && d.camera && d.camera->clearFlags == CameraClearFlags::SolidColor)
        CpuBlit::RecordFill(*d.target, d.camera->backgroundColor);
}

void NullBackend::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
                       Vector2 offset) {
    if (destination) CpuBlit::Record(source, *destination, material, pass, scale, offset);
}

}  // namespace gr
