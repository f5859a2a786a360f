#pragma once
// Truck: the garage truck. It waits in the truck garage until the garage opens, drives out of it
// (MoveFromGarage) and waits with a medal over it for the player to come and take it. Taken
// (DriveToRoad), it drives onto the road, becomes the player's truck and from then on drives
// ahead to each new field (MoveTruck). A drive asked for before the truck is the player's waits
// until it is on the road.
//
// Its forward axis is the way out of the garage: the garage's door faces -z, so the truck leaves
// toward smaller z. The "ToRoad" drive is a move in code (from where it waits to the road,
// turning to face +x on the way); an animation controller, when set, gets its "ToRoad" trigger.
//
// TruckSpawnHandler places a garage truck that the player owns at start; TruckHandlerOld moves
// a truck model to a position and shows it.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class Animator;
class CheracterDetector;
class Collider;
class ParticleSystem;
class WheelRotateHandler;

class Truck : public Component {
public:
    std::vector<Ref<ParticleSystem>> cloudsFront, cloudsBack;
    Ref<Node> inventoryTrigger, medal;
    float _initialSpeed = 10.0f;
    float stopDistance = 10.0f;
    float distanceFromGarage = 0;
    Ref<VoidEvent> _onTruckStoped, onDriveToRoad;
    bool needToMove = false;
    bool onRoad = false;
    bool isShown = false;
    // Found at creation on this node (or below it) when not set.
    Ref<CheracterDetector> detector;
    Ref<Collider> trigger;
    Ref<Animator> anim;
    // Spun by the speed of every drive.
    std::vector<Ref<WheelRotateHandler>> wheels;

    // The drive to the road: where it ends (world x offset from the start, and the road's z),
    // how long it takes; the truck faces +x at its end.
    float toRoadZ = -23.0f;
    float toRoadShiftX = 4.0f;
    float toRoadSeconds = 3.0f;
    // Nearer the road than this (world z) the character has the truck placed beside it.
    float besideCharacterZ = 10.0f;
    // The body's box in the truck's own space (half extents zero: none). On its drives out of
    // the garage and to the road it knocks over the fence segments that box runs into.
    Vector3 bodyCenter{0};
    Vector3 bodyHalfExtents{0};

    static constexpr float kGarageDelay = 0.6f;
    static constexpr float kRoadDelay = 0.1f;
    static constexpr float kStopSeconds = 0.5f;
    // The owned truck parks this far before the end of the current sector.
    static constexpr float kStopBehind = 10.0f;

    float CurrentSpeed() const { return _currentSpeed; }
    bool IsWaiting() const { return _waiting; }
    bool IsDrivingToRoad() const { return _toRoad; }
    bool IsDriving() const { return static_cast<bool>(_drive); }

    // Bound to the truck garage opening.
    void MoveFromGarage();
    // Bound to the moved-to-next-level channel: drives to the new field once the truck is owned.
    void MoveTruck();
    // Bound to the activation: the player takes the waiting truck.
    void DriveToRoad();
    // The player owns a truck now.
    void SetEvailable();
    // The end of the drive to the road.
    void OnDriveToRoad();
    void EnableFrontCloud() { PlayClouds(cloudsFront, true); }
    void EnableBackCloud() { PlayClouds(cloudsBack, true); }
    void DisableFrontCloud() { PlayClouds(cloudsFront, false); }
    void DisableBackCloud() { PlayClouds(cloudsBack, false); }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    enum class Ending { Garage, Road };
    Routine FromGarage();
    Routine AlongRoad();
    Routine ToRoad();
    Routine Stop(Ending ending);
    void Forward(float speed, float dt);
    void KnockFences();
    void SetWheels(float speed);
    void StopAllDust();
    static void PlayClouds(std::vector<Ref<ParticleSystem>>& clouds, bool on);

    float _currentSpeed = 0;
    bool _waiting = false;
    bool _toRoad = false;
    RoutineHandle _drive;
};

class TruckSpawnHandler : public Component {
public:
    Ref<Template> truckPrefab;
    // The truck placed (for the scene's wiring), or null.
    Node* Spawned() const { return _spawned.Get(); }
    void Start() override;

private:
    Ref<Node> _spawned;
};

class TruckHandlerOld : public Component {
public:
    Ref<Node> truckView;
    Vector3 onRaplaceRotation{0};

    void Replace(const Vector3& position);
    void Start() override;
};

}  // namespace gr
