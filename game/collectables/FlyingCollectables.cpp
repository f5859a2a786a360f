/*
 * Drives a currency pickup from its hop to the credit on its counter. Start launches the hop and
 * then either begins the flight at once or waits for the rise to end before turning the colliders
 * on. A trigger contact or the pick timer leads through Collect to BeginFlight, where _isCollect
 * and _flying keep a second flight from starting. Flight waits, takes the body away from physics,
 * steers the pickup under a moving screen point, credits the amount and destroys the node.
 */
#include "game/collectables/FlyingCollectables.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/core/Geometry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Extensions.h"
#include "game/core/LevelManager.h"

#include <algorithm>

namespace gr {

// The hop comes first because Jump fills _rigidbody, which ColliderDelay reads. With no body
// found, ColliderDelay stops waiting after one physics tick and enables the colliders.
void FlyingCollectables::Start() {
    FindCamera();
    if (node().ChildCount() > 0) _star = Ref<Node>(node().Child(0));
    if (autoJump) Jump(1);
    StartRoutine(AutoPickTimer());
    if (_autoPick) BeginFlight();
    else StartRoutine(ColliderDelay());
}

// A loot box item gets a fresh force of 15 to 25 and ignores value: a force of 20 gives 20 up and
// 14 backward. Other pickups add 0 to 5 to _force on each call, so from 2 the first hop has 2 to 7
// and a second one up to 12.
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

// The timer also runs for pickups that wait to be touched, so one left lying is collected after
// _autoPickTime. If collection has already begun, Collect returns at once.
Routine FlyingCollectables::AutoPickTimer() {
    co_await Seconds(_autoPickTime);
    Collect();
}

// The physics tick lets the hop's impulse reach the velocity; read earlier, it could still be zero
// and end the wait too soon.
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
    // A pickup that drops below the limit is removed without a credit.
    if (node().Position().y < kFallLimit) DestroySelf();
}

namespace {
void SetLayerRecursive(Node& n, int layer) {
    n.SetLayer(layer);
    for (auto& c : n.Children()) SetLayerRecursive(*c, layer);
}
}  // namespace

void FlyingCollectables::FindCamera() { _mainCamera = Ref<Camera>(Camera::Main()); }

void FlyingCollectables::DestroySelf() {
    if (!node().IsDestroyed()) GetWorld().Destroy(&node());
}

Routine FlyingCollectables::Flight() {
    if (VoidEvent* e = _interact.Get()) e->Raise(Void{});
    if (Node* star = _star.Get()) SetLayerRecursive(*star, kOverlayLayer);
    co_await Seconds(0.7f + Random::Global().Range(0.0f, 0.5f));

    SetKinematic(true);
    const Plane ground(Math::kUp, node().Position());
    LevelManager* manager = LevelManager::Instance();
    RectTransform* counter = manager ? manager->GetCollectableUIRect(_type) : nullptr;
    const Vector2Int screen = Input::ScreenSize();
    Camera* camera = _mainCamera.Get();
    if (!camera) camera = Camera::Main();
    const float nearClip = camera ? camera->nearClipPlane : 0.3f;
    const bool counterOnLeft = counter && counter->anchorMin.x == 0;
    // The path starts at the screen edge opposite the counter, at half height. Without a counter
    // the end equals the start, and the pickup is drawn towards one fixed point.
    const Vector3 start(counterOnLeft ? static_cast<float>(screen.x) : 0.0f, screen.y * 0.5f, nearClip);
    Vector3 end = start;
    if (counter) {
        end = Extensions::GetScreenPosition(*counter);
        end.z = nearClip;
    }
    for (float r = kFlightTime; r > 0; r -= Time::DeltaTime()) {
        const float k = std::clamp(r, 0.0f, 1.0f);
        const float a = Math::SmoothStep01(1.0f - r / kFlightTime);
        camera = _mainCamera.Get();
        if (camera) {
            const Vector3 screenPoint = end + (start - end) * k;
            const Ray ray = camera->ScreenPointToRay(Vector2(screenPoint.x, screenPoint.y));
            float enter = 0;
            if (ground.Raycast(ray, enter) && enter > 1) {
                const Vector3 target = ray.GetPoint(enter);
                // The share of the gap closed per frame grows from 4 * dt to 1: with dt 0.02 it is
                // 0.08 at first and 0.54 halfway.
                const float f = std::clamp(Math::LerpUnclamped(4 * Time::DeltaTime(), 1.0f, a), 0.0f, 1.0f);
                node().SetPosition(node().Position() + (target - node().Position()) * f);
                node().SetLocalScale(Vector3(1 - 0.25f * a));
            }
        }
        co_await NextFrame();
    }
    if ((manager = LevelManager::Instance())) manager->CollectItem(_type, amount);
    DestroySelf();
}

}  // namespace gr
