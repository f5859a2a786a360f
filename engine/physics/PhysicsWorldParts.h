#pragma once
// What the pieces of the physics world share (PhysicsWorld.cpp, PhysicsShapes.cpp,
// PhysicsEvents.cpp, PhysicsQueries.cpp, CharacterController.cpp); private to engine/physics.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Geometry.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace gr {
namespace physics_detail {

// userIndex of the Bullet objects: what userPointer is.
inline constexpr int kColliderObject = 1;
inline constexpr int kBodyObject = 2;
// Casts and rays with no end still need a finite length for the broadphase.
inline constexpr float kMaxCastDistance = 1e5f;
// A contact counts for OnCollisionEnter once the shapes are this close.
inline constexpr float kContactSlop = 0.01f;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

inline Collider* AsCollider(const btCollisionObject* o) {
    return o && o->getUserIndex() == kColliderObject ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}
inline Rigidbody* AsBody(const btCollisionObject* o) {
    return o && o->getUserIndex() == kBodyObject ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}

inline bool IdLess(const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); }

inline float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }


// GJK distance between two convex shapes (negative: penetration depth). Fills the normal on
// B pointing toward A and the point on B when asked.
float ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                     btVector3* normalOnB = nullptr, btVector3* pointOnB = nullptr);

// --- shapes in world space: colliders and query shapes alike ---------------------------------

// A shape to test: a collider's, or a query's built on the stack.
// A shape to test: a collider's, or a query's built on the stack.
struct Prim {
    ColliderShape kind;
    Vector3 center{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 halfExtents{0};
    float radius = 0;
    Vector3 p0{0}, p1{0};
    const btCollisionShape* shape = nullptr;  // convex, or the scaled mesh
    btTransform transform;
};

Prim PrimOf(const Collider& c, const Collider::WorldShape& w, const btCollisionObject& o, const btCollisionShape* s);
// True when the two shapes touch or overlap.
bool PrimOverlap(const Prim& a, const Prim& b);

// Leaf visitor for the broadphase trees.
// Leaf visitor for the broadphase trees.
template <class F>
struct LeafVisitor : btDbvt::ICollide {
    F f;
    explicit LeafVisitor(F fn) : f(std::move(fn)) {}
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        f(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

// Trigger pairs and contacts sort by their colliders' creation.
template <class P>
bool PairLess(const P& x, const P& y) {
    if (x.a->InstanceId() != y.a->InstanceId()) return x.a->InstanceId() < y.a->InstanceId();
    return x.b->InstanceId() < y.b->InstanceId();
}
template <class P>
bool PairSame(const P& x, const P& y) { return x.a == y.a && x.b == y.b; }

// A query whose layer mask selects at most this many colliders tests them directly.
inline constexpr std::size_t kFewColliders = 32;
// Slab test of a segment (unit direction) against an AABB grown by `grow`.
bool SegmentHitsBox(const Vector3& o, const Vector3& invDir, float length, const Bounds& b, float grow);

}  // namespace physics_detail

using namespace physics_detail;

// Query shapes owned by the caller's stack frame.
struct PhysicsWorld::QueryPrim {
    Prim prim;
    btSphereShape sphere{1};
    std::optional<btBoxShape> box;
    std::optional<btCapsuleShape> capsule;
    Bounds bounds;

