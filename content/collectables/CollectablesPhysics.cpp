// The physical parts of the pickups, apart from their looks (the physics and rendering headers
// do not share a file).
#include "content/collectables/CollectablesContent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "game/collectables/FlyingCollectables.h"

namespace gr::content::collectables {

void AddPickupBody(Node& root) {
    auto* body = root.AddComponent<Rigidbody>();
    body->SetMass(1);
    body->SetDrag(0.5f);
    auto* solid = root.AddComponent<SphereCollider>();
    solid->SetRadius(0.25f);
    solid->SetEnabled(false);
    auto* trigger = root.AddComponent<SphereCollider>();
    trigger->SetTrigger(true);
    trigger->SetRadius(0.8f);
    trigger->SetEnabled(false);
    if (auto* pickup = root.GetComponent<FlyingCollectables>()) {
        pickup->_collider = Ref<Collider>(solid);
        pickup->_trigger = Ref<Collider>(trigger);
    }
}

}  // namespace gr::content::collectables
