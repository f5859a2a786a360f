/*
 * Turns the steering values set by the state machine into motion, animation and cut grass. Each
 * frame Pet::Update runs the machine, feeds the animator, moves the body and pins its height, in
 * that order. PetMovement drives the pet along its facing, so steering means turning the node
 * through Rotate, with Avoid bending the path round obstacles. An attack plays the animation and
 * swings PetCutSweep's node, while PetMower cuts whatever its collider covers. On the truck the
 * pet is parented to the seat with its controller disabled, which also stops PetMovement.
 */
#include "game/pets/Pet.h"

#include "engine/anim/Animator.h"
#include "engine/core/RunReport.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassMower.h"
#include "game/pets/PetMowingParticles.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/TruckFollowCharacter.h"

#include <array>
#include <cmath>

namespace gr {

// --- movement --------------------------------------------------------------------------------

PetMovement::PetMovement(Pet& pet, const PetSettings& s, int obstacleMask)
    : _pet(&pet),
      _moveSpeed(s.MoveSpeed()),
      _accelerationSpeed(s.AccelerationSpeed()),
      _obstacleDetectDistance(s.ObstacleDetectDistance()),
      _obstacleOffsetDistance(s.ObstacleOffsetDistance()),
      _obstacleMask(obstacleMask) {}

namespace {
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }
}  // namespace

// Returns the direction to walk, given the facing d. _lhs remembers the side chosen for passing an
// obstacle and is cleared when none is near or the target is not behind it, so the pet does not
// switch sides halfway round.
Vector3 PetMovement::Avoid(const Vector3& d) {
    const Vector3 p = _pet->node().Position();
    std::array<Collider*, 8> found{};
    // A mask of 0 turns avoidance off. At most eight colliders are seen, the pet's own included.
    const int n = _obstacleMask ? Physics::OverlapSphereNonAlloc(p, _obstacleDetectDistance, found, _obstacleMask, QueryTriggerInteraction::Ignore) : 0;
    // The pet's own capsule (and what it carries) is no obstacle.
    Collider* obstacle = nullptr;
    // Takes the first foreign hit, which need not be the nearest one.
    for (int i = 0; i < n && !obstacle; ++i)
        if (found[i] && !found[i]->node().IsChildOf(&_pet->node())) obstacle = found[i];
    if (!obstacle) {
        _lhs = Vector3(0);
        _targetPos = d;
        return d;
    }
    const Vector3 c = obstacle->ClosestPoint(p);
    const Vector3 toObstacle = Math::SafeNormalize(Flat(c - p));
    const Vector3 toTarget = Math::SafeNormalize(_pet->TargetPos - c);
    // The target does not lie beyond the obstacle as seen from the pet, so the way is left as it
    // is.
    if (glm::dot(toObstacle, toTarget) <= 0) {
        _lhs = Vector3(0);
        return d;
    }
    if (Math::IsNearlyZero(_lhs)) {
        _lhs = Math::kUp;
        // With the obstacle along +z, _lhs pointing up gives a side of -x and pointing down gives
        // +x, so the sign of the angle picks the side the target is on.
        if (Math::SignedAngle(toObstacle, Flat(_pet->TargetPos - c), Math::kUp) > 0) _lhs = -Math::kUp;
    }
    const Vector3 side = Math::SafeNormalize(glm::cross(toObstacle, _lhs));
    const Vector3 beside = p + side;
    const Vector3 c2 = obstacle->ClosestPoint(beside);
    const Vector3 nrm = Math::SafeNormalize(c2 - beside);
    // Stands off from the surface by the offset, on the pet's side. For a pet at the origin, a
    // wall at z = 2, side -x and an offset of 0.5, beside is (-1, 0, 0), c2 is (-1, 0, 2) and the
    // waypoint is (-1, 0, 1.5).
    const Vector3 waypoint = c2 - nrm * _obstacleOffsetDistance;
    Vector3 result = Math::SafeNormalize(Flat(waypoint - p));
    // On the obstacle's surface there is no way round to aim at: keep the facing.
    if (Math::IsNearlyZero(result)) result = d;
    _targetPos = result;
    return result;
}

