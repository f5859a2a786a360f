#pragma once
// Scene queries and physics settings of the current world (World::Current()).
//
// Result order, so that a buffer of one element is deterministic:
//   casts (Raycast*, SphereCast*): nearest first; equal distances in collider creation order;
//   overlaps (Overlap*): collider creation order.
// A buffer variant writes at most results.size() entries (the first ones in that order) and
// returns how many it wrote; it allocates nothing.
//
// Every query sees the current poses: a node moved earlier in the frame is found where it is
// now. A ray or a sphere cast that starts inside (or touching) a collider does not hit that
// collider. Triggers are reported unless the query (or QueriesHitTriggers) says otherwise.
#include "engine/core/Math.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace gr {

class Collider;
class Rigidbody;
class Node;

inline constexpr int kLayerCount = 32;
// Masks are bit sets of layers (1 << layer).
inline constexpr int kAllLayers = ~0;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// How AddForce / AddTorque apply their vector.
//   Force:          continuous, mass-dependent (N), integrated over the next fixed step.
//   Acceleration:   continuous, mass-independent (m/s²).
//   Impulse:        instant, mass-dependent (N·s).
//   VelocityChange: instant, mass-independent (m/s).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Node* node() const;
};

class Physics {
public:
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity, int layerMask = kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                               float maxDistance = kInfinity, int layerMask = kAllLayers,
                               QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int layerMask = kAllLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance = kInfinity, int layerMask = kAllLayers,
                                                 QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                  std::span<RaycastHit> results, float maxDistance = kInfinity,
                                  int layerMask = kAllLayers,
                                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                     int layerMask = kAllLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A box of half size `halfExtents` turned by `orientation` (identity: world-aligned).
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = Math::kIdentity,
                                             int layerMask = kAllLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                  const Quaternion& orientation = Math::kIdentity, int layerMask = kAllLayers,
                                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A capsule around the segment point0..point1.
    static std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                                 int layerMask = kAllLayers,
                                                 QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                      std::span<Collider*> results, int layerMask = kAllLayers,
                                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Brings every collider and body to its node's current pose. Queries do this on their own
    // when something moved; the fixed step does it before stepping.
    static void SyncTransforms();

    static Vector3 Gravity();
    static void SetGravity(const Vector3& g);
    // Whether queries report triggers when they pass QueryTriggerInteraction::UseGlobal.
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // The collision matrix: which layers touch (and fire triggers). All pairs touch by default.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace gr
