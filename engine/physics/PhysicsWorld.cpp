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
namespace {

// userIndex of the Bullet objects: what userPointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
// Casts and rays with no end still need a finite length for the broadphase.
constexpr float kMaxCastDistance = 1e5f;
// A contact counts for OnCollisionEnter once the shapes are this close.
constexpr float kContactSlop = 0.01f;

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

Collider* AsCollider(const btCollisionObject* o) {
    return o && o->getUserIndex() == kColliderObject ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}
Rigidbody* AsBody(const btCollisionObject* o) {
    return o && o->getUserIndex() == kBodyObject ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}

bool IdLess(const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); }

float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// Pairs of colliders are tested by this code after the step, never by Bullet's narrow phase.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getUserIndex() == kColliderObject && b->getUserIndex() == kColliderObject) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// GJK distance between two convex shapes (negative: penetration depth). Fills the normal on
// B pointing toward A and the point on B when asked.
float ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                     btVector3* normalOnB = nullptr, btVector3* pointOnB = nullptr) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(a, b, &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    if (!out.m_hasResult) return BT_LARGE_FLOAT;
    if (normalOnB) *normalOnB = out.m_normalOnBInWorld;
    if (pointOnB) *pointOnB = out.m_pointInWorld;
    return out.m_distance;
}

// --- shapes in world space: colliders and query shapes alike ---------------------------------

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

bool IsConvexKind(ColliderShape k) { return k != ColliderShape::Mesh; }

struct TriangleOverlap : btTriangleCallback {
    const btConvexShape* other;
    btTransform otherTr, meshTr;
    bool hit = false;
    void processTriangle(btVector3* t, int, int) override {
        if (hit) return;
        btTriangleShape tri(t[0], t[1], t[2]);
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
    convex.shape->getAabb(mesh.transform.inverse() * convex.transform, mn, mx);
    concave->processAllTriangles(&cb, mn, mx);
    return cb.hit;
}

// True when the two shapes touch or overlap.
bool PrimOverlap(const Prim& a, const Prim& b) {
    using K = ColliderShape;
    if (!IsConvexKind(a.kind) && !IsConvexKind(b.kind)) return false;  // mesh against mesh: not supported
    if (!IsConvexKind(a.kind)) return MeshOverlap(a, b);
    if (!IsConvexKind(b.kind)) return MeshOverlap(b, a);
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
    return ConvexDistance(static_cast<const btConvexShape*>(a.shape), a.transform,
                          static_cast<const btConvexShape*>(b.shape), b.transform) <= 0;
}

}  // namespace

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

namespace {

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

}  // namespace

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


namespace {
template <class P>
bool PairLess(const P& x, const P& y) {
    if (x.a->InstanceId() != y.a->InstanceId()) return x.a->InstanceId() < y.a->InstanceId();
    return x.b->InstanceId() < y.b->InstanceId();
}
template <class P>
bool PairSame(const P& x, const P& y) { return x.a == y.a && x.b == y.b; }
}  // namespace

// --- construction --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : _world(world), _impl(std::make_unique<Impl>()) {
    _matrix.fill(~0u);
    _config = new btDefaultCollisionConfiguration();
    _dispatcher = new btCollisionDispatcher(_config);
    _dispatcher->setNearCallback(&NearCallback);
    _broadphase = new btDbvtBroadphase();
    _solver = new btSequentialImpulseConstraintSolver();
    _dynamics = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _solver, _config);
    _dynamics->setGravity(ToBt(_gravity));
    _dynamics->setForceUpdateAllAabbs(false);
    _impl->filter.owner = this;
    _dynamics->getPairCache()->setOverlapFilterCallback(&_impl->filter);
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : _colliders) {
        _dynamics->removeCollisionObject(c->_object.get());
        c->_physics = nullptr;
        c->_body = nullptr;
    }
    for (Rigidbody* b : _bodies) {
        if (b->_inDynamics) _dynamics->removeRigidBody(b->_body.get());
        b->_inDynamics = false;
        b->_physics = nullptr;
        b->_colliders.clear();
        b->_children.clear();
    }
    delete _dynamics;
    delete _solver;
    delete _broadphase;
    delete _dispatcher;
    delete _config;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    _gravity = g;
    _dynamics->setGravity(ToBt(g));
    for (Rigidbody* b : _bodies)
        if (b->_inDynamics && b->_useGravity && !b->_kinematic) {
            b->_body->setGravity(ToBt(g));
            b->_body->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", layer1, layer2);
        return;
    }
    std::uint32_t before1 = _matrix[layer1], before2 = _matrix[layer2];
    if (ignore) {
        _matrix[layer1] &= ~(1u << layer2);
        _matrix[layer2] &= ~(1u << layer1);
    } else {
        _matrix[layer1] |= 1u << layer2;
        _matrix[layer2] |= 1u << layer1;
    }
    if (before1 == _matrix[layer1] && before2 == _matrix[layer2]) return;
    // Existing broadphase pairs were filtered with the old matrix: filter everything again.
    for (Collider* c : _colliders) Refilter(c->_object.get());
    for (Rigidbody* b : _bodies) b->_dirty = true;
    _anyShapeDirty = true;
}

// --- filtering -----------------------------------------------------------------------------

bool PhysicsWorld::PairAllowed(const btCollisionObject* oa, const btCollisionObject* ob) const {
    Collider* ca = AsCollider(oa);
    Collider* cb = AsCollider(ob);
    Rigidbody* ra = AsBody(oa);
    Rigidbody* rb = AsBody(ob);
    if (ca && cb) {
        if (!ca->_trigger && !cb->_trigger) return false;
        if (!LayersCollide(ca->_layer, cb->_layer)) return false;
        // Parts of one body, or of one node without a body, never touch each other.
        const void* ownerA = ca->_body ? static_cast<const void*>(ca->_body) : static_cast<const void*>(ca->GetNode());
        const void* ownerB = cb->_body ? static_cast<const void*>(cb->_body) : static_cast<const void*>(cb->GetNode());
        return ownerA != ownerB;
    }
    if (ra && rb) {
        if (ra->_kinematic && rb->_kinematic) return false;
        return (ra->_collideMask & rb->_layerBits) != 0;
    }
    Rigidbody* r = ra ? ra : rb;
    Collider* c = ca ? ca : cb;
    if (!r || !c) return false;
    // A body meets static solid colliders; its own colliders and triggers are handled apart.
    if (r->_kinematic || c->_body || c->_trigger) return false;
    return ((r->_collideMask >> c->_layer) & 1u) != 0;
}

