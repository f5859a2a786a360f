/*
 * Connects colliders to the physics world and answers queries about their shape. Enabling
 * registers a collider, disabling or destroying it removes it, and _physics is set only while it
 * is registered. Shape setters mark the shape dirty, and queries sync before reading the cached
 * world shape. SetTrigger and SetMesh take a registered collider out and add it again around the
 * change.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

#include <btBulletCollisionCommon.h>

namespace gr {

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }
Node* RaycastHit::node() const { return collider ? collider->GetNode() : nullptr; }
Node* Collision::node() const { return collider ? collider->GetNode() : nullptr; }

Collider::Collider(ColliderShape kind) : _kind(kind) {}

Collider::~Collider() {
    if (_physics) _physics->RemoveCollider(this);
}

void Collider::OnEnable() { GetWorld().System<PhysicsWorld>().AddCollider(this); }

void Collider::OnDisable() {
    if (_physics) _physics->RemoveCollider(this);
}

void Collider::SetTrigger(bool trigger) {
    if (_trigger == trigger) return;
    _trigger = trigger;
    if (!_physics) return;
    // A different kind of participant: filter its pairs again, as if it had just arrived.
    PhysicsWorld* p = _physics;
    // Removal clears _physics, which is why the world was kept in p.
    p->RemoveCollider(this);
    if (IsActiveAndEnabled() && !IsDestroyed()) p->AddCollider(this);
}

void Collider::ShapeChanged() {
    _shapeDirty = true;
    // Outside the world the dirty flag alone is enough; it waits until the collider is registered.
    if (_physics) _physics->ColliderChanged(this);
}

namespace {
// The world shape as it is now: synced by the physics when in the world, else computed here.
const Collider::WorldShape& Current(const Collider& c, PhysicsWorld* p) {
    if (p) p->SyncIfNeeded();
    return c.CachedShape();
}
}  // namespace

Bounds Collider::bounds() const {
    if (!_physics) {
        // Outside the world: a rough answer from the node alone.
        return Bounds::FromMinMax(node().Position(), node().Position());
    }
    return Current(*this, _physics).bounds;
}

Vector3 Collider::ClosestPoint(const Vector3& p) const {
    // No synced shape is available outside the world, so the node's position is the answer.
    if (!_physics) return node().Position();
    const WorldShape& w = Current(*this, _physics);
    switch (_kind) {
        case ColliderShape::Sphere: {
            Vector3 d = p - w.center;
            // Returning p itself gives ParticleTriggerContains its zero distance, and also covers
            // p at the centre, where there is no direction to normalize. Outside, radius 2 at the
            // origin and p (5, 0, 0) give (2, 0, 0).
            if (Math::SqrMagnitude(d) <= w.radius * w.radius) return p;
            return w.center + Math::SafeNormalize(d) * w.radius;
        }
        case ColliderShape::Box: return geom::ClosestOnBox(w.center, w.rotation, w.halfExtents, p);
        case ColliderShape::Capsule: {
            // A capsule is a sphere swept along its inner segment, so the nearest segment point
            // serves as the sphere's centre.
            Vector3 q = geom::ClosestOnSegment(w.p0, w.p1, p);
            Vector3 d = p - q;
            if (Math::SqrMagnitude(d) <= w.radius * w.radius) return p;
            return q + Math::SafeNormalize(d) * w.radius;
        }
        case ColliderShape::Mesh: return w.bounds.ClosestPoint(p);
    }
    return p;
}

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const {
    if (!_physics) return false;
    return _physics->RaycastCollider(*this, origin, direction, hit, maxDistance);
}

MeshCollider::MeshCollider() : Collider(ColliderShape::Mesh) {}
// Removal cannot be left to the base destructor: the mesh members would already be gone when it
// runs.
MeshCollider::~MeshCollider() {
    // The scaled shape refers to the mesh shape, which refers to the mesh data: leave the world
    // and drop them in that order.
    if (_physics) _physics->RemoveCollider(this);
    _shape.reset();
    _meshShape.reset();
    _meshData.reset();
}

// Both checks run before anything is changed, so a rejected mesh leaves the old one in place.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    if (indices.size() % 3 != 0) {
        Log::Error("MeshCollider '{}': index count {} is not a multiple of 3", node().Name(), indices.size());
        return;
    }
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) {
            Log::Error("MeshCollider '{}': index {} outside {} vertices", node().Name(), i, vertices.size());
            return;
        }
    PhysicsWorld* p = _physics;
    if (p) p->RemoveCollider(this);
    // The old shapes read the current vectors' memory, so they must go before the vectors are
    // replaced.
    _shape.reset();
    _meshShape.reset();
    _meshData.reset();
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    // An empty index list clears the collider: no mesh shape is built.
    if (!_indices.empty()) {
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(_indices.size() / 3);
        // Bullet keeps these pointers and does not copy the data, so the member vectors must be
        // filled first and stay unchanged while the shape lives.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(_indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(_vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(_vertices.data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        _meshData = std::make_unique<btTriangleIndexVertexArray>();
        _meshData->addIndexedMesh(part, PHY_INTEGER);
        // The constructor builds its bounding tree from the triangles at once, so the mesh data
        // must be complete here.
        _meshShape = std::make_unique<btBvhTriangleMeshShape>(_meshData.get(), true);
    }
    _shapeDirty = true;
    // Added back only if it was registered before; otherwise OnEnable does it later.
    if (p && IsActiveAndEnabled()) p->AddCollider(this);
}

}  // namespace gr
