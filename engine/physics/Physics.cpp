/*
 * Forwards static physics calls to the PhysicsWorld of whichever world is current at the moment of
 * the call. Nothing is cached here, so the same call after a change of world reaches the other
 * world's colliders and settings. Most functions pass their arguments straight on; the rest adapt
 * the interface, by turning a buffer query into a single answer, reordering arguments or inverting
 * a flag.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace gr {
namespace {
// The world pointer is dereferenced at once, so a current world has to exist before any function
// of this class is called.
PhysicsWorld& Current() { return World::Current()->System<PhysicsWorld>(); }
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    // The null pointer asks for a yes or no only. The world still looks for the nearest hit, so
    // this costs about the same as the overload that returns it.
    return Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
    // The hit is written only on success; after a miss it still holds whatever the caller had in
    // it.
    return Current().Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
    // The vector is allocated on each call, so code that casts often is better served by the
    // buffer variant.
    return Current().RaycastAll(origin, direction, maxDistance, layerMask, q);
}
int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Current().RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, q);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // A one-element buffer makes the sphere cast keep just the nearest hit. The local copy means
    // the caller's hit changes only when something was struck, the same rule as in Raycast.
    RaycastHit h;
    if (Current().SphereCastNonAlloc(origin, radius, direction, std::span<RaycastHit>(&h, 1), maxDistance, layerMask, q) == 0)
        return false;
    hit = h;
    return true;
}
std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Current().SphereCastAll(origin, radius, direction, maxDistance, layerMask, q);
}
int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask,
                                QueryTriggerInteraction q) {
    return Current().SphereCastNonAlloc(origin, radius, direction, results, maxDistance, layerMask, q);
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    return Current().OverlapSphere(center, radius, layerMask, q);
}
int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction q) {
    return Current().OverlapSphereNonAlloc(center, radius, results, layerMask, q);
}
std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QueryTriggerInteraction q) {
    return Current().OverlapBox(center, halfExtents, orientation, layerMask, q);
}
int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, int layerMask, QueryTriggerInteraction q) {
    // The argument order differs on purpose of the interface: here results comes before
    // orientation so that orientation can have a default, while the world takes orientation first.
    return Current().OverlapBoxNonAlloc(center, halfExtents, orientation, results, layerMask, q);
}
std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                               int layerMask, QueryTriggerInteraction q) {
    return Current().OverlapCapsule(point0, point1, radius, layerMask, q);
}
int Physics::OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                    std::span<Collider*> results, int layerMask, QueryTriggerInteraction q) {
    return Current().OverlapCapsuleNonAlloc(point0, point1, radius, results, layerMask, q);
}
bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q) {
    // One slot is enough to learn whether anything overlaps. Once it is filled, the world runs the
    // exact test only on colliders that sort before the one held. A negative radius finds nothing
    // and gives false.
    Collider* one = nullptr;
    return Current().OverlapSphereNonAlloc(center, radius, std::span<Collider*>(&one, 1), layerMask, q) > 0;
}
void Physics::SyncTransforms() { Current().SyncTransforms(); }
Vector3 Physics::Gravity() { return Current().Gravity(); }
void Physics::SetGravity(const Vector3& g) { Current().SetGravity(g); }
bool Physics::QueriesHitTriggers() { return Current().QueriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { Current().SetQueriesHitTriggers(hit); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // The world answers whether the layers touch, the opposite question, so the result is negated:
    // true here means the pair is ignored.
    return !Current().LayersCollide(layer1, layer2);
}

}  // namespace gr
