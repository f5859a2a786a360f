#pragma once
// Pet: the component on every pet template. Each frame it ticks the behaviour state machine,
// feeds the animation controller and moves along its facing with a simple obstacle-avoidance
// step; its height is held at 0.5 in every state. It also puts itself on the truck and takes
// itself down, and switches its cutting (attack) and mowing particles.
//
// PetMovement does the steering arithmetic, PetAnimatorController owns the animation parameters,
// and the SM... state behaviours report the ends of the attack, climb and dismount animations.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"
#include "game/pets/FSM.h"
#include "game/pets/PetStats.h"

#include <functional>
#include <memory>
#include <vector>

namespace gr {

class Animator;
class CharacterControll;
class CharacterController;
class Collider;
class PetMowingParticles;
class Renderer;

class Pet;

class PetMovement {
public:
    // The inset of the grass selection box around the player.
    static constexpr float SelectionOffset = 6.0f;

    PetMovement(Pet& pet, const PetSettings& settings, int obstacleMask);

    // One movement step: speed toward the target speed, then along the facing (or round an
    // obstacle) with the capsule mover.
    void Move(float dt);
    // The avoidance step applied to direction d (exposed for tests).
    Vector3 Avoid(const Vector3& d);
    const Vector3& TargetDir() const { return _targetDir; }

    // Turns `node` toward `target` by dt x rate (clamped to 0..1) and writes the signed heading
    // error in degrees; returns it divided by 180. A target on the node turns nothing.
    static float Rotate(const Vector3& target, Node& node, float rate, float& headingError);
    static float Rotate(const Vector3& target, Node& node, float rate, float dt, float& headingError);
    // A timed sequence on the pet that turns it toward `position` until within a degree, then
    // runs the callback.
    static void RotateTo(Pet& pet, float rate, const Vector3& position, std::function<void()> callback);

private:
    Pet* _pet;
    float _moveSpeed, _accelerationSpeed, _obstacleDetectDistance, _obstacleOffsetDistance;
    int _obstacleMask;
    // The last direction the avoidance step produced, the chosen side axis (zero when none) and
    // the current movement direction.
    Vector3 _targetPos{0};
    Vector3 _lhs{0};
    Vector3 _targetDir{0, 0, 1};
};

class PetAnimatorController {
public:
    PetAnimatorController(Animator* animator, Pet& pet, bool multipleAttacks, int multipleAttacksCount);
    void Update(float speed, float right);
    void Attack(float attackSpeed);
    void ClimbTruck();
    void DismountTruck();
    void SetTired();
    int CurrentAttackIndex() const { return _currentAttackIndex; }

private:
    Animator* Anim() const;
    Ref<Animator> _animator;
    Pet* _pet;
    int _currentAttackIndex = 0;
    bool _multipleAttacks;
    int _multipleAttacksCount;
};

// The cutting sweep of a Single pet's attack: switches its node (the cutting volume) on, swings
// it across the front for the duration, and switches it off again.
class PetCutSweep : public Component {
public:
    float _duration = 0.4f;
    float _angle = 70.0f;
    void Play();
    bool IsPlaying() const { return _playing; }

private:
    Routine Sweep();
    bool _playing = false;
};

// The pet's mower: cuts the current field's cells under its collider every late tick and counts
// them ("pet_cells").
class PetMower : public Component {
public:
    static constexpr int kExecutionOrder = -120;
    int ExecutionOrder() const override { return kExecutionOrder; }
    int CutCount() const { return _cut; }
    void Start() override;
    void LateUpdate() override;

private:
    Ref<Collider> _collider;
    int _cut = 0;
};

class Pet : public Component {
public:
    static constexpr float kHeight = 0.5f;

    // Designer values.
    Ref<PetSettings> _settings;
    gr::AttackType _attackType = gr::AttackType::Single;
    Ref<PetCutSweep> _mowingCollider;
    bool _updateMowingFlag = false;
    bool _multipleAttackAnims = false;
    int _multipleAttackCount = 1;
    int _obstacleMask = 0;
    Ref<PetProgression> _petProgression;
    Ref<BoolEvent> _petOnTruck;

    // Read and written by the handler and the states.
    bool IsTired = false;
    Vector3 TargetPos{0};
    float SpeedMultiplier = 1;

