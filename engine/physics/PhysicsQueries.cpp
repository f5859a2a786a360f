// Queries: rays, sphere casts and overlaps against the colliders in the world.
#include "engine/physics/PhysicsWorldParts.h"

namespace gr {

// --- queries -------------------------------------------------------------------------------------

namespace {

// Keeps the first `cap` hits by (distance, creation) in `out`, sorted.
int InsertHit(std::span<RaycastHit> out, int count, const RaycastHit& h) {
    // Ties in distance go to the lower instance id, so the result does not depend on the order in
    // which the broadphase visits colliders.
    auto before = [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->InstanceId() < y.collider->InstanceId();
    };
    int cap = static_cast<int>(out.size());
    if (cap == 0) return 0;
    // A full buffer drops a hit that would sort after its last entry.
    if (count == cap && !before(h, out[count - 1])) return count;
    // Starts at the free slot, or at the last entry when full, and shifts later hits back. With
    // two slots holding 3 and 7, a hit at 5 overwrites the 7 and the count stays 2.
    int i = count < cap ? count : cap - 1;
    while (i > 0 && before(h, out[i - 1])) {
        out[i] = out[i - 1];
        --i;
    }
    out[i] = h;
    return count < cap ? count + 1 : count;
}

int InsertCollider(std::span<Collider*> out, int count, Collider* c) {
    // The same bounded insertion as InsertHit, ordered by id alone, so a short buffer ends up with
    // the first colliders in that order whatever the visiting order was.
    int cap = static_cast<int>(out.size());
    if (cap == 0) return 0;
    if (count == cap && !IdLess(c, out[count - 1])) return count;
    int i = count < cap ? count : cap - 1;
    while (i > 0 && IdLess(c, out[i - 1])) {
        out[i] = out[i - 1];
        --i;
    }
    out[i] = c;
    return count < cap ? count + 1 : count;
}

// A ray against one collider (unit direction).
bool RayAgainst(const Collider& c, const Collider::WorldShape& w, const btCollisionObject& o, const Vector3& origin,
                const Vector3& dir, float maxDistance, RaycastHit& hit) {
    float t = 0;
    Vector3 n(0);
    bool ok = false;
    switch (c.Shape()) {
        case ColliderShape::Sphere: ok = geom::RaySphere(origin, dir, w.center, w.radius, maxDistance, t, n); break;
        case ColliderShape::Box: ok = geom::RayBox(origin, dir, w.center, w.rotation, w.halfExtents, maxDistance, t, n); break;
        case ColliderShape::Capsule: ok = geom::RayCapsule(origin, dir, w.p0, w.p1, w.radius, maxDistance, t, n); break;
        case ColliderShape::Mesh: {
            // Bullet needs a finite end point, and maxDistance may be infinity.
            float len = std::min(maxDistance, kMaxCastDistance);
            btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            btTransform tf(btQuaternion::getIdentity(), from), tt(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(tf, tt, const_cast<btCollisionObject*>(&o), o.getCollisionShape(),
                                            o.getWorldTransform(), cb);
            if (cb.hasHit()) {
                ok = true;
                // The fraction runs from start to end, so it is scaled back to a distance: 0.25 of
                // a 40 unit ray is 10.
                t = cb.m_closestHitFraction * len;
                n = Math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
            }
            break;
        }
    }
    // On a miss the caller's hit stays untouched.
    if (!ok) return false;
    hit.point = origin + dir * t;
    hit.normal = n;
    hit.distance = t;
    hit.collider = const_cast<Collider*>(&c);
    return true;
}

}  // namespace


bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q) {
    // Uses the buffer query with a single slot, which leaves the nearest hit in it.
    RaycastHit best;
    int n = RaycastNonAlloc(origin, direction, std::span<RaycastHit>(&best, 1), maxDistance, layerMask, q);
    if (n && hit) *hit = best;
    return n > 0;
}

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                                  float maxDistance, int layerMask, QueryTriggerInteraction q) {
    Vector3 dir = Math::SafeNormalize(direction);
    // Written as a negated comparison so that NaN is rejected along with negative distances;
    // infinity passes.
    if (Math::IsNearlyZero(dir) || !(maxDistance >= 0) || results.empty()) return 0;
    // Has to come before the traversal, which reads the world shapes and the broadphase that moved
    // nodes leave out of date.
    SyncIfNeeded();
    // The cap gives the broadphase walk a finite length.
    float len = std::min(maxDistance, kMaxCastDistance);
    int count = 0;
    ForEachOnRay(origin, dir, len, 0, layerMask, [&](Collider* c) {
        if (!Queryable(c, layerMask, q)) return;
        // With a full buffer only nearer hits matter.
        float limit = count == static_cast<int>(results.size()) ? results[count - 1].distance : maxDistance;
        RaycastHit h;
        // The primitive tests accept a hit exactly at the limit, so an equally distant collider
        // still reaches InsertHit, where the id decides.
        if (RayAgainst(*c, c->_world, *c->_object, origin, dir, limit, h)) count = InsertHit(results, count, h);
    });
    return count;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction q) {
    // Each collider gives at most one hit, so one slot per collider holds them all, and the result
    // is then trimmed to the number written.
    std::vector<RaycastHit> out(std::max<std::size_t>(16, _colliders.size()));
    out.resize(static_cast<std::size_t>(RaycastNonAlloc(origin, direction, out, maxDistance, layerMask, q)));
    return out;
}

