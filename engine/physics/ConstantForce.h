#pragma once
// Pushes the Rigidbody on its node with the same force and torque every fixed step.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace gr {

class ConstantForce : public Component {
public:
    Vector3 Force{0};           // world space, force mode
    Vector3 RelativeForce{0};   // the body's own axes
    Vector3 Torque{0};
    Vector3 RelativeTorque{0};
};

}  // namespace gr
