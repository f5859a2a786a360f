#pragma once
// InGrassTrigger: on a field's "GrassTrigger" volume; tells the character whether it stands in
// grass. Colliders without the character's controller (pets, pickups) are ignored.
#include "engine/scene/Component.h"

namespace gr {

class InGrassTrigger : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace gr
