#pragma once
// Colliders: a shape on a node that follows the node's pose and scale. A collider is solid
// (bodies bounce off it, the capsule mover stops at it) or a trigger (it only reports what
// overlaps it). It takes part in the physics while it is enabled and its node is active; it
// belongs to the nearest Rigidbody on its node or above it, and is static without one.
//
// Trigger callbacks (OnTriggerEnter/Stay/Exit on the components of both nodes, and of the nodes
// of their bodies) are delivered after each fixed step, pair by pair in the order of the two
// colliders' creation. A pair fires when at least one side is a trigger and the layers of the
// two nodes collide. A collider that is disabled, deactivated or destroyed while inside a
// trigger counts as leaving at once: the other side gets OnTriggerExit, the leaving side gets
// nothing more from that pair.
#include "engine/core/Geometry.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace gr {

class PhysicsWorld;
class Rigidbody;

// What OnCollisionEnter receives: the other side of a new solid contact with a body.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its body, if any
    Vector3 point{0};                // a contact point in world space
    Vector3 normal{0};               // contact normal, pointing from the other side toward this one
    Vector3 relativeVelocity{0};     // velocity of the other side relative to this one

    Node* node() const;
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape Shape() const { return _kind; }
    bool IsTrigger() const { return _trigger; }
    void SetTrigger(bool trigger);

    // World-space bounds of the shape as it is now.
    Bounds bounds() const;
    // The point of the collider nearest to `point`; `point` itself when it is inside. For a mesh
    // collider it is the nearest point of its bounds.
    Vector3 ClosestPoint(const Vector3& point) const;
    // A ray against this collider alone (the collider's layer and trigger flag do not matter).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity) const;
    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const { return _body; }
    // True while the collider takes part in the physics (enabled, node active, not destroyed).
    bool InWorld() const { return _physics != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    // --- engine-internal: the shape as the physics last brought it to the node's pose --------
    // The shape in world space, refreshed from the node by PhysicsWorld.
    struct WorldShape {
        Vector3 center{0};                  // box, sphere, capsule: world centre
        Quaternion rotation{1, 0, 0, 0};
        Vector3 halfExtents{0};             // box
        float radius = 0;                   // sphere, capsule
        Vector3 p0{0}, p1{0};               // capsule: ends of the inner segment
        float halfHeight = -1;              // capsule: half the total height
        Vector3 position{0};                // mesh: node position
        Vector3 scale{1};                   // mesh: node scale
        Bounds bounds;
    };

    const WorldShape& CachedShape() const { return _world; }
    btCollisionObject* BulletObject() const { return _object.get(); }
    btCollisionShape* BulletShape() const { return _shape.get(); }

protected:
    explicit Collider(ColliderShape kind);
    // Called by shape setters: the shape is rebuilt at the next sync.
    void ShapeChanged();

    // Shape parameters in the node's local units; each shape uses its own.
    Vector3 _center{0};
    Vector3 _size{1};       // box: full size
    float _radius = 0.5f;   // sphere, capsule
    float _height = 2.0f;   // capsule: total height, caps included
    int _direction = 1;     // capsule: local axis 0 = x, 1 = y, 2 = z
    bool _upright = false;  // keeps its axes on the world's whatever the node's rotation

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class CharacterController;
    friend class BoxCollider;
    friend class SphereCollider;
    friend class CapsuleCollider;
    friend class MeshCollider;

    ColliderShape _kind;
    bool _trigger = false;
    bool _shapeDirty = true;
    PhysicsWorld* _physics = nullptr;
    Rigidbody* _body = nullptr;
    std::unique_ptr<btCollisionObject> _object;
    std::unique_ptr<btCollisionShape> _shape;
    WorldShape _world;
    std::uint64_t _poseVersion = 0;  // node pose version the world shape was made from
    std::uint32_t _epoch = 0;        // bumped each time the collider enters the world
    int _layer = 0;                  // node layer when last filtered
    int _compoundIndex = -1;         // child index in its body's compound, -1 when not in it
    std::uint64_t _changedRun = 0;   // trigger pass during whose wait it last moved or changed
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& c) { _center = c; ShapeChanged(); }
    // Full size in the node's local units (scaled by the node's scale).
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& s) { _size = glm::abs(s); ShapeChanged(); }

};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& c) { _center = c; ShapeChanged(); }
    // Scaled by the largest axis of the node's scale.
    float Radius() const { return _radius; }
    void SetRadius(float r) { _radius = r < 0 ? 0 : r; ShapeChanged(); }

};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& c) { _center = c; ShapeChanged(); }
    float Radius() const { return _radius; }
    void SetRadius(float r) { _radius = r < 0 ? 0 : r; ShapeChanged(); }
    // Total height, end caps included; never less than twice the radius.
    float Height() const { return _height; }
    void SetHeight(float h) { _height = h < 0 ? 0 : h; ShapeChanged(); }
    // Local axis of the capsule: 0 = x, 1 = y (default), 2 = z.
    int Direction() const { return _direction; }
    void SetDirection(int axis) { _direction = axis < 0 || axis > 2 ? 1 : axis; ShapeChanged(); }

};

// A static triangle mesh (in the node's local space). It never moves with a body's dynamics:
// on a node with a non-kinematic body it is left out of the body's shape.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    // Three indices a triangle. Indices outside the vertex list are rejected (logged).
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    const std::vector<int>& Indices() const { return _indices; }

private:
    friend class PhysicsWorld;
    std::vector<Vector3> _vertices;
    std::vector<int> _indices;
    std::unique_ptr<btTriangleIndexVertexArray> _meshData;
    std::unique_ptr<btBvhTriangleMeshShape> _meshShape;
};

}  // namespace gr