void PetMovement::Move(float dt) {
    // Closes a share of the gap each frame: with dt 0.02 and an acceleration of 5, a tenth of what
    // is left, so the speed eases in and out.
    _pet->SetCurrentSpeed(Math::Lerp(_pet->CurrentSpeed(), _pet->TargetSpeed(), dt * _accelerationSpeed));
    // Movement follows the facing and not the target, so a pet that has not turned yet walks a
    // curve.
    _targetDir = Avoid(Math::SafeNormalize(Flat(_pet->node().Forward())));
    CharacterController* controller = _pet->Controller();
    if (controller && controller->Enabled() && controller->InWorld())
        controller->Move(_targetDir * (_pet->CurrentSpeed() * _pet->SpeedMultiplier * dt));
}

float PetMovement::Rotate(const Vector3& target, Node& node, float rate, float& headingError) {
    return Rotate(target, node, rate, Time::DeltaTime(), headingError);
}

float PetMovement::Rotate(const Vector3& target, Node& node, float rate, float dt, float& headingError) {
    const Vector3 h = Flat(target - node.Position());
    if (Math::IsNearlyZero(h)) {
        // On the target: no direction to turn to.
        headingError = 0;
        return 0;
    }
    const Quaternion look = Math::LookRotation(h, Math::kUp, node.Rotation());
    // Clamped so that a long frame ends on the target heading and does not swing past it.
    node.SetRotation(Math::Nlerp(node.Rotation(), look, Math::Clamp01(dt * rate)));
    // Measured after the turn, so it is the error still left. A remaining 90 degrees is returned
    // as 0.5 with the sign of the turn.
    headingError = Math::Clamp(Math::SignedAngle(Flat(node.Forward()), h, Math::kUp), -180.0f, 180.0f);
    if (!std::isfinite(headingError)) headingError = 0;
    return headingError / 180.0f;
}

namespace {
// Turns a little each frame until the error is within one degree. The arguments are taken by value
// because the coroutine outlives the call that starts it.
Routine TurnUntilFacing(Pet* pet, float rate, Vector3 h, std::function<void()> callback) {
    float error = 180;
    do {
        co_await EndOfFrame();
        // Rebuilt from the current position, so the heading stays the same while the pet is
        // carried along.
        const Vector3 target = pet->node().Position() + h;
        pet->SetRotationSpeed(PetMovement::Rotate(target, pet->node(), rate, error));
    } while (std::abs(error) > 1.0f);
    if (callback) callback();
}
}  // namespace

void PetMovement::RotateTo(Pet& pet, float rate, const Vector3& position, std::function<void()> callback) {
    const Vector3 h = Flat(position - pet.node().Position());
    if (Math::IsNearlyZero(h)) {
        // There is no direction to turn to, so the callback runs inside this call and not in a
        // later frame.
        if (callback) callback();
        return;
    }
    pet.StartRoutine(TurnUntilFacing(&pet, rate, h, std::move(callback)));
}

// --- animation -------------------------------------------------------------------------------

PetAnimatorController::PetAnimatorController(Animator* animator, Pet& pet, bool multipleAttacks, int multipleAttacksCount)
    : _animator(animator), _pet(&pet), _multipleAttacks(multipleAttacks), _multipleAttacksCount(multipleAttacksCount < 1 ? 1 : multipleAttacksCount) {}

Animator* PetAnimatorController::Anim() const { return _animator.Get(); }

void PetAnimatorController::Update(float speed, float right) {
    if (Animator* a = Anim()) {
        a->SetFloat("speed", speed);
        a->SetFloat("right", right);
    }
}

void PetAnimatorController::Attack(float attackSpeed) {
    Animator* a = Anim();
    if (_multipleAttacks) {
        if (a) a->SetInteger("attackIndex", _currentAttackIndex);
        // Cycles through the attacks: a count of 3 gives 0, 1, 2, 0. The index advances even when
        // there is no animator.
        _currentAttackIndex = _currentAttackIndex + 1 >= _multipleAttacksCount ? 0 : _currentAttackIndex + 1;
    }
    if (!a) return;
    a->SetFloat("attackSpeed", attackSpeed);
    a->SetTrigger("attack");
}

void PetAnimatorController::ClimbTruck() {
    if (Animator* a = Anim()) a->SetTrigger("climb");
}
void PetAnimatorController::DismountTruck() {
    if (Animator* a = Anim()) a->SetTrigger("dismount");
}
void PetAnimatorController::SetTired() {
    if (Animator* a = Anim()) a->SetTrigger("tired");
}

// --- cutting ---------------------------------------------------------------------------------

