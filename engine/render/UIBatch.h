#pragma once
// What the user-interface toolkit hands the renderer each frame: vertices, indices and draw
// commands. Submit every batch of a frame with RenderSystem::SubmitUI before the renderer's
// Render runs (from a system's AfterLateUpdate, or from Render with a SystemOrder below
// RenderSystem::kSystemOrder); submissions are drawn that frame and then dropped.
//
// - Overlay batches (camera empty): positions are screen pixels, origin bottom-left (z ignored).
//   They are drawn after every camera, over the whole screen, lowest sortingOrder first, and in
//   submission order within an order. No depth test.
// - Camera batches (camera set): positions are world space; they are drawn by that camera after
//   its opaque objects and before its transparent ones (particles in front of a reward window
//   stay in front), depth tested against its 3D objects but never writing depth.
//
// Commands are drawn in order. Alpha blending is on (straight alpha). A vertex colour multiplies
// the texture. A command's clip rectangle is in screen pixels, origin bottom-left.
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <vector>

namespace gr {

class Camera;

struct UIVertex {
    Vector3 position;
    Vector2 uv;
    Vector4 color;
};

struct UIDrawCommand {
    TexturePtr texture;        // nullptr: plain white (the vertex colour alone)
    MaterialPtr material;      // nullptr: the "ui" shader; otherwise drawn with this material,
                               // whose "_MainTex" is set to `texture` for the draw
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
    bool clip = false;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;  // screen pixels
};

struct UIBatch {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    std::vector<UIDrawCommand> commands;
    int sortingOrder = 0;
    Ref<Camera> camera;  // empty: screen overlay

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace gr
