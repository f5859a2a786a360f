#pragma once
// FlyingCollectables: a currency pickup (star, coin, vegetable). It hops out of what produced
// it, lies or spins for a moment, then flies to its counter on the display, where its value is
// credited once. Templates start with their solid collider and trigger off: an auto-picked
// pickup keeps them off, another turns them on once its hop stops rising. Every sequence of a
// pickup dies with it.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/CollectableType.h"
#include "game/core/GameEvent.h"

namespace gr {

class Camera;
class Collider;
class Rigidbody;

class FlyingCollectables : public Component {
public:
    static constexpr float kFlightTime = 1.0f;
    static constexpr float kFallLimit = -10.0f;
    static constexpr int kOverlayLayer = 14;

    bool _isLootBoxItem = false;
    bool _autoPick = true;
    float _autoPickTime = 3;
    CollectableType _type = CollectableType::Star;
    int amount = 1;
    Ref<VoidEvent> _interact;
    float _force = 2;
    float _rotationSpeed = 1;
    Ref<Collider> _trigger, _collider;
    bool autoJump = true;

    void JumpInDirection(float value, const Vector3& direction);
    // Starts collection (once): colliders off, a small hop back, the flight.
    void Collect();
    bool IsCollecting() const { return _isCollect; }
    bool IsFlying() const { return _flying; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Jump(float value);
    Routine AutoPickTimer();
    Routine ColliderDelay();
    Routine Flight();
    void BeginFlight();
    void FindCamera();
    void SetKinematic(bool kinematic);
    void DestroySelf();

    bool _isCollect = false;
    bool _flying = false;
    Ref<Rigidbody> _rigidbody;
    Ref<Camera> _mainCamera;
    Ref<Node> _star;
};

}  // namespace gr