void PhysicsWorld::Refilter(btCollisionObject* o) {
    if (!o || !o->getBroadphaseHandle()) return;
    if (Collider* c = AsCollider(o)) c->_changedRun = _pairRun;
    if (auto* body = btRigidBody::upcast(o)) {
        _dynamics->removeRigidBody(body);
        _dynamics->addRigidBody(body, 1, -1);
    } else {
        _dynamics->removeCollisionObject(o);
        _dynamics->addCollisionObject(o, 1, -1);
    }
}

bool PhysicsWorld::Queryable(const Collider* c, int layerMask, QueryTriggerInteraction q) const {
    if (!((static_cast<std::uint32_t>(layerMask) >> (c->_layer & 31)) & 1u)) return false;
    if (c->_trigger) {
        if (q == QueryTriggerInteraction::Ignore) return false;
        if (q == QueryTriggerInteraction::UseGlobal && !_queriesHitTriggers) return false;
    }
    return true;
}

// --- registration --------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    c->_physics = this;
    ++c->_epoch;
    c->_layer = c->node().Layer() & 31;
    auto it = std::lower_bound(_colliders.begin(), _colliders.end(), c, IdLess);
    _colliders.insert(it, c);
    _byLayer[c->_layer].push_back(c);
    if (!c->_object) {
        c->_object = std::make_unique<btCollisionObject>();
        c->_object->setUserIndex(kColliderObject);
        c->_object->setUserPointer(c);
    }
    BuildShape(c);
    UpdateColliderPose(c);
    c->_body = nullptr;
    // The nearest body above; a body enabled later finds it again.
    for (Node* n = c->GetNode(); n && !c->_body; n = n->Parent())
        for (auto& comp : n->Components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && !b->IsDestroyed() && b->InWorld()) {
                c->_body = b;
                break;
            }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->_trigger || c->_body) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->_object->setCollisionFlags(flags);
    c->_object->setActivationState(ISLAND_SLEEPING);
    if (c->_body) {
        auto& list = c->_body->_colliders;
        list.insert(std::lower_bound(list.begin(), list.end(), c, IdLess), c);
        c->_body->_dirty = true;
        _anyShapeDirty = true;
    }
    _dynamics->addCollisionObject(c->_object.get(), 1, -1);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->_physics != this) return;
    _dynamics->removeCollisionObject(c->_object.get());
    std::erase(_colliders, c);
    std::erase(_byLayer[c->_layer], c);
    if (c->_body) {
        std::erase(c->_body->_colliders, c);
        c->_body->_dirty = true;
        _anyShapeDirty = true;
        c->_body = nullptr;
    }
    c->_physics = nullptr;
    c->_compoundIndex = -1;
    std::erase_if(_contacts, [&](const Contact& k) { return k.a == c || k.b == c; });
    // Leaving while inside: the other side hears it now; this side hears nothing more.
    std::vector<Collider*> others;
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->a == c || it->b == c) {
            others.push_back(it->a == c ? it->b : it->a);
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
    // A world being shut down tells nobody: everything is going away together.
    if (_world.IsQuitting() || _world.IsTearingDown()) return;
    for (Collider* other : others)
        if (other->_physics == this) SendTrigger(other, c, 2);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    c->_shapeDirty = true;
    _anyShapeDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    b->_physics = this;
    auto it = std::lower_bound(_bodies.begin(), _bodies.end(), b,
                               [](const Rigidbody* x, const Rigidbody* y) { return x->InstanceId() < y->InstanceId(); });
    _bodies.insert(it, b);
    b->_dirty = true;
    _structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    if (b->_physics != this) return;
    if (b->_inDynamics) {
        b->_velocity = FromBt(b->_body->getLinearVelocity());
        b->_angularVelocity = FromBt(b->_body->getAngularVelocity());
        _dynamics->removeRigidBody(b->_body.get());
        b->_inDynamics = false;
    }
    std::erase(_bodies, b);
    b->_physics = nullptr;
    // Its colliders stay where they are, static or with the next body above.
    std::vector<Collider*> colliders = b->_colliders;
    for (Collider* c : colliders) SetColliderBody(c, nullptr);
    b->_colliders.clear();
    b->_children.clear();
    _structureDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
    b->_dirty = true;
    _anyShapeDirty = true;
}

// --- keeping Bullet in step with the nodes ---------------------------------------------------

void PhysicsWorld::BuildShape(Collider* c) {
    c->_shapeDirty = false;
    switch (c->Shape()) {
        case ColliderShape::Box:
            c->_shape = std::make_unique<btBoxShape>(ToBt(glm::max(c->_size * 0.5f, Vector3(1e-4f))));
            break;
        case ColliderShape::Sphere: c->_shape = std::make_unique<btSphereShape>(std::max(c->_radius, 1e-4f)); break;
        case ColliderShape::Capsule: c->_shape = std::make_unique<btCapsuleShape>(1.0f, 1.0f); break;
        case ColliderShape::Mesh: {
            auto* m = static_cast<MeshCollider*>(c);
            if (m->_meshShape) c->_shape = std::make_unique<btScaledBvhTriangleMeshShape>(m->_meshShape.get(), btVector3(1, 1, 1));
            else c->_shape = std::make_unique<btEmptyShape>();
            break;
        }
    }
    c->_world.radius = -1;
    c->_world.halfHeight = -1;  // capsule: rebuild its Bullet shape at the next pose update
    if (c->_object) {
        c->_object->setCollisionShape(c->_shape.get());
        if (c->_object->getBroadphaseHandle())
            _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(c->_object->getBroadphaseHandle(), _dispatcher);
    }
    if (c->_body) c->_body->_dirty = true;
    c->_poseVersion = 0;
}

