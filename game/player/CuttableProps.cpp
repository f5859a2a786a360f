/*
 * Breaks props on trigger contact. A crate bursts in one call: it tells its listeners, spawns its
 * objects, releases its planks node and destroys itself, and the planks are thrown by their own
 * Start. A carrot is cut over many contacts: each accepted one starts a cooldown, hops the carrot
 * and frees the slice at the current index. The last cut switches the collider off and starts the
 * reassembly routine, which gathers the slices on their target nodes and starts the flight midway.
 */
#include "game/player/CuttableProps.h"

#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/grass/GrassMower.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/Garages.h"

#include <algorithm>

namespace gr {

// --- crate -----------------------------------------------------------------------------------

void CrateInteruction::OnTriggerStay(Collider&) {
    if (!GarageBoosterHandler::CanDestroyGarbage) return;
    Burst();
}

void CrateInteruction::Burst() {
    // The volume may report the saw once more in the step it was switched off: a crate bursts once.
    if (_burst) return;
    // Set before the listeners run, so a listener that calls Burst on this crate again returns at
    // once.
    _burst = true;
    RunReport::Increment("crates");
    DestroyedEvent.Invoke(this);
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
    World& world = GetWorld();
    if (_entityPrefab && _entityCount > 0) {
        // The objects share the crate's position and differ only in heading, from a random start
        // in whole-degree steps. Four objects starting at 30 face 30, 120, 210 and 300; seven use
        // a step of 51, which leaves a last gap of 54.
        int angle = Random::Global().Range(0, 360);
        for (int i = 0; i < _entityCount; ++i) {
            world.Instantiate(*_entityPrefab, node().Position(), Math::AngleAxis(static_cast<float>(angle), Math::kUp) * node().Rotation());
            angle += 360 / _entityCount;
        }
    }
    if (Node* explosion = _crateExplosion.Get()) {
        // Moved out to the crate's parent first, or the planks would be destroyed together with
        // the crate below.
        explosion->SetParent(node().Parent());
        explosion->SetActive(true);
    }
    if (VoidEvent* e = _sawShrink.Get()) e->Raise();
    if (VoidEvent* e = _crush.Get()) e->Raise();
    world.Destroy(&node());
}

void CrateExplosion::Start() {
    Random& random = Random::Global();
    const Vector3 center = node().Position();
    for (Rigidbody* plank : node().GetComponentsInChildren<Rigidbody>(true)) {
        _rigidbodies.emplace_back(plank);
        plank->SetKinematic(false);
        // The farther a plank lies from the centre, the more it is thrown outward. At force 30, a
        // plank 1 unit along x at the centre's height gets (15, 30, 0), scaled by 0.9 to 1.2.
        const Vector3 impulse = (Math::kUp + 0.5f * (plank->node().Position() - center)) * _force * random.Range(0.9f, 1.2f);
        plank->AddForce(impulse, ForceMode::Impulse);
        plank->AddTorque(Vector3(random.Range(0.2f, 1.0f), random.Range(0.2f, 1.0f), random.Range(0.2f, 1.0f)) * _torqueForce, ForceMode::Force);
    }
    GetWorld().Destroy(&node(), kLifetime);
}

// --- carrot ----------------------------------------------------------------------------------

void SlicingCarrot::Start() {
    Node* tmp = GetWorld().CreateNode("TMP", &node());
    tmp->SetLocalPosition(Vector3(0));
    _tmp = Ref<Node>(tmp);
    // The order found here is the cutting order, and slice i belongs to target i both here and in
    // Reassembly; a surplus on either side stays unpaired.
    for (Rigidbody* b : node().GetComponentsInChildren<Rigidbody>(true)) _slices.emplace_back(b);
    _targets.clear();
    if (Node* holder = _slicesTarget.Get())
        for (auto& c : holder->Children()) _targets.emplace_back(c.get());
    for (std::size_t i = 0; i < _slices.size() && i < _targets.size(); ++i)
        if (FlyingCarrotSlice* f = _slices[i]->GetComponent<FlyingCarrotSlice>()) f->_target = _targets[i];
    Lower();
}

// Shifts all uncut slices by the height of the current one, so that one lands at y 0 and their
// spacing is kept. With the remaining slices at 1.2 and 2.4, they end at 0 and 1.2.
void SlicingCarrot::Lower() {
    if (_currentSliceIndex >= SliceCount()) return;
    Rigidbody* current = _slices[_currentSliceIndex].Get();
    if (!current) return;
    const float y0 = current->node().Position().y;
    for (int i = _currentSliceIndex; i < SliceCount(); ++i)
        if (Rigidbody* s = _slices[i].Get()) s->node().SetPosition(s->node().Position() - Vector3(0, y0, 0));
}

void SlicingCarrot::OnTriggerStay(Collider& other) {
    if (_isOnCooldown || _assembling || _currentSliceIndex >= SliceCount()) return;
    if (!other.GetComponent<GrassMower>()) return;
    _isOnCooldown = true;
    StartRoutine(Cooldown());
    Vector3 d(0);
    if (CharacterControll* c = CharacterControll::Player()) d = node().Position() - c->node().Position();
    else d = node().Position() - other.node().Position();
    d.y = 0;
    // Jump must come before Slice: it parks the slice at the current index, and Slice then
    // advances that index.
    Jump(Math::SafeNormalize(d));
    Slice();
}

Routine SlicingCarrot::Cooldown() {
    co_await Seconds(_sliceCooldown);
    _isOnCooldown = false;
}

void SlicingCarrot::Jump(const Vector3& direction) {
    const Vector3 before = node().LocalPosition();
    Vector3 after = before;
    if (Node* parent = node().Parent()) after += parent->InverseTransformDirection(direction) * kJumpDistance;
    else after += direction * kJumpDistance;
    after.z = std::clamp(after.z, kMinZ, kMaxZ);
    const Vector3 worldBefore = node().Position();
    node().SetLocalPosition(after);
    // Measured after the clamp, since the hop can be cut short: from local z 21.5 a full hop along
    // z would reach 23.25 but stops at 22.
    const Vector3 moved = node().Position() - worldBefore;
    // The slice being cut stays where it was: it waits under "TMP", which steps back by the
    // carrot's movement.
    Node* tmp = _tmp.Get();
    if (tmp && _currentSliceIndex < SliceCount())
        if (Rigidbody* s = _slices[_currentSliceIndex].Get()) {
            // The slice has already moved with the carrot. Stepping its new parent back undoes the
            // hop for it, and for the slices parked there by earlier cuts.
            s->node().SetParent(tmp);
            tmp->SetLocalPosition(tmp->LocalPosition() - node().InverseTransformDirection(moved));
        }
}

void SlicingCarrot::Slice() {
    if (_currentSliceIndex >= SliceCount()) return;
    if (VoidEvent* e = _slicing.Get()) e->Raise();
    if (Rigidbody* s = _slices[_currentSliceIndex].Get()) {
        s->node().SetPosition(s->node().Position() + s->node().Up() * kSliceLift);
        // FlyingCarrotSlice ignores kinematic bodies, so this also lets its pull toward the target
        // begin; without gravity the slice does not drop meanwhile.
        s->SetKinematic(false);
        s->SetUseGravity(false);
        Random& r = Random::Global();
        s->AddForce(Vector3(r.Range(-0.1f, 0.1f) * _jumpForce, _jumpForce, r.Range(-0.1f, 0.1f) * _jumpForce), ForceMode::Impulse);
        s->AddTorque(Vector3(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)) * _torqueForce, ForceMode::Impulse);
    }
    // Advanced before Lower, so that the next uncut slice comes down to y 0.
    ++_currentSliceIndex;
    Lower();
    if (_currentSliceIndex >= SliceCount()) {
        _assembling = true;
        if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
        StartRoutine(Reassembly());
    }
}