void PetCutSweep::Play() {
    // A sweep in progress is left to finish; a second call does not restart it.
    if (_playing) return;
    // The node is off between attacks; the sweep runs on the pet above it.
    Component* owner = node().Parent() ? static_cast<Component*>(node().Parent()->GetComponentInParent<Pet>()) : nullptr;
    if (!owner) return;
    _playing = true;
    node().SetActive(true);
    // The routine is started on the pet because this node is switched off when the sweep ends.
    owner->StartRoutine(Sweep());
}

Routine PetCutSweep::Sweep() {
    Ref<Node> self(&node());
    for (float t = 0; t < _duration;) {
        co_await NextFrame();
        // The node can be destroyed during the wait, so it is checked before any member is touched
        // again.
        if (!self) co_return;
        t += Time::DeltaTime();
        // Swings from -_angle to +_angle, slow at both ends. For an angle of 60 the start is -60
        // and half the time gives 0.
        const float a = -_angle + 2 * _angle * Math::SmoothStep01(t / _duration);
        self->SetLocalRotation(Math::AngleAxis(a, Math::kUp));
    }
    if (!self) co_return;
    // Straightened before it is switched off, so the next sweep does not start from the old end
    // angle.
    self->SetLocalRotation(Math::kIdentity);
    self->SetActive(false);
    _playing = false;
}

void PetMower::Start() { _collider = Ref<Collider>(GetComponent<Collider>()); }

// Runs after the Update calls, so the grass is cut where the pet stands once it has moved this
// frame.
void PetMower::LateUpdate() {
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    FieldData* field = manager ? manager->CurrentField() : nullptr;
    Collider* collider = _collider.Get();
    if (!field || !collider || !collider->InWorld()) return;
    const int cut = GrassMower::Mow(*field, *collider, true);
    if (cut > 0) {
        _cut += cut;
        RunReport::Increment("pet_cells", cut);
    }
}

// --- pet -------------------------------------------------------------------------------------

const PetSettings& Pet::Settings() const {
    // The defaults are static, so the reference stays valid for the states, which keep a pointer
    // to it. PetMovement instead copies its values when it is built.
    static const PetSettings kDefaults;
    const PetSettings* s = _settings.Get();
    return s ? *s : kDefaults;
}

const PetAttributes& Pet::Attributes() const {
    static const PetAttributes kBase;
    return _petStats ? _petStats->Attributes() : kBase;
}

PetUpgradeInfo Pet::UpgradeInfo() const { return _petStats ? _petStats->GetUpgradeInfo() : PetUpgradeInfo{}; }

CharacterControll* Pet::Player() const { return _player.Get(); }

Node* Pet::TruckSocket() const {
    TruckFollowCharacter* truck = TruckFollowCharacter::Find(GetWorld());
    return truck ? truck->IdleSocket() : nullptr;
}

Node* Pet::TruckClimbSocket() const {
    TruckFollowCharacter* truck = TruckFollowCharacter::Find(GetWorld());
    return truck ? truck->ClimbSocket() : nullptr;
}

void Pet::Awake() {
    _meshRenderer = Ref<Renderer>(GetComponentInChildren<MeshRenderer>(true));
    _characterController = Ref<CharacterController>(GetComponent<CharacterController>());
    _petAnimator = std::make_unique<PetAnimatorController>(GetComponentInChildren<Animator>(true), *this, _multipleAttackAnims, _multipleAttackCount);
    _movement = std::make_unique<PetMovement>(*this, Settings(), _obstacleMask);
    _rotationSpeed = 0;
    _currentSpeed = 0;
    SpeedMultiplier = 1;
    _isAttacking = false;
    _isActive = false;
    _petStats = std::make_unique<PetStats>(*this, _petProgression.Get());
    // The player may not exist yet at this point, so Start looks again before it builds the first
    // state.
    _player = Ref<CharacterControll>(CharacterControll::Player());
}

void Pet::Start() {
    if (!_player) _player = Ref<CharacterControll>(CharacterControll::Player());
    if (_petStats) _petStats->NotifyModifiers();
    // A machine already set through StartMachine is kept.
    if (!_fsm) StartMachine(std::make_unique<FSMInit>(*this, Settings(), _player.Get()));
}

void Pet::StartMachine(std::unique_ptr<FSMBase> initial) { _fsm = std::make_unique<FSM>(std::move(initial)); }

