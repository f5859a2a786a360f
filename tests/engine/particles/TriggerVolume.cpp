// Builds a box trigger for the particle tests. Kept in its own file: the physics headers and the
// renderer's headers are not included together.
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace gr::test {

Ref<Collider> MakeBoxTrigger(World& world, const Vector3& position, const Vector3& size) {
    Node* n = world.CreateNode("Trigger");
    n->SetPosition(position);
    auto* box = n->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
    return Ref<Collider>(box);
}

}  // namespace gr::test
