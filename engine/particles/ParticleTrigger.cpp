/*
 * Filters out missing or inactive trigger colliders and tests whether a point is inside one
 * through ClosestPoint.
 */
#include "engine/particles/ParticleTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"

namespace gr {

Collider* ParticleTriggerCollider(const Ref<Collider>& ref) {
    Collider* c = ref.Get();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

bool ParticleTriggerContains(Collider& collider, const Vector3& p) {
    // ClosestPoint returns inside points unchanged; the tolerance is 0.00001 units.
    return Math::SqrMagnitude(collider.ClosestPoint(p) - p) < 1e-10f;
}

}  // namespace gr