    gr::AttackType AttackType() const { return _attackType; }
    const PetSettings& Settings() const;
    float CurrentSpeed() const { return _currentSpeed; }
    void SetCurrentSpeed(float v) { _currentSpeed = v; }
    float TargetSpeed() const { return _targetSpeed; }
    void SetTargetSpeed(float v) { _targetSpeed = v; }
    float RotationSpeed() const { return _rotationSpeed; }
    void SetRotationSpeed(float v) { _rotationSpeed = v; }
    bool IsAttacking() const { return _isAttacking; }
    void SetIsAttacking(bool v);
    bool IsMowingEnabled() const { return _isMowingEnabled; }
    void SetIsMowingEnabled(bool v);
    bool IsActive() const { return _isActive; }
    float MaxSpeed() const { return Settings().MoveSpeed(); }
    const PetAttributes& Attributes() const;
    PetUpgradeInfo UpgradeInfo() const;
    FSMBase* CurrentState() const { return _fsm ? _fsm->CurrentState() : nullptr; }
    Renderer* Mesh() const { return _meshRenderer.Get(); }
    CharacterController* Controller() const { return _characterController.Get(); }
    CharacterControll* Player() const;
    // The seats of the truck the player owns, looked up each time (nullptr without a truck).
    Node* TruckSocket() const;
    Node* TruckClimbSocket() const;
    PetMovement* Movement() const { return _movement.get(); }
    PetAnimatorController* Animation() const { return _petAnimator.get(); }
    const std::vector<Ref<PetMowingParticles>>& MowingParticles() const { return _mowingParticles; }
    // Builds the state machine now with `initial` (tests); the pet's start uses FSMInit.
    void StartMachine(std::unique_ptr<FSMBase> initial);

    // Counts the pet's rests on the truck (each seating starts a new one).
    int RestCount() const { return _restCount; }
    void BeginRest() { ++_restCount; }

    void OnTruckMoved();
    void OnDismounted();
    void OnEnergyFull();
    void ForcePutPetOnTruck();
    void PutPetOnTruck(const Vector3& ignored);
    void Dismount();
    void ToggleController(bool on);
    void SetActive(bool active) { _isActive = active; }
    void UpgradePet();
    void AddMowingParticle(PetMowingParticles* particles);
    void EnableMowingParticle() { SetIsMowingEnabled(true); }
    void DisableMowingParticle() { SetIsMowingEnabled(false); }
    void EnableMowingParticle(int index);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    std::vector<Ref<PetMowingParticles>> _mowingParticles;
    std::unique_ptr<PetStats> _petStats;
    std::unique_ptr<PetMovement> _movement;
    std::unique_ptr<PetAnimatorController> _petAnimator;
    Ref<Renderer> _meshRenderer;
    Ref<CharacterController> _characterController;
    bool _isActive = false;
    Ref<CharacterControll> _player;
    std::unique_ptr<FSM> _fsm;
    float _currentSpeed = 0;
    float _targetSpeed = 0;
    float _rotationSpeed = 0;
    bool _isAttacking = false;
    bool _isMowingEnabled = false;
    int _restCount = 0;
};

// Animation-state callbacks of the pet's controller; each calls its listener (set by content)
// when the state is left or entered.
class SMPetCallback : public StateMachineBehaviour {
public:
    enum class When { Exit, Enter };
    When when = When::Exit;
    std::function<void(Animator&)> onEvent;
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        if (when == When::Enter && onEvent) onEvent(a);
    }
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override {
        if (when == When::Exit && onEvent) onEvent(a);
    }
};
// Leaving the attack state: the attack has ended.
class SMPetAttack : public SMPetCallback {};
// Leaving the climb state: the pet is mounted (and on the truck).
class SMPetClimb : public SMPetCallback {};
// Leaving the dismount state.
class SMPetDismount : public SMPetCallback {};
class SMPetMove : public SMPetCallback {};
// Entering the tired idle state: the pet is mounted.
class SMPetTiredIdle : public SMPetCallback {};

// A trigger volume on the pet: anything entering raises its channel with true.
class PetInteraction : public Component {
public:
    Ref<BoolEvent> _petMenuActivate;
    void OnTriggerEnter(Collider&) override {
        if (BoolEvent* e = _petMenuActivate.Get()) e->Raise(true);
    }
};

}  // namespace gr
