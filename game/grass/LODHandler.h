#pragma once
// LODHandler: switches a field's grass between its full-detail mesh (0) and its reduced one (1).
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <array>

namespace gr {

class MeshFilter;

class LODHandler : public Component {
public:
    // Stores the two meshes and shows the reduced one.
    void Setup(const std::array<MeshPtr, 2>& meshes);
    void SetLevel(int level);
    int Level() const { return _level; }
    const MeshPtr& Mesh(int level) const { return _LODs[level]; }

private:
    std::array<MeshPtr, 2> _LODs;
    Ref<MeshFilter> _meshFilter;
    int _level = 1;
};

}  // namespace gr
