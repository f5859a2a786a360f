// World-space shapes of colliders and queries, and the exact overlap tests between them.
#include "engine/physics/PhysicsWorldParts.h"

namespace gr {

namespace physics_detail {

// B pointing toward A and the point on B when asked.
float ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                     btVector3* normalOnB, btVector3* pointOnB) {
    // GJK measures the gap between the two shapes and EPA takes over when they interpenetrate, so
    // the result is signed: positive when apart, zero or below when touching or overlapping.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(a, b, &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    // Without a result the outputs stay untouched, and the huge distance makes callers that test
    // for <= 0 read the shapes as apart.
    if (!out.m_hasResult) return BT_LARGE_FLOAT;
    if (normalOnB) *normalOnB = out.m_normalOnBInWorld;
    if (pointOnB) *pointOnB = out.m_pointInWorld;
    return out.m_distance;
}


// The analytic sizes come from the collider's world shape and the transform from the Bullet
// object. The shape is kept as a raw pointer, so it must outlive the Prim.
Prim PrimOf(const Collider& c, const Collider::WorldShape& w, const btCollisionObject& o, const btCollisionShape* s) {
    Prim p;
    p.kind = c.Shape();
    p.center = w.center;
    p.rotation = w.rotation;
    p.halfExtents = w.halfExtents;
    p.radius = w.radius;
    p.p0 = w.p0;
    p.p1 = w.p1;
    p.shape = s;
    p.transform = o.getWorldTransform();
    return p;
}

namespace {

bool IsConvexKind(ColliderShape k) { return k != ColliderShape::Mesh; }

struct TriangleOverlap : btTriangleCallback {
    const btConvexShape* other;
    btTransform otherTr, meshTr;
    bool hit = false;
    void processTriangle(btVector3* t, int, int) override {
        // The mesh walk goes on after a hit, so the remaining triangles are skipped here at little
        // cost.
        if (hit) return;
        btTriangleShape tri(t[0], t[1], t[2]);
        // The default margin would give the flat triangle a thickness and report contact too
        // early.
        tri.setMargin(0);
        if (ConvexDistance(&tri, meshTr, other, otherTr) <= 0) hit = true;
    }
};

bool MeshOverlap(const Prim& mesh, const Prim& convex) {
    auto* concave = static_cast<const btConcaveShape*>(mesh.shape);
    TriangleOverlap cb;
    cb.other = static_cast<const btConvexShape*>(convex.shape);
    cb.otherTr = convex.transform;
    cb.meshTr = mesh.transform;
    btVector3 mn, mx;
    // The bounds are taken in mesh space, where the triangles live, so just those near the convex
    // shape are visited. A btEmptyShape is also concave and yields no triangles, hence no hit.
    convex.shape->getAabb(mesh.transform.inverse() * convex.transform, mn, mx);
    concave->processAllTriangles(&cb, mn, mx);
    return cb.hit;
}


}  // namespace

bool PrimOverlap(const Prim& a, const Prim& b) {
    using K = ColliderShape;
    if (!IsConvexKind(a.kind) && !IsConvexKind(b.kind)) return false;  // mesh against mesh: not supported
    if (!IsConvexKind(a.kind)) return MeshOverlap(a, b);
    if (!IsConvexKind(b.kind)) return MeshOverlap(b, a);
    // Compares the squared distance from the sphere's center to the nearest point of the other
    // shape. Touching counts: radii 1 and 2 at distance 3 give 9 <= 9.
    auto sphereVs = [](const Prim& s, const Prim& o) -> bool {
        Vector3 q;
        switch (o.kind) {
            case K::Sphere: return Math::SqrMagnitude(s.center - o.center) <= (s.radius + o.radius) * (s.radius + o.radius);
            case K::Capsule: q = geom::ClosestOnSegment(o.p0, o.p1, s.center);
                return Math::SqrMagnitude(s.center - q) <= (s.radius + o.radius) * (s.radius + o.radius);
            case K::Box: q = geom::ClosestOnBox(o.center, o.rotation, o.halfExtents, s.center);
                return Math::SqrMagnitude(s.center - q) <= s.radius * s.radius;
            default: return false;
        }
    };
    if (a.kind == K::Sphere) return sphereVs(a, b);
    if (b.kind == K::Sphere) return sphereVs(b, a);
    if (a.kind == K::Capsule && b.kind == K::Capsule) {
        Vector3 c1, c2;
        geom::ClosestSegmentSegment(a.p0, a.p1, b.p0, b.p1, c1, c2);
        return Math::SqrMagnitude(c1 - c2) <= (a.radius + b.radius) * (a.radius + b.radius);
    }
    // What is left is a box against a box or a capsule.
    return ConvexDistance(static_cast<const btConvexShape*>(a.shape), a.transform,
                          static_cast<const btConvexShape*>(b.shape), b.transform) <= 0;
}

bool SegmentHitsBox(const Vector3& o, const Vector3& invDir, float length, const Bounds& b, float grow) {
    float tmin = 0, tmax = length;
    for (int i = 0; i < 3; ++i) {
        float lo = b.Min()[i] - grow, hi = b.Max()[i] + grow;
        // The segment runs parallel to this slab. Zero times infinity would give NaN, so the
        // origin's position alone decides.
        if (std::isinf(invDir[i])) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        float t1 = (lo - o[i]) * invDir[i], t2 = (hi - o[i]) * invDir[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

}  // namespace physics_detail

}  // namespace gr
