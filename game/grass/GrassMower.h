#pragma once
// GrassMower: on a cutting collider (the saw's blade). Every late tick it cuts the current
// field's uncut cells under the collider: the bounding box finds the candidates, and a short
// vertical ray against the cutting layer confirms each one, so the cut follows the collider's
// real shape. Late ticks run mowers first, then the mowing particles, then the level manager's
// completion check.
//
// GrassMowerTMP: the same on every field of the scene, with any ray hit counting.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>
#include <vector>

namespace gr {

class Collider;
class FieldData;

class GrassMower : public Component {
public:
    // Before the mowing particles (-110) and the level manager (-100).
    static constexpr int kExecutionOrder = -120;
    static constexpr float kRayDepth = 5.0f;
    static constexpr float kRayLength = 10.0f;
    // A hit at this height or lower is the collider reaching below the ground: not a cut.
    static constexpr float kMinHitHeight = -1.0f;

    int ExecutionOrder() const override { return kExecutionOrder; }
    Collider* GetCollider() const { return _collider.Get(); }
    // When set, the cells this mower cuts are counted in the run's report under this name.
    std::string _reportCounter;

    // Cuts the cells of `field` under `collider`; returns how many were cut.
    static int Mow(FieldData& field, const Collider& collider, bool heightTest);

    void Start() override;
    void LateUpdate() override;

private:
    Ref<Collider> _collider;
};

class GrassMowerTMP : public Component {
public:
    int ExecutionOrder() const override { return GrassMower::kExecutionOrder; }
    void Start() override;
    void LateUpdate() override;

private:
    Ref<Collider> _collider;
    std::vector<Ref<FieldData>> _filedDatasList;
};

}  // namespace gr
