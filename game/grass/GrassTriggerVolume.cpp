// The trigger volume over a field's grass. Kept apart from the rendering code: it needs only
// the colliders.
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"

namespace gr {

void AddGrassTriggerVolume(Node& node, const Vector3& size) {
    auto* box = node.AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(size);
}

}  // namespace gr
