#pragma once
// Rodents in the uncut grass of the current field. A rodent structure (a pooled template) holds
// the rodent and, beside it, the target node its path agent walks to. The rodent wanders from
// one random patch of uncut grass to another, rests between trips, runs faster when the saw is
// near or the grass around it is gone, and leaves (its structure is disabled and goes back to
// the pool) once no uncut grass is left in its search box.
//
//   RodentTrigger             is the saw near? (a world-aligned box test every late tick)
//   RodentPathfinder          destinations, the flight offset, fear, escape
//   RodentMovement            the agent's speed and the moving / stopped reports
//   RodentAnimatorController  "Moving" of the animation
//   RodentSpawnerTemp         takes a rodent from the object pooler into the current field
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/world/WorldCommon.h"

#include <vector>

namespace gr {

class Animator;
class Collider;
class FieldData;
class Node;
class PathAgent;
class RodentMovement;
class RodentTrigger;

// True when some uncut cell under the collider's bounds (on x and z) lies under the collider:
// a ray from 5 units below the cell's base, 10 units up, hits `mask`. Stops at the first hit.
bool RodentGrassCheck(FieldData* field, const Collider* collider, int mask);

class RodentTrigger : public Component {
public:
    // Before the pathfinder reads it in the same late tick.
    static constexpr int kExecutionOrder = -1;
    Vector3 _sawTriggerSize{1, 1, 1};
    int _triggerMask = WorldLayers::Mask(WorldLayers::kSaw);
    Callback<> OnSawNearby, OnSawGone;

    int ExecutionOrder() const override { return kExecutionOrder; }
    bool IsSawNearby() const { return _isSawNearby; }
    void LateUpdate() override;

private:
    bool _isSawNearby = false;
};

class RodentPathfinder : public Component {
public:
    Ref<Node> _target;
    float _searchingFrequency = 6;
    float _checkDestinationFrequency = 0.5f;
    int _rodentLayer = WorldLayers::Mask(WorldLayers::kRodent);
    int _rodentTargetLayer = WorldLayers::Mask(WorldLayers::kRodentTarget);
    float _playerOffsetInfluence = 1;
    Vector3 _serchingAreaSize{1, 1, 1};

    Callback<> OnScared, OnCalmedDown, OnEscaped;

    // The field to live in instead of the level manager's current one (tests).
    void SetField(FieldData* field);
    FieldData* Field() const;
    void SetPlayer(Node* player) { _player = Ref<Node>(player); }

    bool IsScared() const { return _isScared; }
    bool IsEscaping() const { return _isEscaping; }
    bool IsGrassAround() const { return _isGrassAround; }
    const Vector3& PlayerOffset() const { return _playerOffset; }

    void SearchNewDestinationPoint();
    // The flight offset away from a player at `player`, for a rodent at `rodent`: the search box
    // moves 1 / d units away from the player, d the distance clamped to 5..30.
    static Vector3 FlightOffset(const Vector3& rodent, const Vector3& player, float influence);
    void Escape();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

private:
    void OnMoving();
    void OnStopped();
    Routine CheckDestination();
    Routine SearchAfter(float seconds);
    FieldData* LevelField() const;

    Ref<FieldData> _currentField;
    bool _fieldGiven = false;
    Ref<Collider> _collider, _targetCollider;
    Ref<RodentMovement> _movement;
    Ref<RodentTrigger> _trigger;
    Ref<Node> _player;
    bool _isGrassAround = true;
    bool _isScared = false;
    bool _isEscaping = false;
    Vector3 _playerOffset{0};
    std::vector<Vector3> _uncut, _cut;  // reused by every search
};

class RodentMovement : public Component {
public:
    float _usualSpeed = 1;
    float _increasedSpeed = 2;
    Callback<> OnStopped, OnMoving;

    bool IsStopped() const { return _isStopped; }
    PathAgent* Agent() const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void SetOff();
    Ref<PathAgent> _path;
    Ref<RodentPathfinder> _pathfinder;
    bool _isStopped = false;
};

class RodentAnimatorController : public Component {
public:
    void Awake() override;

private:
    Ref<Animator> _animator;
    int _moving = 0;
};

class RodentSpawnerTemp : public Component {
public:
    Ref<Template> _rodentStructPrefab;
    Vector3 _spawnOffset{20, 0, 20};

    void SetField(FieldData* field);
    // Bound: spawns one rodent 0.3 s later.
    void DelayedSpawn();
    // Takes a disabled rodent structure from the pool into the current field (nullptr when
    // every one is out, or there is no pooler or field).
    Node* Spawn();

    void Start() override;

private:
    Routine SpawnLater();
    Ref<FieldData> _currentField;
    bool _fieldGiven = false;
};

}  // namespace gr
