#pragma once
// PhysicsWorld: the world's physics system (world.System<PhysicsWorld>()), on Bullet. Each
// fixed step it brings colliders and kinematic bodies to their nodes' poses, steps the
// simulation, writes dynamic bodies back to their nodes, and then delivers trigger and
// collision callbacks. The static Physics functions forward to the current world's instance.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btConvexShape;
class btCollisionObject;
struct btBroadphaseProxy;

namespace gr {

class CharacterController;

class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;
    int SystemOrder() const override { return -100; }

    // --- queries (see Physics.h for the contract) ------------------------------------------
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction q);
    int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                        float maxDistance, int layerMask, QueryTriggerInteraction q);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction q);
    int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                           std::span<RaycastHit> results, float maxDistance, int layerMask,
                           QueryTriggerInteraction q);
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                          float maxDistance, int layerMask, QueryTriggerInteraction q);
    int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results, int layerMask,
                              QueryTriggerInteraction q);
    int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                           std::span<Collider*> results, int layerMask, QueryTriggerInteraction q);
    int OverlapCapsuleNonAlloc(const Vector3& p0, const Vector3& p1, float radius, std::span<Collider*> results,
                               int layerMask, QueryTriggerInteraction q);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q);
    std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                      int layerMask, QueryTriggerInteraction q);
    std::vector<Collider*> OverlapCapsule(const Vector3& p0, const Vector3& p1, float radius, int layerMask,
                                          QueryTriggerInteraction q);

    void SyncTransforms();
    bool RaycastCollider(const Collider& c, const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                         float maxDistance);

    // --- settings --------------------------------------------------------------------------
    Vector3 Gravity() const { return _gravity; }
    void SetGravity(const Vector3& g);
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool LayersCollide(int layer1, int layer2) const {
        return ((_matrix[layer1 & 31] >> (layer2 & 31)) & 1u) != 0;
    }
    std::uint32_t CollisionMaskOf(int layer) const { return _matrix[layer & 31]; }

    // Colliders and bodies in the world, creation order (for tests and tools).
    const std::vector<Collider*>& Colliders() const { return _colliders; }
    std::size_t TriggerPairCount() const { return _pairs.size(); }

    // --- called by colliders, bodies and the capsule mover ---------------------------------
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderChanged(Collider* c);  // shape, trigger flag
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void BodyChanged(Rigidbody* b);     // mass, kinematic, centre of mass
    void SyncIfNeeded();
    std::uint8_t MoveController(CharacterController& cc, const Vector3& delta);

    // Internal, used by the broadphase filter.
    bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;

    struct Impl;
    struct QueryPrim;

private:
    struct Pair {
        Collider* a;  // created first
        Collider* b;
        std::uint32_t epochA, epochB;
        // Which sides heard the pair's enter (kHeardA, kHeardB): only they hear its exit, so that
        // every exit follows an enter.
        std::uint8_t heard = 0;
    };
    static constexpr std::uint8_t kHeardA = 1, kHeardB = 2;
    void MarkHeard(const Pair& p, std::uint8_t side);
    struct Contact {
        Collider* a;
        Collider* b;
        std::uint32_t epochA, epochB;
        Vector3 point, normalOnB;
    };

    void UpdateColliderPose(Collider* c);
    void BuildShape(Collider* c);
    void ResolveBodies();
    void SetColliderBody(Collider* c, Rigidbody* body);
    void RebuildBody(Rigidbody* b);
    void Refilter(btCollisionObject* o);
    void WriteBackBodies();
    void ComputeTriggerPairs();
    void DeliverTriggers();
    void DeliverCollisions();
    void SendTrigger(Collider* self, Collider* other, int kind);
    void SendCollision(Collider* self, const Collision& c);
    bool Queryable(const Collider* c, int layerMask, QueryTriggerInteraction q) const;
    int OverlapWith(const QueryPrim& qp, std::span<Collider*> results, int layerMask,
                    QueryTriggerInteraction q);

    World& _world;
    std::unique_ptr<Impl> _impl;
    // Bullet's objects; the dynamics world uses the others and goes first (see the destructor).
    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _dynamics;

    Vector3 _gravity{0, -9.81f, 0};
    bool _queriesHitTriggers = true;
    std::array<std::uint32_t, 32> _matrix;

    std::vector<Collider*> _colliders;  // in the world, creation order
    // The same colliders by layer: a query whose mask selects only a few colliders (the
    // mower's rays against the cutting layer) tests them directly instead of walking the tree.
    std::array<std::vector<Collider*>, 32> _byLayer;
    template <class F> bool ForEachInFewLayers(int layerMask, F&& f);
    template <class F> void ForEachOnRay(const Vector3& from, const Vector3& dir, float length, float grow,
                                         int layerMask, F&& f);
    template <class F> void ForEachInBox(const Bounds& box, int layerMask, F&& f);
    std::vector<Rigidbody*> _bodies;    // in the world, creation order
    bool _structureDirty = true;        // attachments to resolve
    bool _anyShapeDirty = true;
    std::uint64_t _syncedPoseVersion = 0;
    std::uint64_t _syncedHierarchyVersion = 0;
    std::uint64_t _pairRun = 1;         // trigger passes so far, plus one

    // Trigger pairs overlapping after the last step, sorted by the two colliders' creation.
    std::vector<Pair> _pairs;
    std::vector<Pair> _newPairs;
    std::vector<Pair> _events;        // scratch: pairs to deliver, with their kinds
    std::vector<int> _eventKinds;     // 0 enter, 1 stay, 2 exit
    std::vector<Contact> _contacts;   // solid contacts with a body after the last step, sorted
    std::vector<Contact> _newContacts;
    std::vector<Contact> _contactEvents;
};

}  // namespace gr