void PhysicsWorld::UpdateColliderPose(Collider* c) {
    Node& n = c->node();
    Collider::WorldShape& w = c->_world;
    Vector3 s = glm::abs(n.LossyScale());
    Quaternion rot = c->_upright ? Math::kIdentity : n.Rotation();
    w.rotation = rot;
    w.center = n.TransformPoint(c->_center);
    btTransform tr = MakeTransform(w.center, rot);
    switch (c->Shape()) {
        case ColliderShape::Box: {
            w.halfExtents = c->_size * 0.5f * s;
            c->_shape->setLocalScaling(ToBt(glm::max(s, Vector3(1e-4f))));
            glm::mat3 m = glm::mat3_cast(rot);
            Vector3 ext(0);
            for (int i = 0; i < 3; ++i) ext += glm::abs(m[i]) * w.halfExtents[i];
            w.bounds = Bounds::FromMinMax(w.center - ext, w.center + ext);
            break;
        }
        case ColliderShape::Sphere: {
            w.radius = c->_radius * MaxComponent(s);
            static_cast<btSphereShape*>(c->_shape.get())->setUnscaledRadius(std::max(w.radius, 1e-4f));
            w.bounds = Bounds::FromMinMax(w.center - Vector3(w.radius), w.center + Vector3(w.radius));
            break;
        }
        case ColliderShape::Capsule: {
            int axis = c->_direction;
            float r = c->_radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float half = std::max(c->_height * s[axis] * 0.5f, r);
            Vector3 localAxis(0);
            localAxis[axis] = 1;
            Vector3 dir = rot * localAxis;
            w.p0 = w.center - dir * (half - r);
            w.p1 = w.center + dir * (half - r);
            if (std::abs(r - w.radius) > 1e-6f || std::abs(half - w.halfHeight) > 1e-6f) {
                // Bullet's capsule keeps its size at construction: a new size is a new shape.
                w.radius = r;
                w.halfHeight = half;
                std::unique_ptr<btCollisionShape> shape;
                float rr = std::max(r, 1e-4f), hh = 2 * (half - r);
                if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(rr, hh);
                else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(rr, hh);
                else shape = std::make_unique<btCapsuleShape>(rr, hh);
                c->_object->setCollisionShape(shape.get());
                if (c->_object->getBroadphaseHandle())
                    _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(c->_object->getBroadphaseHandle(), _dispatcher);
                if (c->_body) {
                    c->_body->_dirty = true;  // its compound still points at the old shape
                    _anyShapeDirty = true;
                }
                c->_shape = std::move(shape);
            }
            w.bounds = Bounds::FromMinMax(glm::min(w.p0, w.p1) - Vector3(r), glm::max(w.p0, w.p1) + Vector3(r));
            break;
        }
        case ColliderShape::Mesh: {
            w.position = n.Position();
            w.scale = n.LossyScale();
            tr = MakeTransform(w.position, rot);
            c->_shape->setLocalScaling(ToBt(w.scale));
            btVector3 mn, mx;
            c->_shape->getAabb(tr, mn, mx);
            w.bounds = Bounds::FromMinMax(FromBt(mn), FromBt(mx));
            break;
        }
    }
    c->_object->setWorldTransform(tr);
    if (c->_object->getBroadphaseHandle()) _dynamics->updateSingleAabb(c->_object.get());
    c->_poseVersion = n.PoseVersion();
    c->_changedRun = _pairRun;
}

void PhysicsWorld::ResolveBodies() {
    _structureDirty = false;
    for (Collider* c : _colliders) {
        Rigidbody* found = nullptr;
        for (Node* n = c->GetNode(); n && !found; n = n->Parent())
            for (auto& comp : n->Components())
                if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && !b->IsDestroyed() && b->_physics == this) {
                    found = b;
                    break;
                }
        if (found != c->_body) SetColliderBody(c, found);
    }
}

