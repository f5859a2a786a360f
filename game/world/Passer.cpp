/*
 * Runs a pedestrian who stands while the saw is in view, takes fright when it comes near and drops
 * what is carried. Passer owns four helpers and joins them through events in Awake: box tests
 * drive movement and animation, and the fright animation's own events then drop the props and
 * start the run. Update tests the surroundings before moving, so a change found in a frame already
 * shapes that frame's step. Enabling the pedestrian resets the helpers and calls the props back,
 * so one pedestrian can serve again and again.
 */
#include "game/world/Passer.h"

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

#include <cmath>

namespace gr {

// --- trigger ----------------------------------------------------------------------------------

PasserTrigger::PasserTrigger(Node* passer, const PasserSettings& s)
    : _passer(passer),
      _frightSize(s.FrightTriggerSize()),
      _frightCenter(s.FrightTriggerCenter()),
      _idleSize(s.IdleTriggerSize()),
      _idleCenter(s.IdleTriggerCenter()),
      _frightMask(s.FrightTriggerMask()),
      _idleMask(s.IdleTriggerMask()) {}

void PasserTrigger::CheckSurroundings() {
    const Vector3 p = _passer->Position();
    // The query takes half extents, hence the 0.5. Both boxes stay aligned with the world, so
    // their offsets do not turn with the pedestrian.
    const int watched = Physics::OverlapBoxNonAlloc(p + _idleCenter, _idleSize * 0.5f, _hits, Math::kIdentity, _idleMask,
                                                    QueryTriggerInteraction::Collide);
    // One slot is enough: only the position of the first collider found is used.
    std::array<Collider*, 1> fright{};
    const int frightened = Physics::OverlapBoxNonAlloc(p + _frightCenter, _frightSize * 0.5f, fright, Math::kIdentity, _frightMask,
                                                       QueryTriggerInteraction::Collide);
    // Fright lasts until the pedestrian is reset.
    if (_isScared) return;
    // Fright comes before the idle changes, so a saw that enters both boxes in one frame raises
    // OnSawNearby alone. The flags make each event fire on a change, not on every frame.
    if (frightened > 0) {
        _isScared = true;
        OnSawNearby(fright[0]->node().Position());
    } else if (!_isIdle && watched > 0) {
        _isIdle = true;
        OnSawVisible();
    } else if (_isIdle && watched == 0) {
        _isIdle = false;
        OnSawGone();
    }
}

// --- movement ---------------------------------------------------------------------------------

PasserMovement::PasserMovement(Node* passer, const PasserSettings& s)
    : _passer(passer), _usualSpeed(s.UsualSpeed()), _increasedSpeed(s.IncreasedSpeed()), _rotationSpeed(s.RotationSpeed()) {}

void PasserMovement::Reset() {
    // With a turning speed of 0, Move leaves the rotation alone until RunAway sets it. The walking
    // direction is thus the parent's, as the local rotation is cleared here too.
    _currentRotationSpeed = 0;
    _isRunningAway = false;
    _targetRotation = Math::kIdentity;
    _passer->SetLocalRotation(Math::kIdentity);
    _currentSpeed = _usualSpeed;
}

// Picks by where the saw is and stores the turn for later. For a pedestrian at x 10, z 0: a saw at
// x 12 means straight on and faster at once; x 10, z 2 means a quarter turn; x 5 means turning
// back. In the last two cases the speed stays 0, so the pedestrian stands until RunAway.
void PasserMovement::ChooseTurn(const Vector3& s) {
    const Vector3 p = _passer->Position();
    _currentSpeed = 0;
    if (s.x > p.x + 1.5f) {
        // The saw is behind: hurry on.
        _targetRotation = Math::kIdentity;
        _currentSpeed = _increasedSpeed;
    } else if (s.x >= p.x - 1.5f && s.z >= p.z + 1.0f) {
        _targetRotation = Math::Euler(0, -90, 0);
    } else {
        // Just short of a half turn, so that one way round is clearly the shorter; at exactly 180
        // degrees both would be equal.
        _targetRotation = Math::Euler(0, -179.99f, 0);
    }
}

void PasserMovement::RunAway() {
    // The flag keeps a repeated animation event from starting the run twice; Reset clears it.
    _isRunningAway = true;
    _currentSpeed = _increasedSpeed;
    _currentRotationSpeed = _rotationSpeed;
}

void PasserMovement::Move(float dt) {
    // The step uses the facing from before this frame's turn. As both go on together, the
    // pedestrian runs in a curve instead of turning on the spot.
    _passer->SetPosition(_passer->Position() + _passer->Forward() * (dt * _currentSpeed));
    // Each frame covers a share of the turn still left: a turning speed of 5 at 0.02 seconds gives
    // a tenth. The clamp keeps a long frame from going past the target.
    if (_currentRotationSpeed > 0)
        _passer->SetLocalRotation(Math::Nlerp(_passer->LocalRotation(), _targetRotation, Math::Clamp01(dt * _currentRotationSpeed)));
}

// --- animation and dust -----------------------------------------------------------------------

PasserAnimatorController::PasserAnimatorController(Animator* animator)
    : _animator(animator),
      _scared(Animator::StringToHash("Scared")),
      _idle(Animator::StringToHash("Idle")),
      _moveFaster(Animator::StringToHash("MoveFaster")),
      _startMovement(Animator::StringToHash("StartMovement")) {}

void PasserAnimatorController::Idle() {
    if (Animator* a = _animator.Get()) {
        a->SetTrigger(_idle);
        // Clears the opposite request, so that a saw leaving and returning quickly does not leave
        // an old trigger waiting to fire later. StartMovement does the same the other way.
        a->ResetTrigger(_startMovement);
    }
}
void PasserAnimatorController::StartMovement() {
    if (Animator* a = _animator.Get()) {
        a->SetTrigger(_startMovement);
        a->ResetTrigger(_idle);
    }
}
void PasserAnimatorController::Frightened(bool sawAhead) {
    if (Animator* a = _animator.Get()) a->SetTrigger(sawAhead ? _moveFaster : _scared);
}

PasserParticles::PasserParticles(ParticleSystem* dust) : _dust(dust) {}
void PasserParticles::SetOn(bool on) {
    if (ParticleSystem* d = _dust.Get()) {
        if (on) d->Play();
        else d->Stop();
    }
}

// --- passer -----------------------------------------------------------------------------------

void Passer::Awake() {
    // Used when no settings asset is assigned; built once and shared by all such pedestrians.
    static const PasserSettings kDefaults;
    const PasserSettings& s = _passerSettings ? *_passerSettings.Get() : kDefaults;
    _passerTrigger = std::make_unique<PasserTrigger>(GetNode(), s);
    _passerMovement = std::make_unique<PasserMovement>(GetNode(), s);
    Animator* animator = GetComponentInChildren<Animator>(true);
    _passerAnimatorController = std::make_unique<PasserAnimatorController>(animator);
    _passerParticles = std::make_unique<PasserParticles>(_runningDustFx.Get());

    // The companions live as long as this component; the calls reach them through it.
    PasserTrigger& t = *_passerTrigger;
    PasserMovement* m = _passerMovement.get();
    PasserAnimatorController* a = _passerAnimatorController.get();
    PasserParticles* dust = _passerParticles.get();
    t.OnSawVisible.Add([m, a] { m->Stand(); a->Idle(); });
    t.OnSawGone.Add([m, a] { m->Stroll(); a->StartMovement(); });
    Node* self = GetNode();
    t.OnSawNearby.Add([m, a, self](const Vector3& saw) {
        m->ChooseTurn(saw);
        // True when the saw lies at a greater x, which picks the MoveFaster animation over Scared.
        a->Frightened(self->Position().x < saw.x);
    });
    OnPasserRunningWay.Add([m] { m->RunAway(); });
    OnPasserRunningWay.Add([dust] { dust->SetOn(true); });

    // The fright animation calls back: the prop falls, then the pedestrian runs.
    if (animator) {
        const Ref<Passer> ref(this);
        animator->AddEventListener("GetScared", [ref](const AnimationEvent&) { if (Passer* p = ref.Get()) p->GetScared(); });
        animator->AddEventListener("StartRunAway", [ref](const AnimationEvent&) { if (Passer* p = ref.Get()) p->StartRunAway(); });
    }
}

void Passer::OnEnable() {
    _passerTrigger->Reset();
    _passerMovement->Reset();
    _passerParticles->SetOn(false);
    OnPasserAppeared();
}

void Passer::Update() {
    _passerTrigger->CheckSurroundings();
    _passerMovement->Move(Time::DeltaTime());
}

void Passer::StartRunAway() {
    // RunAway, called through the event below, sets this flag, so the outside channel also hears
    // of the run once for each appearance.
    if (_passerMovement->IsRunningAway()) return;
    OnPasserRunningWay();
    if (VoidEvent* e = _onRunningAwayEvent.Get()) e->Raise();
}

void Passer::GetScared() { OnPasserScared(); }

// --- props ------------------------------------------------------------------------------------

void PasserProp::Start() {
    if (!_passer) _passer = Ref<Passer>(GetComponentInParent<Passer>(true));
    _defaultParent = Ref<Node>(node().Parent());
    _defaultLocalPosition = node().LocalPosition();
    _defaultLocalRotation = node().LocalRotation();
    _defaultLocalAngles = node().LocalEulerAngles();
    // Subscribed only after the home pose is stored, so a reset that comes through the event has a
    // pose to return to.
    if (Passer* p = _passer.Get()) {
        const Ref<PasserProp> self(this);
        p->OnPasserScared.Add([self] { if (PasserProp* prop = self.Get()) prop->Fall(); });
        p->OnPasserAppeared.Add([self] { if (PasserProp* prop = self.Get()) prop->ResetProp(); });
    }
}

// With no parent and the world pose kept, the prop stays where it was dropped while the pedestrian
// runs on.
void PasserProp::Detach() { node().SetParent(nullptr, true); }

void PasserProp::ResetProp() {
    if (!_isFallen) return;
    _isFallen = false;
    // A tip or a sinking still running would move the prop again once it is back in place.
    StopAllRoutines();
    // The world pose need not be kept here, since the stored local pose is written right after.
    node().SetParent(_defaultParent.Get(), false);
    node().SetLocalPosition(_defaultLocalPosition);
    node().SetLocalRotation(_defaultLocalRotation);
}

// Works in world space, so the prop should be detached first. The sinking takes 1 / speed seconds
// whatever the height: speed 2 means half a second. The speed must be above 0, or the loop does
// not end.
Routine PasserProp::Sink(float delay, float height, float speed) {
    co_await Seconds(delay);
    const Vector3 start = node().Position();
    const Vector3 end = start - Vector3(0, height, 0);
    for (float t = 0; t < 1; t += Time::DeltaTime() * speed) {
        node().SetPosition(Math::Lerp(start, end, t));
        co_await NextFrame();
    }
    // The loop leaves before it draws t = 1; this puts the prop at its exact final depth.
    node().SetPosition(end);
}

void Skate::Fall() {
    if (_isFallen) return;
    _isFallen = true;
    Detach();
    StartRoutine(Tip());
}

Routine Skate::Tip() {
    const Vector3 start = node().LocalEulerAngles();
    const Vector3 end = start + Vector3(0, 0, _fallingDegrees);
    for (float t = 0; t < 1; t += Time::DeltaTime() * _fallingSpeed) {
        // The angles are blended as plain numbers, so the full given turn is made: from 350 by 90
        // degrees it runs up to 440 and does not swing back the short way.
        node().SetLocalEulerAngles(Math::Lerp(start, end, t));
        co_await NextFrame();
    }
    node().SetLocalEulerAngles(end);
    co_await Sink(_fallingUnderGroundDelay, _fallingHeight, _fallingUnderGroundSpeed);
}

void Trolley::Fall() {
    if (_isFallen) return;
    _isFallen = true;
    Detach();
    StartRoutine(Sink(_fallingUnderGroundDelay, _fallingHeight, _fallingUnderGroundSpeed));
}

// --- thrown box -------------------------------------------------------------------------------

void JumperHandler::Awake() {
    if (!rb) rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    if (!constForce) constForce = Ref<ConstantForce>(GetComponent<ConstantForce>());
}

// Solves the throw for a fixed angle. The level speed is the root of 0.5 * g * d * d / (drop + d *
// tan(angle)). At 45 degrees with g 10, d 10 and no drop this is the root of 50, about 7.07, and
// the same upward; the flight lasts 1.41 seconds and covers 10 units. On false the velocity may
// not be usable, so the caller must test the result.
bool JumperHandler::LaunchVelocity(const Vector3& p, const Vector3& q, float angleDegrees, float g, Vector3& velocity) {
    velocity = Vector3(0);
    const float d = std::hypot(q.x - p.x, q.z - p.z);
    const float theta = angleDegrees * Math::kDeg2Rad;
    const float denominator = p.y - q.y + d * std::tan(theta);
    const float h2 = 0.5f * g * d * d / denominator;
    // No distance (0 / 0) or a point no throw at this angle reaches (a negative under the root).
    if (!(d > 0) || !(denominator > 0) || !(h2 >= 0) || !std::isfinite(h2)) return false;
    const float h = std::sqrt(h2);
    const Vector3 local(0, h * std::tan(theta), h);
    const Vector3 flat(q.x - p.x, 0, q.z - p.z);
    // This angle has no sign, so the side comes from x: a target at a lower x turns the throw the
    // other way. At equal x the angle is 0 or 180, where the sign makes no difference.
    float angle = Math::Angle(Math::kForward, flat);
    if (!(p.x < q.x)) angle = -angle;
    velocity = Math::AngleAxis(angle, Math::kUp) * local;
    return std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z);
}

