#pragma once
// The vertices a canvas produces each frame: quads with position, uv and colour, grouped into
// draw commands that share a texture, a material and a clip rectangle. Overlay and camera
// canvases give positions in screen pixels (origin bottom-left, z unused); world-space
// canvases give world positions. The UI system turns them into the renderer's UIBatch.
#include "engine/core/Math.h"
#include "engine/render/UIBatch.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gr {

struct UIMeshCommand {
    TexturePtr texture;    // nullptr: plain colour (white texture)
    MaterialPtr material;  // nullptr: the default UI material
    bool clipped = false;
    Rect clip;             // screen pixels, when clipped
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

// Collects the quads of one canvas in draw order.
class UIMeshBuilder {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        _stateSet = false;
    }
    // Starts or continues a command with this texture, material and clip; a change starts a
    // new one, so draw order is kept exactly.
    void SetState(const TexturePtr& texture, const MaterialPtr& material, bool clipped, const Rect& clip);
    // A quad from world-space corners in the order bottom-left, top-left, top-right,
    // bottom-right, with matching uvs.
    void AddQuad(const Vector3 p[4], const Vector2 uv[4], const Color& color);
    void AddQuad(const Vector3 p[4], const Vector2 uv[4], const Color colors[4]);
    // One triangle (radial fills).
    void AddTriangle(const Vector3 p[3], const Vector2 uv[3], const Color& color);

    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UIMeshCommand> commands;

private:
    void EnsureCommand();
    TexturePtr _texture;
    MaterialPtr _material;
    bool _clipped = false;
    Rect _clip;
    bool _stateSet = false;
};

}  // namespace gr
