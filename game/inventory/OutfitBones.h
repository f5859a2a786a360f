#pragma once
// OutfitBones: on an outfit mesh placed in a scene (not through the outfit holder): before its
// first frame tick it takes over the bone list of the body mesh.
#include "engine/scene/Component.h"

namespace gr {

class SkinnedMeshRenderer;

class OutfitBones : public Component {
public:
    Ref<SkinnedMeshRenderer> _baseMesh;
    void Start() override;
};

}  // namespace gr
