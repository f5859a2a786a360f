#include "game/grass/LODHandler.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace gr {

void LODHandler::Setup(const std::array<MeshPtr, 2>& meshes) {
    _LODs = meshes;
    SetLevel(1);
}

void LODHandler::SetLevel(int level) {
    if (level < 0 || level > 1) return;
    if (!_meshFilter) {
        MeshFilter* f = GetComponent<MeshFilter>();
        if (!f) f = node().AddComponent<MeshFilter>();
        _meshFilter = f;
    }
    // Back at reduced detail, the detailed mesh's GPU copy goes (it is made again from the
    // field's blades if the field comes near again).
    if (_level == 0 && level == 1 && _LODs[0]) _LODs[0]->ReleaseGpuCopy();
    _level = level;
    _meshFilter->SetMesh(_LODs[level]);
}

}  // namespace gr
