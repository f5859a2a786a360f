/*
 * On start, places a trigger box over the mesh by shifting the mesh's bounds to the node's
 * position and hanging the result on a new child node. The hook runs last, so it receives a node
 * that already has its place and collider. The second component looks up its camera once at start
 * and asks that camera for planes on each call.
 */
#include "game/grass/FrustumCulling.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/physics/Collider.h"

namespace gr {

namespace {
// The trigger volume over a field's grass.
void AddGrassTriggerVolume(Node& node, const Vector3& size) {
    auto* box = node.AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(size);
}
}  // namespace

std::function<void(Node&)> FrustumCulling::OnTriggerCreated;

Bounds FrustumCulling::TriggerBounds(const Bounds& b, const Vector3& position, float trimX) {
    Bounds out(b.center + position, b.Size() - Vector3(trimX, 0, 0));
    // Half the trim moves the centre, so only the +x face comes in. A box from 0 to 47.2 trimmed
    // by 7.2 gets size 40 and centre 20, so it runs from 0 to 40.
    out.center.x -= trimX * 0.5f;
    return out;
}

void FrustumCulling::Start() {
    _meshFilter = GetComponent<MeshFilter>();
    _meshRenderer = GetComponent<MeshRenderer>();
    if (!_meshFilter || !_meshFilter->mesh) return;
    _bounds = _meshFilter->mesh->GetBounds();
    const Bounds box = TriggerBounds(_bounds, node().Position(), _trimX);
    Node* trigger = GetWorld().CreateNode("GrassTrigger", GetNode());
    trigger->SetPosition(box.center);
    AddGrassTriggerVolume(*trigger, box.Size());
    if (OnTriggerCreated) OnTriggerCreated(*trigger);
}

void FrustumPlanes::Start() { _mainCamera = GetComponent<Camera>() ? GetComponent<Camera>() : Camera::Main(); }

std::array<Plane, 6> FrustumPlanes::Planes() const {
    if (Camera* c = _mainCamera.Get()) return c->FrustumPlanes();
    // Reached without a camera: these planes keep their initial values.
    return _frustumPlanes;
}

}  // namespace gr