void PhysicsWorld::SetColliderBody(Collider* c, Rigidbody* body) {
    if (c->_body) {
        std::erase(c->_body->_colliders, c);
        c->_body->_dirty = true;
    }
    c->_body = body;
    c->_compoundIndex = -1;
    if (body) {
        auto& list = body->_colliders;
        list.insert(std::lower_bound(list.begin(), list.end(), c, IdLess), c);
        body->_dirty = true;
    }
    // Static solid colliders are what bodies bounce off; the rest only report.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->_trigger || c->_body) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->_object->setCollisionFlags(flags);
    Refilter(c->_object.get());
    _anyShapeDirty = true;
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
    b->_dirty = false;
    Node& n = b->node();
    bool wasIn = b->_inDynamics;
    if (!b->_body) {
        btRigidBody::btRigidBodyConstructionInfo info(b->_mass, nullptr, nullptr);
        b->_body = std::make_unique<btRigidBody>(info);
        b->_body->setUserIndex(kBodyObject);
        b->_body->setUserPointer(b);
    }
    btRigidBody* body = b->_body.get();
    if (wasIn && !(body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) {
        b->_velocity = FromBt(body->getLinearVelocity());
        b->_angularVelocity = FromBt(body->getAngularVelocity());
    }
    if (wasIn) {
        _dynamics->removeRigidBody(body);
        b->_inDynamics = false;
    }
    b->_children.clear();
    b->_layerBits = 0;
    b->_collideMask = 0;
    // Solid colliders make the body's shape; a mesh only on a kinematic body.
    float volume = 0;
    Vector3 weighted(0);
    for (Collider* c : b->_colliders) {
        c->_compoundIndex = -1;
        if (c->_trigger) continue;
        if (c->Shape() == ColliderShape::Mesh && !b->_kinematic) continue;
        if (c->node().PoseVersion() != c->_poseVersion) UpdateColliderPose(c);
        b->_children.push_back(c);
        b->_layerBits |= 1u << c->_layer;
        b->_collideMask |= _matrix[c->_layer];
        const auto& w = c->_world;
        float v = 1e-6f;
        switch (c->Shape()) {
            case ColliderShape::Box: v += 8 * w.halfExtents.x * w.halfExtents.y * w.halfExtents.z; break;
            case ColliderShape::Sphere: v += 4.18879f * w.radius * w.radius * w.radius; break;
            case ColliderShape::Capsule:
                v += 4.18879f * w.radius * w.radius * w.radius + Math::kPi * w.radius * w.radius * Math::Distance(w.p0, w.p1);
                break;
            case ColliderShape::Mesh: break;
        }
        volume += v;
        weighted += n.InverseTransformPoint(w.center) * v;
    }
    if (!b->_customCom) b->_com = volume > 0 ? weighted / volume : Vector3(0);
    Vector3 nodePos = n.Position();
    Quaternion nodeRot = n.Rotation();
    Vector3 worldCom = n.TransformPoint(b->_com);
    b->_comOffset = glm::inverse(nodeRot) * (worldCom - nodePos);
    btTransform bodyTr = MakeTransform(worldCom, nodeRot);
    btTransform invBody = bodyTr.inverse();

    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->_children.size()));
    for (std::size_t i = 0; i < b->_children.size(); ++i) {
        Collider* c = b->_children[i];
        compound->addChildShape(invBody * c->_object->getWorldTransform(), c->_shape.get());
        c->_compoundIndex = static_cast<int>(i);
    }
    body->setCollisionShape(compound.get());
    b->_compound = std::move(compound);

    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b->_kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        float mass = std::max(b->_mass, 1e-4f);
        if (!b->_children.empty()) b->_compound->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(mass, mass, mass) * 0.1f;
        body->setMassProps(mass, inertia);
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
    }
    body->setDamping(0, 0);
    int bflags = body->getFlags();
    if (b->_useGravity && !b->_kinematic) body->setFlags(bflags & ~BT_DISABLE_WORLD_GRAVITY);
    else {
        body->setFlags(bflags | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    body->setWorldTransform(bodyTr);
    body->setInterpolationWorldTransform(bodyTr);
    body->updateInertiaTensor();
    if (b->_kinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setLinearVelocity(ToBt(b->_velocity));
        body->setAngularVelocity(ToBt(b->_angularVelocity));
    }
    _dynamics->addRigidBody(body, 1, -1);
    b->_inDynamics = true;
    b->_poseVersion = n.PoseVersion();
}

void PhysicsWorld::SyncIfNeeded() {
    if (_structureDirty || _anyShapeDirty || Node::AnyPoseVersion() != _syncedPoseVersion ||
        Node::AnyHierarchyVersion() != _syncedHierarchyVersion)
        SyncTransforms();
}

void PhysicsWorld::SyncTransforms() {
    if (Node::AnyHierarchyVersion() != _syncedHierarchyVersion) {
        _syncedHierarchyVersion = Node::AnyHierarchyVersion();
        _structureDirty = true;
    }
    if (_structureDirty) ResolveBodies();
    _anyShapeDirty = false;
    for (Collider* c : _colliders) {
        if (c->_shapeDirty) BuildShape(c);
        int layer = c->node().Layer() & 31;
        if (layer != c->_layer) {
            std::erase(_byLayer[c->_layer], c);
            _byLayer[layer].push_back(c);
            c->_layer = layer;
            Refilter(c->_object.get());
            if (c->_body) c->_body->_dirty = true;
        }
        if (c->node().PoseVersion() != c->_poseVersion) UpdateColliderPose(c);
    }
    for (Rigidbody* b : _bodies) {
        if (b->_dirty) {
            RebuildBody(b);
            continue;
        }
        Node& n = b->node();
        if (n.PoseVersion() == b->_poseVersion) continue;
        // The node was moved by the game: the body goes where the node is.
        Quaternion rot = n.Rotation();
        btTransform tr = MakeTransform(n.Position() + rot * b->_comOffset, rot);
        btRigidBody* body = b->_body.get();
        body->setWorldTransform(tr);
        if (!b->_kinematic) {
            body->setInterpolationWorldTransform(tr);
            body->activate(true);
        }
        _dynamics->updateSingleAabb(body);
        // Colliders on child nodes may have moved relative to the body.
        btTransform inv = tr.inverse();
        bool childMoved = false;
        for (Collider* c : b->_children) {
            if (c->GetNode() == &n || c->_compoundIndex < 0) continue;
            btTransform rel = inv * c->_object->getWorldTransform();
            const btTransform& old = b->_compound->getChildTransform(c->_compoundIndex);
            if ((rel.getOrigin() - old.getOrigin()).length2() > 1e-8f ||
                std::abs(rel.getRotation().dot(old.getRotation())) < 1 - 1e-6f) {
                b->_compound->updateChildTransform(c->_compoundIndex, rel, false);
                childMoved = true;
            }
        }
        if (childMoved) b->_compound->recalculateLocalAabb();
        b->_poseVersion = n.PoseVersion();
    }
    _syncedPoseVersion = Node::AnyPoseVersion();
}

void PhysicsWorld::WriteBackBodies() {
    for (Rigidbody* b : _bodies) {
        if (!b->_inDynamics) continue;
        Node& n = b->node();
        btRigidBody* body = b->_body.get();
        bool moved = b->_hasMovePosition || b->_hasMoveRotation;
        b->_hasMovePosition = b->_hasMoveRotation = false;
        if (b->_kinematic ? !moved : !body->isActive()) continue;
        const btTransform& tr = body->getWorldTransform();
        Quaternion rot = glm::normalize(FromBt(tr.getRotation()));
        n.SetPositionAndRotation(FromBt(tr.getOrigin()) - rot * b->_comOffset, rot);
        b->_poseVersion = n.PoseVersion();
    }
}

// --- the fixed step ----------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    SyncIfNeeded();
    for (Rigidbody* b : _bodies) {
        if (!b->_inDynamics) continue;
        btRigidBody* body = b->_body.get();
        if (b->_hasMovePosition || b->_hasMoveRotation) {
            Quaternion rot = b->_hasMoveRotation ? b->_moveRotation : b->node().Rotation();
            Vector3 pos = b->_hasMovePosition ? b->_movePosition : b->node().Position();
            btTransform tr = MakeTransform(pos + rot * b->_comOffset, rot);
            body->setWorldTransform(tr);
            if (!b->_kinematic) {
                body->setInterpolationWorldTransform(tr);
                body->activate(true);
            }
        }
        if (b->_kinematic) continue;
        if (auto* cf = b->node().GetComponent<ConstantForce>(); cf && cf->IsActiveAndEnabled()) {
            btMatrix3x3 basis = body->getWorldTransform().getBasis();
            btVector3 f = ToBt(cf->Force) + basis * ToBt(cf->RelativeForce);
            btVector3 t = ToBt(cf->Torque) + basis * ToBt(cf->RelativeTorque);
            if (!f.fuzzyZero() || !t.fuzzyZero()) {
                body->applyCentralForce(f);
                body->applyTorque(t);
                body->activate();
            }
        }
        if (!Math::IsNearlyZero(b->_pendingAngularVelocityChange)) {
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(b->_pendingAngularVelocityChange));
            b->_pendingAngularVelocityChange = Vector3(0);
        }
        if (body->isActive()) {
            if (b->_drag > 0) body->setLinearVelocity(body->getLinearVelocity() * (1.0f / (1.0f + b->_drag * dt)));
            if (b->_angularDrag > 0)
                body->setAngularVelocity(body->getAngularVelocity() * (1.0f / (1.0f + b->_angularDrag * dt)));
        }
    }
    _dynamics->stepSimulation(dt, 0, dt);
    WriteBackBodies();
    SyncIfNeeded();
    ComputeTriggerPairs();
    DeliverTriggers();
    DeliverCollisions();
}

