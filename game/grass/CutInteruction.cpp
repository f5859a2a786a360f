/*
 * Throws a prop's loose part into the air once, sinks it out of sight, and can put it back. Setup
 * finds the part and must come before a throw, since FlyOff and Hiding do nothing without one. A
 * saw touch and a Knock share the same path: _isCut is set, the volume goes off, FlyOff pushes the
 * part and Hiding runs over the next seconds. Restore stops that routine through _hiding and
 * clears _isCut, which allows the next throw.
 */
#include "game/grass/CutInteruction.h"

#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/collectables/FlyingCollectables.h"

namespace gr {

Rigidbody* CutInteruction::FlyingPart() const { return _flyingPart.Get(); }

// May be called again: what was already found is kept, so the pose remembered is the one the part
// had when first taken, not one it was thrown into.
void CutInteruction::Setup() {
    if (!_collider) _collider = Ref<Collider>(GetComponent<Collider>());
    if (!_flyingPart) {
        for (Rigidbody* b : node().GetComponentsInChildren<Rigidbody>(true))
            if (&b->node() != &node()) {
                _flyingPart = Ref<Rigidbody>(b);
                break;
            }
        if (Rigidbody* part = _flyingPart.Get()) {
            _initialPosition = part->node().LocalPosition();
            _initialRotation = part->node().LocalRotation();
        }
    }
    PrepareStar();
}

void CutInteruction::PrepareStar() {
    if (_star || !_starPrefab) return;
    Node* star = GetWorld().Instantiate(*_starPrefab, node().Position(), node().Rotation(), &node());
    if (!star) return;
    star->SetActive(false);
    _star = Ref<FlyingCollectables>(star->GetComponent<FlyingCollectables>());
}

void CutInteruction::DisableCollider() {
    _colliderOn = false;
    if (Collider* c = _collider.Get()) c->SetEnabled(false);
}

void CutInteruction::EnableCollider() {
    _colliderOn = true;
    if (Collider* c = _collider.Get()) c->SetEnabled(true);
}

void CutInteruction::OnTriggerEnter(Collider&) {
    // A volume switched off this step may still report the pair it was in.
    if (!_colliderOn || _isCut) return;
    // Set before the events are raised, so a handler that leads back here finds the prop already
    // cut.
    _isCut = true;
    RunReport::Increment("props_cut");
    DisableCollider();
    Random& random = Random::Global();
    if (_flyingPart.Get()) {
        // With the default posValue 0.05 and _force 10, the impulse is 9.5 to 10.5 upward and at
        // most 0.5 along each level axis.
        const Vector3 spread(random.Range(-posValue, posValue), random.Range(-posValue, posValue), random.Range(-posValue, posValue));
        FlyOff((Math::kUp + spread) * _force,
               Vector3(random.Range(-rotValue, rotValue), random.Range(-rotValue, rotValue) * 0.5f, random.Range(-rotValue, rotValue)));
    }
    if (FlyingCollectables* star = _star.Get()) {
        star->node().SetParent(nullptr);
        star->node().SetActive(true);
        // Forgetting the released star lets PrepareStar make a new one on the next Restore.
        _star = Ref<FlyingCollectables>();
    }
    if (VoidEvent* e = _sawShrink.Get()) e->Raise();
    if (VoidEvent* e = _cut.Get()) e->Raise();
    _hiding = StartRoutine(Hiding());
}

void CutInteruction::Knock(const Vector3& push) {
    if (_isCut) return;
    _isCut = true;
    DisableCollider();
    // Thrown up and tipped over the way it was pushed, without a draw from the game's random
    // source.
    FlyOff((Math::kUp + push * 0.4f) * _force, Vector3(2 * rotValue, 0, 0));
    _hiding = StartRoutine(Hiding());
}

void CutInteruction::FlyOff(const Vector3& impulse, const Vector3& torque) {
    Rigidbody* part = _flyingPart.Get();
    if (!part) return;
    part->SetKinematic(false);
    part->AddForce(impulse, ForceMode::Impulse);
    part->AddRelativeTorque(torque, ForceMode::Impulse);
}

Routine CutInteruction::Hiding() {
    co_await Seconds(kHideDelay);
    Rigidbody* part = _flyingPart.Get();
    if (!part) co_return;
    // Kinematic again, so that physics does not work against the positions set below.
    part->SetKinematic(true);
    // The centre of mass goes straight down; the part keeps its offset to it.
    const Vector3 from = part->WorldCenterOfMass();
    const Vector3 offset = part->node().Position() - from;
    const Vector3 to(from.x, kSinkDepth, from.z);
    for (float t = 0; t < kSinkTime; t += Time::DeltaTime()) {
        // Looked up again after every wait, because the part may have been destroyed between
        // frames.
        if (!(part = _flyingPart.Get())) co_return;
        part->node().SetPosition(Math::LerpUnclamped(from, to, Math::SmoothStep01(t / kSinkTime)) + offset);
        co_await NextFrame();
    }
    // The loop ends without placing the part at full time, so the exact end position is set here.
    if ((part = _flyingPart.Get())) part->node().SetPosition(to + offset);
}

void CutInteruction::Restore() {
    // A sinking that went on would pull the restored part down again.
    StopRoutine(_hiding);
    _hiding = RoutineHandle();
    if (Rigidbody* part = _flyingPart.Get()) {
        part->SetKinematic(true);
        part->SetVelocity(Vector3(0));
        part->SetAngularVelocity(Vector3(0));
        part->node().SetLocalPosition(_initialPosition);
        part->node().SetLocalRotation(_initialRotation);
    }
    PrepareStar();
    _isCut = false;
    EnableCollider();
}

}  // namespace gr