    void Sphere(const Vector3& c, float r) {
        prim.kind = ColliderShape::Sphere;
        prim.center = c;
        prim.radius = r;
        sphere.setUnscaledRadius(std::max(r, 1e-6f));
        prim.shape = &sphere;
        prim.transform = MakeTransform(c, Math::kIdentity);
        bounds = Bounds::FromMinMax(c - Vector3(r), c + Vector3(r));
    }
    void Box(const Vector3& c, const Vector3& he, const Quaternion& q) {
        prim.kind = ColliderShape::Box;
        prim.center = c;
        prim.rotation = glm::normalize(q);
        prim.halfExtents = glm::abs(he);
        box.emplace(ToBt(glm::max(prim.halfExtents, Vector3(1e-6f))));
        prim.shape = &*box;
        prim.transform = MakeTransform(c, prim.rotation);
        glm::mat3 m = glm::mat3_cast(prim.rotation);
        Vector3 ext(0);
        for (int i = 0; i < 3; ++i) ext += glm::abs(m[i]) * prim.halfExtents[i];
        bounds = Bounds::FromMinMax(c - ext, c + ext);
    }
    void Capsule(const Vector3& a, const Vector3& b, float r) {
        prim.kind = ColliderShape::Capsule;
        prim.p0 = a;
        prim.p1 = b;
        prim.radius = r;
        prim.center = (a + b) * 0.5f;
        Vector3 axis = b - a;
        float len = Math::Magnitude(axis);
        prim.rotation = len > 1e-6f ? Math::FromToRotation(Math::kUp, axis / len) : Math::kIdentity;
        capsule.emplace(std::max(r, 1e-6f), len);
        prim.shape = &*capsule;
        prim.transform = MakeTransform(prim.center, prim.rotation);
        bounds = Bounds::FromMinMax(glm::min(a, b) - Vector3(r), glm::max(a, b) + Vector3(r));
    }
};

// Bullet-side state that needs full types.
struct PhysicsWorld::Impl {
    struct Filter : btOverlapFilterCallback {
        PhysicsWorld* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return owner->PairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                                      static_cast<btCollisionObject*>(p1->m_clientObject));
        }
    };
    Filter filter;
    btNodeStack aabbStack;
    btAlignedObjectArray<const btDbvtNode*> rayStack;

    // Colliders whose AABB in the trees overlaps `box`, each once.
    template <class F>
    void ForEachInBox(btDbvtBroadphase* bp, const Bounds& box, F&& f) {
        btDbvtVolume vol = btDbvtVolume::FromMM(ToBt(box.Min()), ToBt(box.Max()));
        LeafVisitor visitor([&](const btCollisionObject* o) {
            if (Collider* c = AsCollider(o)) f(c);
        });
        for (auto& set : bp->m_sets) set.collideTVNoStackAlloc(set.m_root, vol, aabbStack, visitor);
    }

    // Colliders whose AABB, grown by `grow`, the segment from..from+dir*length crosses.
    template <class F>
    void ForEachOnRay(btDbvtBroadphase* bp, const Vector3& from, const Vector3& dir, float length, float grow, F&& f) {
        btVector3 rayFrom = ToBt(from), rayTo = ToBt(from + dir * length);
        btVector3 inv;
        for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        unsigned int signs[3] = {inv[0] < 0, inv[1] < 0, inv[2] < 0};
        btVector3 aabbMin(-grow, -grow, -grow), aabbMax(grow, grow, grow);
        LeafVisitor visitor([&](const btCollisionObject* o) {
            if (Collider* c = AsCollider(o)) f(c);
        });
        for (auto& set : bp->m_sets)
            set.rayTestInternal(set.m_root, rayFrom, rayTo, inv, signs, length, aabbMin, aabbMax, rayStack, visitor);
    }
};


template <class F>
bool PhysicsWorld::ForEachInFewLayers(int layerMask, F&& f) {
    std::size_t total = 0;
    for (auto bits = static_cast<std::uint32_t>(layerMask); bits; bits &= bits - 1) {
        total += _byLayer[std::countr_zero(bits)].size();
        if (total > kFewColliders) return false;
    }
    for (auto bits = static_cast<std::uint32_t>(layerMask); bits; bits &= bits - 1)
        for (Collider* c : _byLayer[std::countr_zero(bits)]) f(c);
    return true;
}

template <class F>
void PhysicsWorld::ForEachOnRay(const Vector3& from, const Vector3& dir, float length, float grow, int layerMask,
                                F&& f) {
    Vector3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? kInfinity : 1.0f / dir[i];
    bool few = ForEachInFewLayers(layerMask, [&](Collider* c) {
        if (SegmentHitsBox(from, inv, length, c->_world.bounds, grow)) f(c);
    });
    if (!few) _impl->ForEachOnRay(_broadphase.get(), from, dir, length, grow, f);
}

template <class F>
void PhysicsWorld::ForEachInBox(const Bounds& box, int layerMask, F&& f) {
    bool few = ForEachInFewLayers(layerMask, [&](Collider* c) {
        if (c->_world.bounds.Intersects(box)) f(c);
    });
    if (!few) _impl->ForEachInBox(_broadphase.get(), box, f);
}

}  // namespace gr