void PhysicsWorld::ComputeTriggerPairs() {
    _newPairs.clear();
    // A pair where neither side moved or changed since the last pass keeps its last answer
    // (static triggers over static props are most pairs, and cost nothing then).
    const std::uint64_t lastRun = _pairRun++;
    btBroadphasePairArray& pairs = _broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* oa = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* ob = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        Collider* a = AsCollider(oa);
        Collider* b = AsCollider(ob);
        if (!a || !b || !PairAllowed(oa, ob)) continue;
        if (IdLess(b, a)) std::swap(a, b);
        Pair pair{a, b, a->_epoch, b->_epoch};
        if (a->_changedRun < lastRun && b->_changedRun < lastRun) {
            if (std::binary_search(_pairs.begin(), _pairs.end(), pair, PairLess<Pair>)) _newPairs.push_back(pair);
            continue;
        }
        if (!a->_world.bounds.Intersects(b->_world.bounds)) continue;
        if (!PrimOverlap(PrimOf(*a, a->_world, *a->_object, a->_shape.get()),
                         PrimOf(*b, b->_world, *b->_object, b->_shape.get())))
            continue;
        _newPairs.push_back(pair);
    }
    std::sort(_newPairs.begin(), _newPairs.end(), PairLess<Pair>);
    _newPairs.erase(std::unique(_newPairs.begin(), _newPairs.end(), PairSame<Pair>), _newPairs.end());

    // Merge old and new (both sorted): stays, enters and exits in one pass, in pair order.
    _events.clear();
    _eventKinds.clear();
    std::size_t i = 0, j = 0;
    while (i < _pairs.size() || j < _newPairs.size()) {
        if (j >= _newPairs.size() || (i < _pairs.size() && PairLess(_pairs[i], _newPairs[j]))) {
            _events.push_back(_pairs[i++]);
            _eventKinds.push_back(2);
        } else if (i >= _pairs.size() || PairLess(_newPairs[j], _pairs[i])) {
            _events.push_back(_newPairs[j++]);
            _eventKinds.push_back(0);
        } else {
            _events.push_back(_newPairs[j++]);
            _eventKinds.push_back(1);
            ++i;
        }
    }
    _pairs.swap(_newPairs);
}

void PhysicsWorld::DeliverTriggers() {
    if (_events.empty()) return;
    // Callbacks may add, remove or move colliders: the event list is this step's copy, and each
    // event is checked against the colliders' current state before it is sent.
    std::vector<Pair> events;
    std::vector<int> kinds;
    events.swap(_events);
    kinds.swap(_eventKinds);
    auto live = [&](Collider* c, std::uint32_t epoch) { return c->_physics == this && c->_epoch == epoch; };
    for (std::size_t k = 0; k < events.size(); ++k) {
        const Pair& p = events[k];
        int kind = kinds[k];
        if (kind == 2) {
            // A pair that stopped overlapping: both sides still in the world hear it.
            if (live(p.a, p.epochA)) SendTrigger(p.a, p.b, 2);
            if (live(p.b, p.epochB)) SendTrigger(p.b, p.a, 2);
            continue;
        }
        if (!live(p.a, p.epochA) || !live(p.b, p.epochB)) continue;
        SendTrigger(p.a, p.b, kind);
        if (!live(p.a, p.epochA) || !live(p.b, p.epochB)) continue;
        SendTrigger(p.b, p.a, kind);
    }
    events.clear();
    kinds.clear();
    if (_events.empty()) {
        _events.swap(events);
        _eventKinds.swap(kinds);
    }
}

