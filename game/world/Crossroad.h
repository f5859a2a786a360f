#pragma once
// The crossroad and its small scenes. The field chain raises the crossroad-placed channel with
// where a crossroad starts; Crossroad moves the one crossroad piece there and, half a second
// later, tells the hay truck (or the shop bus) where to park. Once the player reaches it,
// CrossroadTrafic picks one of its scenes: the red car that drives up and stops before the
// player, or the lady who walks by and blows a kiss. The hay truck's driver (Driver) gets out
// when the player comes close.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"

#include <vector>

namespace gr {

class Animator;
class CheracterDetector;
class IKSetup;
class Node;
class Text;
class UIDialogueHandler;

// A drive or a watch that waits for a position gives up after this many seconds (content that
// faces the wrong way), with an error in the log.
inline constexpr float kDriveTimeLimit = 60.0f;

class Crossroad : public Component {
public:
    Ref<Node> hayTruckSpawnPoint, shopBusSpawnPoint;
    Ref<Vector3Event> onHayTruckReplaced, onShopBusReplaced;
    Ref<CheracterDetector> crossroadreachDetector;

    // Bound to the crossroad-placed channel, one or the other by the crossroad's kind.
    void HayTruckReplace(const Vector3& position);
    void ShopBusReplace(const Vector3& position);
    // The node that is moved and shown (the crossroad piece; this node unless set).
    Ref<Node> piece;

private:
    void Place(const Vector3& position, bool hayTruck);
    Routine Announce(bool hayTruck);
};

struct ActionPreset {
    std::int32_t fieldIndex = 0;
    std::int32_t actionIndex = 0;
};

class CrossroadActionPreset : public DataAsset {
public:
    std::vector<ActionPreset> actionPresets;
};

struct PassersSetting {
    Ref<Vector3Event> crossRoadPasser;
    Ref<Node> initPosition;
};

class CrossroadTrafic : public Component {
public:
    bool isActive = true;
    Ref<CrossroadActionPreset> actionPreset;
    std::vector<PassersSetting> passersSettings;

    // The setting a level takes: the first preset for that level whose index is valid, or -1.
    int PresetFor(int level) const;
    void PickActionByFieldIndex();
    void PickRandomAction();
    // The level it reads (the level manager's unless set).
    int levelOverride = 0;

private:
    void Raise(int setting);
};

class CrossRoadPasser : public Component {
public:
    virtual void ReInit(const Vector3& position) = 0;
    virtual void StartMovement() = 0;

protected:
    // Moves the actor to the position's x and z, keeping its own height.
    void Replace(const Vector3& position);
};

class RedCar : public CrossRoadPasser {
public:
    int _level = 8;
    Ref<IntEvent> _cameraLock;
    Ref<IKSetup> _ikSetup;
    float _initialSpeed = 10;
    Curve _inertiaAngleCurve = Curve::EaseInOut(0, 0, 1, 6);
    std::vector<Ref<Node>> _wheelClouds;
    Ref<VoidEvent> _onCarStoping, _onCarStarting, _onCarStoped, onPlayerReached;
    float distanceToInteractWithPlayer = 10;
    Ref<Node> _car;  // the first child unless set

    void ReInit(const Vector3& position) override;
    void StartMovement() override;
    // Bound to the field-completed channel: a level whose last digit + 1 is `_level` cuts the
    // scene short.
    void OnFieldCompleted(int level);
    static int LevelDigit(int level);
    void SetPlayer(Node* player) { _player = Ref<Node>(player); }

    // Where the scene is, for tests.
    enum class Phase { Idle, Approach, Stop, Departure, Done };
    Phase CurrentPhase() const { return _phase; }
    float CurrentSpeed() const { return _currentSpeed; }

    void Awake() override;
    void Start() override;

private:
    Routine Approach();
    Routine StopCar();
    Routine Departure();
    Routine WatchPlayer();
    void SetClouds(bool on);
    void Tilt(float degrees);
    void Upright(float factor);
    void MoveForward(float speed);
    Node* Player() const;

    Ref<Node> _player;
    float _currentSpeed = 0;
    Phase _phase = Phase::Idle;
    RoutineHandle _watch;
};

class LadyMovement : public Component {
public:
    float speed = 30;
    bool canMove = false;
    void EnableMove() { canMove = true; }
    void DisableMove() { canMove = false; }
    void Update() override;
};

class ViewField : public Component {
public:
    float viewAngle = 30;
    bool checkByDistance = false;
    float viewDistance = 10;
    Ref<VoidEvent> onTargetInRange;
    float updateTime = 0.05f;

    // Starts the check on `target`; a check already running is stopped first, so that only one
    // ever runs.
    void StartCheckTarget(Node* target);
    void StopCheckTarget();
    // The target at `direction` (from the watcher) and `distance` is in view.
    bool InView(const Vector3& direction, float distance) const;
    int Checks() const { return _checks; }

    void Start() override;

private:
    Routine Check(Ref<Node> target);
    float _viewAngle = 150;
    bool _prepared = false;
    RoutineHandle _check;
    int _checks = 0;
};

class EndBlowKissTrigger : public Component {
public:
    Ref<VoidEvent> onEndBlowKiss;
    void EndBlowKiss();
};

class Lady : public CrossRoadPasser {
public:
    Ref<Node> ladyView;
    Ref<Node> player;
    // The box around the camera that she walks in: x > camera x - 20, x < camera x + 75,
    // z > camera z - 15.
    float hideTimeLimit = 120;

    bool hasKiss() const { return _hasKiss; }
    void ReInit(const Vector3& position) override;
    void StartMovement() override;
    void BlowKiss();
    bool IsWatchingToHide() const { return _hide.IsRunning(); }

    void Awake() override;
    void Start() override;

private:
    Routine HideWhenGone();
    Node* Player() const;
    Ref<Animator> anim;
    Ref<IKSetup> ikSetup;
    Ref<ViewField> viewField;
    Ref<LadyMovement> ladyMovement;
    bool _hasKiss = false;
    RoutineHandle _hide;
};

class Driver : public Component {
public:
    bool multiActive = true;
    Ref<VoidEvent> onPlayerCloseToDriver;
    bool IsActivated() const { return isActivated; }

    void ResetNPC() { isActivated = false; }
    void GetInAnim();
    void GetOutAnim();

    void Awake() override;
    void OnTriggerEnter(class Collider& other) override;

private:
    Ref<Animator> anim;
    bool isActivated = false;
};

class DriverAnim : public Component {
public:
    Ref<VoidEvent> onDriverGetOut, onDriverGotIn;
    void GetOut();
    void GotIn();
    // Answers the figure's animation events "GetOut" and "GotIn".
    void Awake() override;
};

class DriverWindowHandler : public Component {
public:
    Ref<Text> requiredAmountView, curentAmountView;
    float requiredAmount = 10;
    Ref<Node> availableButton, unavailableButton;
    Ref<VoidEvent> onRideAccept, onRideRefuse;
    Ref<UIDialogueHandler> dialogueHandler;

    void Accept();
    void Refuse();
    void Start() override;
    void OnEnable() override;
};

}  // namespace gr
