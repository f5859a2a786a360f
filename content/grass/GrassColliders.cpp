// Colliders of the grass content, apart from the rendering code.
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"

namespace gr::content::grass {

void AddBox(Node& node, const Vector3& size, const Vector3& center, bool trigger) {
    auto* box = node.AddComponent<BoxCollider>();
    box->SetTrigger(trigger);
    box->SetSize(size);
    box->SetCenter(center);
}

}  // namespace gr::content::grass