void PhysicsWorld::SendTrigger(Collider* self, Collider* other, int kind) {
    Node* nodes[2] = {self->GetNode(), self->_body ? self->_body->GetNode() : nullptr};
    if (nodes[1] == nodes[0]) nodes[1] = nullptr;
    std::uint32_t selfEpoch = self->_epoch, otherEpoch = other->_epoch;
    for (Node* n : nodes) {
        if (!n || n->IsDestroyed()) continue;
        for (std::size_t i = 0; i < n->Components().size(); ++i) {
            Component* comp = n->Components()[i].get();
            if (comp->IsDestroyed() || !comp->HasStarted() || !comp->IsActiveAndEnabled()) continue;
            if (kind != 2 && (self->_physics != this || self->_epoch != selfEpoch || other->_physics != this ||
                              other->_epoch != otherEpoch))
                return;  // one side left during an earlier callback: no more enter or stay
            if (kind == 0) comp->OnTriggerEnter(*other);
            else if (kind == 1) comp->OnTriggerStay(*other);
            else comp->OnTriggerExit(*other);
        }
    }
}

void PhysicsWorld::DeliverCollisions() {
    _newContacts.clear();
    int count = _dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m) {
        btPersistentManifold* man = _dispatcher->getManifoldByIndexInternal(m);
        int best = -1;
        float bestDist = kContactSlop;
        for (int p = 0; p < man->getNumContacts(); ++p)
            if (man->getContactPoint(p).getDistance() <= bestDist) {
                bestDist = man->getContactPoint(p).getDistance();
                best = p;
            }
        if (best < 0) continue;
        const btManifoldPoint& pt = man->getContactPoint(best);
        auto side = [](const btCollisionObject* o, int index) -> Collider* {
            if (Collider* c = AsCollider(o)) return c;
            if (Rigidbody* b = AsBody(o)) {
                if (b->_children.empty()) return nullptr;
                if (index >= 0 && index < static_cast<int>(b->_children.size())) return b->_children[index];
                return b->_children.front();
            }
            return nullptr;
        };
        Collider* a = side(man->getBody0(), pt.m_index0);
        Collider* b = side(man->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);  // points from b toward a
        if (IdLess(b, a)) {
            std::swap(a, b);
            normalOnB = -normalOnB;
        }
        _newContacts.push_back({a, b, a->_epoch, b->_epoch, FromBt(pt.getPositionWorldOnB()), normalOnB});
    }
    std::sort(_newContacts.begin(), _newContacts.end(), PairLess<Contact>);
    _newContacts.erase(std::unique(_newContacts.begin(), _newContacts.end(), PairSame<Contact>), _newContacts.end());
    _contactEvents.clear();
    for (const Contact& k : _newContacts)
        if (!std::binary_search(_contacts.begin(), _contacts.end(), k, PairLess<Contact>)) _contactEvents.push_back(k);
    _contacts.swap(_newContacts);
    if (_contactEvents.empty()) return;
    std::vector<Contact> events;
    events.swap(_contactEvents);
    auto velocityOf = [](Collider* c) {
        return c->_body && c->_body->_inDynamics ? FromBt(c->_body->_body->getLinearVelocity()) : Vector3(0);
    };
    for (const Contact& k : events) {
        if (k.a->_physics != this || k.a->_epoch != k.epochA || k.b->_physics != this || k.b->_epoch != k.epochB) continue;
        Collision toA{k.b, k.b->_body, k.point, k.normalOnB, velocityOf(k.b) - velocityOf(k.a)};
        Collision toB{k.a, k.a->_body, k.point, -k.normalOnB, velocityOf(k.a) - velocityOf(k.b)};
        SendCollision(k.a, toA);
        if (k.b->_physics == this && k.a->_physics == this) SendCollision(k.b, toB);
    }
    if (_contactEvents.empty()) {
        events.clear();
        _contactEvents.swap(events);
    }
}

void PhysicsWorld::SendCollision(Collider* self, const Collision& c) {
    Node* nodes[2] = {self->GetNode(), self->_body ? self->_body->GetNode() : nullptr};
    if (nodes[1] == nodes[0]) nodes[1] = nullptr;
    for (Node* n : nodes) {
        if (!n || n->IsDestroyed()) continue;
        for (std::size_t i = 0; i < n->Components().size(); ++i) {
            Component* comp = n->Components()[i].get();
            if (comp->IsDestroyed() || !comp->HasStarted() || !comp->IsActiveAndEnabled()) continue;
            comp->OnCollisionEnter(c);
        }
    }
}

// --- queries -------------------------------------------------------------------------------------

namespace {
constexpr std::size_t kFewColliders = 32;

// Slab test of a segment (unit direction) against an AABB grown by `grow`.
bool SegmentHitsBox(const Vector3& o, const Vector3& invDir, float length, const Bounds& b, float grow) {
    float tmin = 0, tmax = length;
    for (int i = 0; i < 3; ++i) {
        float lo = b.Min()[i] - grow, hi = b.Max()[i] + grow;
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
}  // namespace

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
    if (!few) _impl->ForEachOnRay(_broadphase, from, dir, length, grow, f);
}

template <class F>
void PhysicsWorld::ForEachInBox(const Bounds& box, int layerMask, F&& f) {
    bool few = ForEachInFewLayers(layerMask, [&](Collider* c) {
        if (c->_world.bounds.Intersects(box)) f(c);
    });
    if (!few) _impl->ForEachInBox(_broadphase, box, f);
}

namespace {

// Keeps the first `cap` hits by (distance, creation) in `out`, sorted.
int InsertHit(std::span<RaycastHit> out, int count, const RaycastHit& h) {
    auto before = [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->InstanceId() < y.collider->InstanceId();
    };
    int cap = static_cast<int>(out.size());
    if (cap == 0) return 0;
    if (count == cap && !before(h, out[count - 1])) return count;
    int i = count < cap ? count : cap - 1;
    while (i > 0 && before(h, out[i - 1])) {
        out[i] = out[i - 1];
        --i;
    }
    out[i] = h;
    return count < cap ? count + 1 : count;
}

int InsertCollider(std::span<Collider*> out, int count, Collider* c) {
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
            float len = std::min(maxDistance, kMaxCastDistance);
            btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            btTransform tf(btQuaternion::getIdentity(), from), tt(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(tf, tt, const_cast<btCollisionObject*>(&o), o.getCollisionShape(),
                                            o.getWorldTransform(), cb);
            if (cb.hasHit()) {
                ok = true;
                t = cb.m_closestHitFraction * len;
                n = Math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
            }
            break;
        }
    }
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
    RaycastHit best;
    int n = RaycastNonAlloc(origin, direction, std::span<RaycastHit>(&best, 1), maxDistance, layerMask, q);
    if (n && hit) *hit = best;
    return n > 0;
}

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                                  float maxDistance, int layerMask, QueryTriggerInteraction q) {
    Vector3 dir = Math::SafeNormalize(direction);
    if (Math::IsNearlyZero(dir) || !(maxDistance >= 0) || results.empty()) return 0;
    SyncIfNeeded();
    float len = std::min(maxDistance, kMaxCastDistance);
    int count = 0;
    ForEachOnRay(origin, dir, len, 0, layerMask, [&](Collider* c) {
        if (!Queryable(c, layerMask, q)) return;
        // With a full buffer only nearer hits matter.
        float limit = count == static_cast<int>(results.size()) ? results[count - 1].distance : maxDistance;
        RaycastHit h;
        if (RayAgainst(*c, c->_world, *c->_object, origin, dir, limit, h)) count = InsertHit(results, count, h);
    });
    return count;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> out(std::max<std::size_t>(16, _colliders.size()));
    out.resize(static_cast<std::size_t>(RaycastNonAlloc(origin, direction, out, maxDistance, layerMask, q)));
    return out;
}

