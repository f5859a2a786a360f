#pragma once
// AvoidNpc: on a child of the character with a trigger volume. While a non-player character is
// inside and near, the child (the body) turns away from it; otherwise it turns back in line.
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <vector>

namespace gr {

class Collider;

class AvoidNpc : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void LateUpdate() override;

private:
    std::vector<Ref<Collider>> _colliders;
    float _speed = 10;
};

}  // namespace gr
