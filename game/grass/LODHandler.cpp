/*
 * Shows one of two stored meshes through the node's MeshFilter, which is found or added on the
 * first switch.
 */
#include "game/grass/LODHandler.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace gr {

void LODHandler::Setup(const std::array<MeshPtr, 2>& meshes) {
    _LODs = meshes;
    SetLevel(1);
}

void LODHandler::SetLevel(int level) {
    // Other levels are ignored, as they would index outside the array.
    if (level < 0 || level > 1) return;
    if (!_meshFilter) {
        MeshFilter* f = GetComponent<MeshFilter>();
        if (!f) f = node().AddComponent<MeshFilter>();
        _meshFilter = f;
    }
    _level = level;
    _meshFilter->SetMesh(_LODs[level]);
}

}  // namespace gr