void JumperHandler::JumpToPosition(const Vector3& destination) {
    Rigidbody* body = rb.Get();
    if (!body) return;
    // Comes before the velocity is set, because a kinematic body is not moved by physics.
    body->SetKinematic(false);
    float g = Math::Magnitude(Physics::Gravity());
    // The extra force is added to gravity by size alone, as a downward pull on a body of mass 1.
    // Left out, the throw would fall short.
    if (ConstantForce* f = constForce.Get()) g += Math::Magnitude(f->Force);
    Vector3 v;
    // With no valid throw the box simply drops from where it is.
    if (!LaunchVelocity(node().Position(), destination, initialAngle, g, v)) v = Vector3(0);
    body->SetVelocity(v);
}

void PizzaJumpHandling::Fall() {
    if (_isFallen) return;
    _isFallen = true;
    Detach();
    // The destination is an offset along the world axes from where the box is let go, so it does
    // not turn with the pedestrian.
    if (JumperHandler* j = jumperHandler.Get()) j->JumpToPosition(node().Position() + jumpDestination);
    StartRoutine(SinkLater());
}

Routine PizzaJumpHandling::SinkLater() {
    co_await Seconds(delayBeforeFall);
    if (JumperHandler* j = jumperHandler.Get())
        if (Rigidbody* body = j->rb.Get()) body->SetKinematic(true);
    co_await Sink(0, fallingHeight, fallingUnderGroundSpeed);
}

// Unlike the other props, this runs even when the box has not fallen: the body is made kinematic
// again on each appearance, so the box stays in place while it is carried.
void PizzaJumpHandling::ResetProp() {
    _isFallen = false;
    StopAllRoutines();
    node().SetParent(_defaultParent.Get(), false);
    node().SetLocalPosition(_defaultLocalPosition);
    node().SetLocalRotation(_defaultLocalRotation);
    if (JumperHandler* j = jumperHandler.Get())
        if (Rigidbody* body = j->rb.Get()) body->SetKinematic(true);
}

}  // namespace gr
