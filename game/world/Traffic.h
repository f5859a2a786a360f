#pragma once
// The road's traffic: the schedulers that send one car (Traffic) and one pedestrian
// (TrafficPassers) at a time across the view, and the road car itself (TrafficCar).
//
// A scheduler waits a random cool-down, then until the player is near the road (z at most `_playerMaxZ`, 5),
// and while a truck drives onto the road (the level manager's IsTrafficBusy) it starts over one
// frame later. It then activates one of its units at the right edge of the view (where the ray
// from the scheduler's node along +x meets the view's right plane) and waits until the unit has
// left; a unit that has not left within `_leaveTimeLimit` seconds (it faces the wrong way) is
// taken away with an error in the log.
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"
#include "game/world/WorldCommon.h"

#include <array>
#include <optional>
#include <vector>

namespace gr {

class AudioSource;
class LoopedSoundVolumeHandler;
class Camera;
class Collider;
class FrustumPlanes;
class Node;

class Traffic : public Component {
public:
    MaterialPtr _material;
    std::vector<Color> _colors;
    float _minCooldown = 10;
    float _maxCooldown = 50;
    std::vector<Ref<Node>> _units;  // the node's children when left empty
    Ref<FrustumPlanes> _cameraFrustum;
    float _leaveTimeLimit = 60;
    // A unit comes only while the player's z is at most this (near the road's side of the view).
    float _playerMaxZ = 5;

    // Where a unit enters: the ray from `origin` along +x meets `rightPlane`; nothing when it
    // never does (parallel, or the plane lies behind the origin).
    static std::optional<Vector3> EntryPoint(const Vector3& origin, const Plane& rightPlane);
    Node* CurrentUnit() const { return _current.Get(); }
    int Spawned() const { return _spawned; }

    void Start() override;

protected:
    // True while the unit still crosses the view seen from a camera at `camera`.
    virtual bool OnRoad(const Vector3& unit, const Vector3& camera) const { return unit.x > camera.x - 35.0f; }
    virtual float SpawnDistanceOffset() const { return 0; }
    virtual const char* Label() const { return "Traffic"; }

private:
    Routine Schedule();
    Node* Spawn();
    bool PlayerNearRoad() const;
    Vector3 CameraPosition() const;

    Ref<Node> _current;
    Ref<Camera> _camera;
    int _spawned = 0;
};

class TrafficPassers : public Traffic {
public:
    float _spawnDistanceOffset = 5;

protected:
    bool OnRoad(const Vector3& unit, const Vector3& camera) const override {
        return unit.x > camera.x - 20.0f && unit.x < camera.x + 75.0f && unit.z > camera.z - 15.0f;
    }
    float SpawnDistanceOffset() const override { return _spawnDistanceOffset; }
    const char* Label() const override { return "TrafficPassers"; }
};

class TrafficCar : public Component {
public:
    bool _isSinAnimation = false;
    float _speed = 10;
    float _maxSpeed = 12;
    float _acceleration = 10;
    float _deceleration = 10;
    Vector3 _triggerSize{1, 1, 1};
    Vector3 _triggerCenter{0};
    int _triggerMask = WorldLayers::Mask(WorldLayers::kTraffic) | WorldLayers::Mask(WorldLayers::kSaw);
    Ref<VoidEvent> onStop;
    // The engine's hum, louder the faster the car goes.
    Ref<LoopedSoundVolumeHandler> soundHandler;
    Vector3 targetScale{0.95f, 1.1f, 0.95f};

    float CurrentSpeed() const { return _currentSpeed; }
    bool IsStoped() const { return isStoped; }

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    float _currentSpeed = 10;
    bool isStoped = false;
    std::array<Collider*, 4> _overlappedColliders{};
};

}  // namespace gr
