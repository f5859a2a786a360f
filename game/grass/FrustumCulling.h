#pragma once
// FrustumCulling: before its first tick, puts a trigger volume named "GrassTrigger" over the
// field's grass: the mesh's box, less _trimX units on the +x side (for a mesh that reaches
// beyond the field's grass; 0 where the mesh is the grass itself). It does no culling.
// FrustumPlanes: the main camera's six frustum planes, computed anew on every read.
#include "engine/core/Geometry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <array>
#include <functional>

namespace gr {

class Camera;
class MeshFilter;
class MeshRenderer;
class FrustumPlanes;

class FrustumCulling : public Component {
public:
    float _trimX = 7.2f;
    void Start() override;
    // The trigger's world box for mesh bounds `b` on a node at `position`, less `trimX` at +x.
    static Bounds TriggerBounds(const Bounds& b, const Vector3& position, float trimX);
    // Lets the mowing code give the trigger its component; called with the new node.
    static std::function<void(Node&)> OnTriggerCreated;

    Ref<FrustumPlanes> _cameraFrustum;
    Bounds _bounds;

private:
    Ref<MeshFilter> _meshFilter;
    Ref<MeshRenderer> _meshRenderer;
};

class FrustumPlanes : public Component {
public:
    void Start() override;
    std::array<Plane, 6> Planes() const;

private:
    std::array<Plane, 6> _frustumPlanes{};
    Ref<Camera> _mainCamera;
};

}  // namespace gr
