#pragma once
// SawCuttingResistance: on a child of the cutter body. While objects are registered, the body
// turns at once toward the one registered last, as if the blade dragged on it; afterwards it
// eases back in line with the character.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <vector>

namespace gr {

class CharacterControll;

class SawCuttingResistance : public Component {
public:
    void AddObject(Node* object);
    void RemoveObject(Node* object);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    std::vector<Ref<Node>> _cuttingObjects;
    float _speed = 10;
    Vector3 _targetDirection{0};
    Ref<Node> _grassCutterBody;
    Ref<CharacterControll> _character;
};

}  // namespace gr
