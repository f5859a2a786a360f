#include "game/collectables/FlyingCollectables.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

#include <algorithm>

namespace gr {

void FlyingCollectables::Start() {
    FindCamera();
    if (node().ChildCount() > 0) _star = Ref<Node>(node().Child(0));
    if (autoJump) Jump(1);
    StartRoutine(AutoPickTimer());
    if (_autoPick) BeginFlight();
    else StartRoutine(ColliderDelay());
}

void FlyingCollectables::Jump(float value) {
    if (!_rigidbody) _rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    body->SetKinematic(false);
    Random& random = Random::Global();
    Vector3 direction;
    if (_isLootBoxItem) {
        _force = random.Range(15.0f, 25.0f);
        direction = Math::kUp - 0.7f * node().Forward();
    } else {
        _force += random.Range(0.0f, 5.0f);
        direction = Math::kUp + 0.2f * value * node().Forward();
    }
    body->AddForce(direction * _force, ForceMode::Impulse);
}

void FlyingCollectables::JumpInDirection(float value, const Vector3& direction) {
    if (!_rigidbody) _rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    body->SetKinematic(false);
    _force += Random::Global().Range(0.0f, 5.0f);
    const Vector3 impulse = (Math::SafeNormalize(direction) + 0.2f * value * node().Forward() + 1.2f * Math::kUp) * _force;
    body->AddForce(impulse, ForceMode::Impulse);
}

Routine FlyingCollectables::AutoPickTimer() {
    co_await Seconds(_autoPickTime);
    Collect();
}

Routine FlyingCollectables::ColliderDelay() {
    co_await FixedTick();
    while (true) {
        Rigidbody* body = _rigidbody.Get();
        if (!body || body->Velocity().y <= 0) break;
        co_await NextFrame();
    }
    if (Collider* c = _collider.Get()) c->SetEnabled(true);
    if (Collider* t = _trigger.Get()) t->SetEnabled(true);
}

void FlyingCollectables::OnTriggerEnter(Collider&) { Collect(); }

void FlyingCollectables::Collect() {
    if (_isCollect) return;
    _isCollect = true;
    if (Collider* t = _trigger.Get()) t->SetEnabled(false);
    if (Collider* c = _collider.Get()) c->SetEnabled(false);
    Jump(-1);
    BeginFlight();
}

void FlyingCollectables::BeginFlight() {
    // A flight credits once: nothing may collect the pickup again while it flies.
    _isCollect = true;
    if (_flying) return;
    _flying = true;
    StartRoutine(Flight());
}

void FlyingCollectables::SetKinematic(bool kinematic) {
    if (Rigidbody* body = _rigidbody.Get()) body->SetKinematic(kinematic);
}

void FlyingCollectables::Update() {
    if (Node* star = _star.Get())
        star->SetRotation(Math::AngleAxis(_rotationSpeed * Time::DeltaTime(), Math::kUp) * star->Rotation());
    if (node().Position().y < kFallLimit) DestroySelf();
}

}  // namespace gr