int PhysicsWorld::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                     std::span<RaycastHit> results, float maxDistance, int layerMask,
                                     QueryTriggerInteraction q) {
    Vector3 dir = Math::SafeNormalize(direction);
    // A radius of zero is allowed and acts like a ray; negative and NaN radii find nothing.
    if (Math::IsNearlyZero(dir) || !(maxDistance >= 0) || results.empty() || !(radius >= 0)) return 0;
    SyncIfNeeded();
    float len = std::min(maxDistance, kMaxCastDistance);
    QueryPrim start;
    start.Sphere(origin, radius);
    // The minimum keeps Bullet's shape from having no size when the radius is 0. The contact point
    // below still uses the caller's radius.
    btSphereShape cast(std::max(radius, 1e-4f));
    btTransform from = MakeTransform(origin, Math::kIdentity), to = MakeTransform(origin + dir * len, Math::kIdentity);
    int count = 0;
    // The radius is passed along because the moving sphere can touch colliders that its centre
    // line misses.
    ForEachOnRay(origin, dir, len, radius, layerMask, [&](Collider* c) {
        if (!Queryable(c, layerMask, q)) return;
        const auto& w = c->_world;
        // What the sphere already touches at its start is not hit.
        if (PrimOverlap(start.prim, PrimOf(*c, w, *c->_object, c->_shape.get()))) return;
        RaycastHit h;
        h.collider = c;
        float t;
        Vector3 n;
        // Sweeping a sphere against a round shape equals casting a ray at that shape grown by the
        // sphere's radius. A 0.5 sphere aimed at a unit sphere 10 away meets a radius of 1.5, so t
        // = 8.5.
        if (c->Shape() == ColliderShape::Sphere) {
            if (!geom::RaySphere(origin, dir, w.center, w.radius + radius, len, t, n)) return;
        } else if (c->Shape() == ColliderShape::Capsule) {
            if (!geom::RayCapsule(origin, dir, w.p0, w.p1, w.radius + radius, len, t, n)) return;
        } else {
            // Growing a box or a mesh would round its edges and corners, so these are swept by
            // Bullet, whose fraction is scaled to a distance as for rays.
            btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
            btCollisionWorld::objectQuerySingle(&cast, from, to, c->_object.get(), c->_object->getCollisionShape(),
                                                c->_object->getWorldTransform(), cb, 0);
            if (!cb.hasHit()) return;
            t = cb.m_closestHitFraction * len;
            n = Math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
        }
        h.distance = t;
        h.normal = n;
        // At impact the sphere's centre is at t and the normal points back toward it, so one
        // radius against the normal lies the surface point. In the example above that is 8.5 + 0.5
        // = 9.
        h.point = origin + dir * t - n * radius;
        count = InsertHit(results, count, h);
    });
    return count;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, int layerMask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> out(std::max<std::size_t>(16, _colliders.size()));
    out.resize(static_cast<std::size_t>(SphereCastNonAlloc(origin, radius, direction, out, maxDistance, layerMask, q)));
    return out;
}