Routine SlicingCarrot::Reassembly() {
    co_await Seconds(0.2f);
    // Enlarging the holder spreads its children apart, so the loose slices are drawn outward
    // before they close up.
    if (Node* holder = _slicesTarget.Get()) holder->SetLocalScale(holder->LocalScale() * 5.0f);
    co_await Seconds(0.2f);
    for (int i = 0; i < 15; ++i) {
        // k grows from 0 to 14/15: the first pass changes nothing, and the last leaves a fifteenth
        // of the speed that remains.
        const float k = static_cast<float>(i) / 15.0f;
        for (auto& s : _slices)
            if (Rigidbody* b = s.Get(); b && !b->IsKinematic()) {
                b->SetVelocity(Math::Lerp(b->Velocity(), Vector3(0), k));
                b->SetAngularVelocity(Math::Lerp(b->AngularVelocity(), Vector3(0), k));
            }
        co_await NextFrame();
    }
    // Not awaited, so the flight runs alongside the rest of this routine.
    StartRoutine(Flight());
    if (Node* holder = _slicesTarget.Get()) holder->SetLocalScale(Vector3(1));
    if (VoidEvent* e = _assembly.Get()) e->Raise();
    // Poses are taken after the braking. A missing slice still adds a placeholder, which keeps the
    // indices in step with _slices.
    std::vector<Vector3> fromPos;
    std::vector<Quaternion> fromRot;
    for (auto& s : _slices) {
        Rigidbody* b = s.Get();
        fromPos.push_back(b ? b->node().Position() : Vector3(0));
        fromRot.push_back(b ? b->node().Rotation() : Quaternion(1, 0, 0, 0));
    }
    constexpr float kMove = 0.3f;
    for (float t = 0; t < kMove; t += Time::DeltaTime()) {
        const float a = Math::SmoothStep01(t / kMove);
        for (std::size_t i = 0; i < _slices.size() && i < _targets.size(); ++i) {
            Rigidbody* b = _slices[i].Get();
            Node* target = _targets[i].Get();
            if (!b || !target) continue;
            // The target's pose is read again every frame, so the slices still meet it if the
            // carrot moves meanwhile.
            b->MovePosition(Math::LerpUnclamped(fromPos[i], target->Position(), a));
            b->MoveRotation(Math::Nlerp(fromRot[i], target->Rotation(), a));
        }
        co_await NextFrame();
    }
    // The loop ends without a pass at exactly kMove, so this snap closes the remaining gap. From
    // here the slices are plain children of their targets, with no physics body.
    for (std::size_t i = 0; i < _slices.size() && i < _targets.size(); ++i) {
        Rigidbody* b = _slices[i].Get();
        Node* target = _targets[i].Get();
        if (!b || !target) continue;
        b->SetKinematic(true);
        b->node().SetParent(target, false);
        b->node().SetLocalPosition(Vector3(0));
        b->node().SetLocalRotation(Math::kIdentity);
        if (FlyingCarrotSlice* f = b->GetComponent<FlyingCarrotSlice>()) GetWorld().Destroy(f);
        GetWorld().Destroy(b);
    }
}

void FlyingCarrotSlice::FixedUpdate() {
    if (!_rigidbody) _rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    Rigidbody* body = _rigidbody.Get();
    Node* target = _target.Get();
    if (!body || !target || body->IsKinematic()) return;
    const Vector3 to = target->Position() - body->Position();
    const float k = _distanceToForce.Evaluate(Math::Magnitude(to));
    // The offset is not normalised, so the force grows with distance as well as with the curve: 2
    // units away, with curve value and factor 1, it is 2.
    body->AddForce(to * _directionForce * k, ForceMode::Force);
    const Quaternion delta = target->Rotation() * glm::inverse(body->Rotation());
    // The vector part of a rotation is its axis times the sine of half the angle, so the torque
    // vanishes when aligned and has length 0.5 at 60 degrees, before scaling.
    body->AddTorque(Vector3(delta.x, delta.y, delta.z) * _torqueForce, ForceMode::Force);
}

}  // namespace gr
