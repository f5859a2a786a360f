/*
 * Shares the body mesh's bones with this node's own skinned mesh when both exist.
 */
#include "game/inventory/OutfitBones.h"

#include "engine/render/Renderer.h"

namespace gr {

void OutfitBones::Start() {
    auto* own = GetComponent<SkinnedMeshRenderer>();
    if (SkinnedMeshRenderer* base = _baseMesh.Get(); own && base) own->ShareBones(*base);
}

}  // namespace gr