int PhysicsWorld::OverlapWith(const QueryPrim& qp, std::span<Collider*> results, int layerMask,
                              QueryTriggerInteraction q) {
    // Shared by the overlap queries, which check their input and sync first. Candidates pass
    // filters of rising cost: layer and trigger rules, bounds, buffer order, then the exact shape
    // test.
    int count = 0;
    ForEachInBox(qp.bounds, layerMask, [&](Collider* c) {
        if (!Queryable(c, layerMask, q)) return;
        if (!c->_world.bounds.Intersects(qp.bounds)) return;
        // When the buffer is full, a collider that sorts after the last entry could not be kept,
        // so its exact test is skipped. Callers must rule out an empty span, or results[count - 1]
        // would read before the buffer.
        if (count == static_cast<int>(results.size()) && !IdLess(c, results[count - 1])) return;
        if (PrimOverlap(qp.prim, PrimOf(*c, c->_world, *c->_object, c->_shape.get())))
            count = InsertCollider(results, count, c);
    });
    return count;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                        int layerMask, QueryTriggerInteraction q) {
    // Negative and NaN radii end here with 0, before any sync is done.
    if (results.empty() || !(radius >= 0)) return 0;
    SyncIfNeeded();
    QueryPrim qp;
    qp.Sphere(center, radius);
    return OverlapWith(qp, results, layerMask, q);
}

int PhysicsWorld::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                     std::span<Collider*> results, int layerMask, QueryTriggerInteraction q) {
    if (results.empty()) return 0;
    SyncIfNeeded();
    QueryPrim qp;
    qp.Box(center, halfExtents, orientation);
    return OverlapWith(qp, results, layerMask, q);
}

int PhysicsWorld::OverlapCapsuleNonAlloc(const Vector3& p0, const Vector3& p1, float radius,
                                         std::span<Collider*> results, int layerMask, QueryTriggerInteraction q) {
    if (results.empty() || !(radius >= 0)) return 0;
    SyncIfNeeded();
    QueryPrim qp;
    qp.Capsule(p0, p1, radius);
    return OverlapWith(qp, results, layerMask, q);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
    // One slot per collider is enough for every possible result. In a world without colliders the
    // span is empty and the query returns 0 at once.
    std::vector<Collider*> out(_colliders.size());
    out.resize(static_cast<std::size_t>(OverlapSphereNonAlloc(center, radius, out, layerMask, q)));
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation, int layerMask,
                                                QueryTriggerInteraction q) {
    std::vector<Collider*> out(_colliders.size());
    out.resize(static_cast<std::size_t>(OverlapBoxNonAlloc(center, halfExtents, orientation, out, layerMask, q)));
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vector3& p0, const Vector3& p1, float radius,
                                                    int layerMask, QueryTriggerInteraction q) {
    std::vector<Collider*> out(_colliders.size());
    out.resize(static_cast<std::size_t>(OverlapCapsuleNonAlloc(p0, p1, radius, out, layerMask, q)));
    return out;
}

bool PhysicsWorld::RaycastCollider(const Collider& c, const Vector3& origin, const Vector3& direction,
                                   RaycastHit& hit, float maxDistance) {
    Vector3 dir = Math::SafeNormalize(direction);
    // Only this one collider is tested, with no layer or trigger filter. It must belong to this
    // world, since its world shape and Bullet object are read directly.
    if (Math::IsNearlyZero(dir) || !(maxDistance >= 0) || c._physics != this) return false;
    // The collider's node may have moved since the last sync, and the test would then use its old
    // pose.
    SyncIfNeeded();
    return RayAgainst(c, c._world, *c._object, origin, dir, maxDistance, hit);
}

}  // namespace gr
