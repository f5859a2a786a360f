#pragma once
// Pedestrians. A Passer strolls along the road (the pedestrian scheduler brings it in at the
// right edge of the view and takes it away once it has left). It watches two world-aligned
// boxes around itself: the saw in the wide one makes it stop and look; the saw in the narrow one
// frightens it, and on cue from its animation it runs away with a dust cloud. Its prop (a
// skateboard, a trolley, a thrown box) falls or flies off when it is frightened and is put back
// when it appears again.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"
#include "game/world/WorldCommon.h"

#include <array>
#include <memory>

namespace gr {

class Animator;
class Collider;
class ConstantForce;
class Node;
class ParticleSystem;
class Rigidbody;

class PasserSettings : public DataAsset {
public:
    float _usualSpeed = 1.2f;
    float _increasedSpeed = 4;
    float _rotationSpeed = 4;
    Vector3 _frightTriggerSize{1, 1, 1};
    Vector3 _frightTriggerCenter{0};
    int _frightTriggerMask = WorldLayers::Mask(WorldLayers::kSaw);
    Vector3 _idleTriggerSize{1, 1, 1};
    Vector3 _idleTriggerCenter{0};
    int _idleTriggerMask = WorldLayers::Mask(WorldLayers::kSaw);

    float UsualSpeed() const { return _usualSpeed; }
    float IncreasedSpeed() const { return _increasedSpeed; }
    float RotationSpeed() const { return _rotationSpeed; }
    const Vector3& FrightTriggerSize() const { return _frightTriggerSize; }
    const Vector3& FrightTriggerCenter() const { return _frightTriggerCenter; }
    int FrightTriggerMask() const { return _frightTriggerMask; }
    const Vector3& IdleTriggerSize() const { return _idleTriggerSize; }
    const Vector3& IdleTriggerCenter() const { return _idleTriggerCenter; }
    int IdleTriggerMask() const { return _idleTriggerMask; }
};

class PasserTrigger {
public:
    PasserTrigger(Node* passer, const PasserSettings& s);
    void CheckSurroundings();
    void Reset() { _isScared = _isIdle = false; }
    bool IsScared() const { return _isScared; }
    bool IsIdle() const { return _isIdle; }

    Callback<const Vector3&> OnSawNearby;
    Callback<> OnSawVisible, OnSawGone;

private:
    Node* _passer;
    Vector3 _frightSize, _frightCenter, _idleSize, _idleCenter;
    int _frightMask, _idleMask;
    bool _isScared = false;
    bool _isIdle = false;
    std::array<Collider*, 4> _hits{};
};

class PasserMovement {
public:
    PasserMovement(Node* passer, const PasserSettings& s);
    void Move(float dt);
    void Reset();
    void Stand() { _currentSpeed = 0; }
    void Stroll() { _currentSpeed = _usualSpeed; }
    // The turn away from a saw at `saw` (it happens once the pedestrian runs away).
    void ChooseTurn(const Vector3& saw);
    void RunAway();
    bool IsRunningAway() const { return _isRunningAway; }
    float CurrentSpeed() const { return _currentSpeed; }
    const Quaternion& TargetRotation() const { return _targetRotation; }

private:
    Node* _passer;
    float _usualSpeed, _increasedSpeed, _rotationSpeed;
    float _currentSpeed = 0;
    float _currentRotationSpeed = 0;
    Quaternion _targetRotation{1, 0, 0, 0};
    bool _isRunningAway = false;
};

class PasserAnimatorController {
public:
    explicit PasserAnimatorController(Animator* animator);
    void Idle();
    void StartMovement();
    void Frightened(bool sawAhead);

private:
    Ref<Animator> _animator;
    int _scared, _idle, _moveFaster, _startMovement;
};

class PasserParticles {
public:
    explicit PasserParticles(ParticleSystem* dust);
    void SetOn(bool on);

private:
    Ref<ParticleSystem> _dust;
};

class Passer : public Component {
public:
    Ref<PasserSettings> _passerSettings;
    Ref<ParticleSystem> _runningDustFx;
    Ref<VoidEvent> _onRunningAwayEvent;

    Callback<> OnPasserRunningWay, OnPasserScared, OnPasserAppeared;

    // Bound to the end of the fright animation.
    void StartRunAway();
    // Bound to the fright animation: the prop falls.
    void GetScared();

    PasserTrigger* Trigger() const { return _passerTrigger.get(); }
    PasserMovement* Movement() const { return _passerMovement.get(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    std::unique_ptr<PasserTrigger> _passerTrigger;
    std::unique_ptr<PasserMovement> _passerMovement;
    std::unique_ptr<PasserAnimatorController> _passerAnimatorController;
    std::unique_ptr<PasserParticles> _passerParticles;
};

// The props a pedestrian carries. Each captures where it sits at start, falls when its
// pedestrian is frightened and is put back when it appears again.
class PasserProp : public Component {
public:
    Ref<Passer> _passer;  // the first Passer above it unless set
    bool IsFallen() const { return _isFallen; }
    void Start() override;

protected:
    virtual void Fall() = 0;
    virtual void ResetProp();
    Routine Sink(float delay, float height, float speed);
    void Detach();

    bool _isFallen = false;
    Ref<Node> _defaultParent;
    Vector3 _defaultLocalPosition{0};
    Vector3 _defaultLocalAngles{0};
    Quaternion _defaultLocalRotation{1, 0, 0, 0};
};

class Skate : public PasserProp {
public:
    float _fallingSpeed = 1;
    float _fallingDegrees = 75;
    float _fallingHeight = 2;
    float _fallingUnderGroundSpeed = 1;
    float _fallingUnderGroundDelay = 2;

protected:
    void Fall() override;

private:
    Routine Tip();
};

class Trolley : public PasserProp {
public:
    float _fallingHeight = 2;
    float _fallingUnderGroundSpeed = 1;
    float _fallingUnderGroundDelay = 2;

protected:
    void Fall() override;
};

class JumperHandler : public Component {
public:
    float initialAngle = 45;
    Ref<Rigidbody> rb;
    Ref<ConstantForce> constForce;

    // The launch velocity that lands a body thrown from `from` at `to` (world gravity plus the
    // constant force pulling it down). False when no throw at that angle reaches the point
    // (the square root of a negative, or no distance to cover).
    static bool LaunchVelocity(const Vector3& from, const Vector3& to, float angleDegrees, float g, Vector3& velocity);
    // Throws the body at `destination`; one that cannot be thrown there drops where it is.
    void JumpToPosition(const Vector3& destination);
    void Awake() override;
};

class PizzaJumpHandling : public PasserProp {
public:
    Vector3 jumpDestination{0, 0, 3};
    float delayBeforeFall = 2.5f;
    float fallingHeight = 1;
    float fallingUnderGroundSpeed = 1;
    Ref<JumperHandler> jumperHandler;

protected:
    void Fall() override;
    void ResetProp() override;

private:
    Routine SinkLater();
};

}  // namespace gr
