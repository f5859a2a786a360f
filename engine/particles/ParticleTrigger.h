#pragma once
// The trigger module's collider test, kept apart so the particle code needs only a forward
// declaration of the physics collider.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace gr {
class Collider;
// The live collider behind the reference, or nullptr.
Collider* ParticleTriggerCollider(const Ref<Collider>& ref);
// True when `worldPoint` lies inside the collider's volume.
bool ParticleTriggerContains(Collider& collider, const Vector3& worldPoint);
}  // namespace gr