int PhysicsWorld::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                     std::span<RaycastHit> results, float maxDistance, int layerMask,
                                     QueryTriggerInteraction q) {
    Vector3 dir = Math::SafeNormalize(direction);
    if (Math::IsNearlyZero(dir) || !(maxDistance >= 0) || results.empty() || !(radius >= 0)) return 0;
    SyncIfNeeded();
    float len = std::min(maxDistance, kMaxCastDistance);
    QueryPrim start;
    start.Sphere(origin, radius);
    btSphereShape cast(std::max(radius, 1e-4f));
    btTransform from = MakeTransform(origin, Math::kIdentity), to = MakeTransform(origin + dir * len, Math::kIdentity);
    int count = 0;
    ForEachOnRay(origin, dir, len, radius, layerMask, [&](Collider* c) {
        if (!Queryable(c, layerMask, q)) return;
        const auto& w = c->_world;
        // What the sphere already touches at its start is not hit.
        if (PrimOverlap(start.prim, PrimOf(*c, w, *c->_object, c->_shape.get()))) return;
        RaycastHit h;
        h.collider = c;
        float t;
        Vector3 n;
        if (c->Shape() == ColliderShape::Sphere) {
            if (!geom::RaySphere(origin, dir, w.center, w.radius + radius, len, t, n)) return;
        } else if (c->Shape() == ColliderShape::Capsule) {
            if (!geom::RayCapsule(origin, dir, w.p0, w.p1, w.radius + radius, len, t, n)) return;
        } else {
            btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
            btCollisionWorld::objectQuerySingle(&cast, from, to, c->_object.get(), c->_object->getCollisionShape(),
                                                c->_object->getWorldTransform(), cb, 0);
            if (!cb.hasHit()) return;
            t = cb.m_closestHitFraction * len;
            n = Math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
        }
        h.distance = t;
        h.normal = n;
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
    int count = 0;
    ForEachInBox(qp.bounds, layerMask, [&](Collider* c) {
        if (!Queryable(c, layerMask, q)) return;
        if (!c->_world.bounds.Intersects(qp.bounds)) return;
        if (count == static_cast<int>(results.size()) && !IdLess(c, results[count - 1])) return;
        if (PrimOverlap(qp.prim, PrimOf(*c, c->_world, *c->_object, c->_shape.get())))
            count = InsertCollider(results, count, c);
    });
    return count;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                        int layerMask, QueryTriggerInteraction q) {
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
    if (Math::IsNearlyZero(dir) || !(maxDistance >= 0) || c._physics != this) return false;
    SyncIfNeeded();
    return RayAgainst(c, c._world, *c._object, origin, dir, maxDistance, hit);
}

// --- the capsule mover -----------------------------------------------------------------------

std::uint8_t PhysicsWorld::MoveController(CharacterController& cc, const Vector3& delta) {
    SyncIfNeeded();
    Node& self = cc.node();
    const Collider::WorldShape& w = cc._world;
    const float radius = std::max(w.radius, 1e-4f);
    const float skin = cc.SkinWidth();
    const float slopeCos = std::cos(cc.SlopeLimit() * Math::kDeg2Rad) - 1e-4f;
    const Quaternion rot = w.rotation;
    const Vector3 halfSeg = (w.p1 - w.p0) * 0.5f;
    const int layer = cc._layer;
    btCapsuleShape shape(radius, 2 * Math::Magnitude(halfSeg));
    const Vector3 up = Math::kUp;

    auto accept = [&](Collider* c) {
        return c != &cc && !c->_trigger && LayersCollide(layer, c->_layer) && !c->node().IsChildOf(&self);
    };
    auto capsuleBounds = [&](const Vector3& at) {
        Vector3 e = glm::abs(halfSeg) + Vector3(radius + skin);
        return Bounds::FromMinMax(at - e, at + e);
    };
    // Sweeps the capsule from `from` by `move`; the first blocking hit as a fraction and a
    // normal facing the capsule. Something it already touches blocks only when moving into it.
    Collider* hitCollider = nullptr;
    auto sweep = [&](const Vector3& from, const Vector3& move, float& frac, Vector3& normal) {
        float len = Math::Magnitude(move);
        if (len < 1e-7f) return false;
        Vector3 dir = move / len;
        Bounds box = capsuleBounds(from);
        Bounds end = capsuleBounds(from + move);
        box.Encapsulate(end);
        btTransform tf = MakeTransform(from, rot), tt = MakeTransform(from + move, rot);
        bool hit = false;
        frac = 1;
        _impl->ForEachInBox(_broadphase, box, [&](Collider* c) {
            if (!accept(c) || !c->_world.bounds.Intersects(box)) return;
            btCollisionWorld::ClosestConvexResultCallback cb(tf.getOrigin(), tt.getOrigin());
            btCollisionWorld::objectQuerySingle(&shape, tf, tt, c->_object.get(), c->_object->getCollisionShape(),
                                                c->_object->getWorldTransform(), cb, 0);
            if (!cb.hasHit() || cb.m_closestHitFraction >= frac) return;
            Vector3 n = Math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
            if (glm::dot(n, dir) > 0) n = -n;
            if (cb.m_closestHitFraction * len < skin && c->Shape() != ColliderShape::Mesh) {
                // Touching at the start: the contact normal tells whether this move goes into it.
                btVector3 nb;
                float d = ConvexDistance(&shape, tf, static_cast<const btConvexShape*>(c->_shape.get()),
                                         c->_object->getWorldTransform(), &nb);
                if (d < BT_LARGE_FLOAT) {
                    Vector3 away = Math::SafeNormalize(FromBt(nb));
                    if (glm::dot(away, dir) >= -1e-4f) return;
                    n = away;
                }
            }
            frac = cb.m_closestHitFraction;
            normal = n;
            hitCollider = c;
            hit = true;
        });
        return hit;
    };

    Vector3 pos = w.center;
    const Vector3 start = pos;
    // Out of anything that moved into the capsule since the last move.
    for (int iter = 0; iter < 4; ++iter) {
        bool pushed = false;
        Bounds box = capsuleBounds(pos);
        btTransform tr = MakeTransform(pos, rot);
        _impl->ForEachInBox(_broadphase, box, [&](Collider* c) {
            if (!accept(c) || c->Shape() == ColliderShape::Mesh || !c->_world.bounds.Intersects(box)) return;
            btVector3 nb;
            float d = ConvexDistance(&shape, tr, static_cast<const btConvexShape*>(c->_shape.get()),
                                     c->_object->getWorldTransform(), &nb);
            if (d < 0 && d > -BT_LARGE_FLOAT) {
                pos += Math::SafeNormalize(FromBt(nb)) * (-d + skin * 0.5f);
                tr = MakeTransform(pos, rot);
                pushed = true;
            }
        });
        if (!pushed) break;
    }

    Vector3 horizontal(delta.x, 0, delta.z);
    float vertical = delta.y;
    bool walking = !Math::IsNearlyZero(horizontal, 1e-12f);
    const Vector3 from = pos;

    // One try of the move from `from`: up by the step height (to climb ledges) and any upward
    // part, then sideways sliding along what blocks, then down again. Returns false when a
    // step up ended on something too steep to stand on (the try without the step is better).
    Rigidbody* pushed = nullptr;
    auto attempt = [&](float stepUp, Vector3& out, std::uint8_t& flags) {
        flags = CollisionNone;
        pushed = nullptr;
        out = from;
        float upDist = stepUp + std::max(vertical, 0.0f);
        float climbed = 0;
        if (upDist > 0) {
            float f;
            Vector3 n;
            if (sweep(out, up * upDist, f, n)) {
                climbed = std::max(0.0f, f * upDist - skin);
                if (vertical > 0) flags |= CollisionAbove;
            } else {
                climbed = upDist;
            }
            out += up * climbed;
        }
        float stepped = std::min(climbed, stepUp);

        Vector3 remaining = horizontal;
        for (int iter = 0; iter < 4 && !Math::IsNearlyZero(remaining, 1e-12f); ++iter) {
            float len = Math::Magnitude(remaining);
            float f;
            Vector3 n;
            if (!sweep(out, remaining, f, n)) {
                out += remaining;
                break;
            }
            Vector3 dir = remaining / len;
            if (hitCollider && hitCollider->_body && !hitCollider->_body->_kinematic) pushed = hitCollider->_body;
            float advance = std::max(0.0f, f * len - skin);
            out += dir * advance;
            Vector3 rest = dir * (len - advance);
            if (n.y >= slopeCos && n.y > 1e-3f) {
                rest -= n * glm::dot(rest, n);  // a walkable slope: along it, uphill included
            } else {
                flags |= CollisionSides;
                Vector3 wall = Math::SafeNormalize(Vector3(n.x, 0, n.z));
                if (Math::IsNearlyZero(wall)) break;
                rest -= wall * glm::dot(rest, wall);
                rest.y = 0;
            }
            remaining = rest;
        }

        // Down: back from the step, any downward part of the move, and (when not rising) onto
        // ground within the step height, so that walking down stairs and slopes keeps contact.
        float downDist = stepped + std::max(-vertical, 0.0f);
        float snap = vertical <= 0 ? cc.StepOffset() + skin : 0;
        float total = downDist + snap;
        if (total > 0) {
            float f;
            Vector3 n;
            if (sweep(out, -up * total, f, n)) {
                float drop = std::max(0.0f, f * total - skin);
                if (n.y >= slopeCos) {
                    out -= up * drop;
                    flags |= CollisionBelow;
                } else {
                    out -= up * std::min(drop, downDist);
                    flags |= CollisionSides;
                    if (stepped > 0) return false;
                }
            } else {
                out -= up * downDist;
            }
        }
        return true;
    };

    std::uint8_t flags;
    if (!attempt(walking ? cc.StepOffset() : 0, pos, flags)) attempt(0, pos, flags);

    Vector3 moved = pos - start;
    if (!Math::IsNearlyZero(moved, 1e-14f)) {
        self.SetPosition(self.Position() + moved);
        UpdateColliderPose(&cc);
    }
    if (pushed && cc.PushPower() > 0) {
        Vector3 dir = Math::SafeNormalize(horizontal);
        Vector3 v = pushed->Velocity();
        pushed->SetVelocity({dir.x * cc.PushPower(), v.y, dir.z * cc.PushPower()});
    }
    return flags;
}

}  // namespace gr