void Pet::Update() {
    const float dt = Time::DeltaTime();
    if (_fsm) _fsm->Update(dt);
    const float maxSpeed = MaxSpeed();
    const float speed = maxSpeed > 0 ? _currentSpeed / maxSpeed : 0.0f;
    // Speed is sent as a fraction of the maximum and scales the turn signal too: at half speed a
    // signal of 0.4 becomes 0.2, and a standing pet shows no turn. Move runs afterwards, so the
    // animator sees the speed of the previous frame.
    if (_petAnimator) _petAnimator->Update(speed, _rotationSpeed * speed);
    if (_movement) _movement->Move(dt);
    const Vector3 p = node().Position();
    // The height is fixed whatever moved the pet, including obstacles and the jump to the seat.
    if (p.y != kHeight) node().SetPosition(Vector3(p.x, kHeight, p.z));
}

void Pet::SetIsAttacking(bool v) {
    _isAttacking = v;
    // Clearing the flag only lets FSMAttack end; it does not cut short the animation or a running
    // sweep.
    if (!v) return;
    if (_petAnimator) _petAnimator->Attack(Attributes().AttackSpeed);
    if (PetCutSweep* sweep = _mowingCollider.Get()) sweep->Play();
}

void Pet::SetIsMowingEnabled(bool v) {
    _isMowingEnabled = v;
    // The flag itself is stored in any case; only the particles depend on this switch.
    if (!_updateMowingFlag) return;
    for (auto& m : _mowingParticles)
        if (PetMowingParticles* p = m.Get()) {
            p->SetEmissionOnUpdate(v);
            if (!v) p->ResetEmission();
        }
}

void Pet::OnTruckMoved() {
    // Only the current state gets the message. FSMChaseTruck acts on this one and FSMSitOnTruck on
    // DismountTruck; in other states it has no effect.
    if (_fsm) _fsm->NotifyState("TruckMoved");
}
void Pet::OnDismounted() {
    if (_fsm) _fsm->NotifyState("DismountTruck");
}
void Pet::OnEnergyFull() {
    IsTired = false;
    // Boarding the truck disabled the controller, and without this the rested pet could not walk.
    ToggleController(true);
}

void Pet::ToggleController(bool on) {
    if (CharacterController* c = _characterController.Get()) c->SetEnabled(on);
}

void Pet::ForcePutPetOnTruck() {
    Node* climb = TruckClimbSocket();
    Node* seat = TruckSocket();
    // Both sockets are checked before anything changes, so a failed call leaves the pet untouched.
    if (!climb || !seat) return;
    ToggleController(false);
    node().SetPosition(climb->Position());
    node().SetParent(seat, true);
    // Set after parenting because the angle is relative to the seat.
    node().SetLocalRotation(Math::Euler(0, -90, 0));
    if (_petAnimator) _petAnimator->SetTired();
    if (BoolEvent* e = _petOnTruck.Get()) e->Raise(true);
}

void Pet::PutPetOnTruck(const Vector3&) {
    Node* seat = TruckSocket();
    if (!seat) return;
    ToggleController(false);
    node().SetParent(seat, true);
    Ref<Pet> self(this);
    // The turn takes several frames, so the callback holds a Ref and does nothing if the pet is
    // gone by then. The climb animation waits until the pet faces the seat.
    PetMovement::RotateTo(*this, Settings().RotationSpeed(), seat->Position(), [self]() {
        if (Pet* p = self.Get(); p && p->_petAnimator) p->_petAnimator->ClimbTruck();
    });
}

void Pet::Dismount() {
    // Announces the dismount and plays it; the state machine leaves SitOnTruck only when
    // OnDismounted is called.
    if (BoolEvent* e = _petOnTruck.Get()) e->Raise(false);
    if (_petAnimator) _petAnimator->DismountTruck();
}

void Pet::UpgradePet() {
    if (_petStats) _petStats->Upgrade();
}

void Pet::AddMowingParticle(PetMowingParticles* particles) {
    if (particles) _mowingParticles.emplace_back(particles);
}

void Pet::EnableMowingParticle(int index) {
    // An index outside the list, or particles that no longer exist, are ignored.
    if (index >= 0 && index < static_cast<int>(_mowingParticles.size()))
        if (PetMowingParticles* p = _mowingParticles[index].Get()) p->Play();
}

}  // namespace gr
