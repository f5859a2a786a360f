#pragma once
// The props the saw cuts besides fences:
//   CrateInteruction   a crate that bursts, once, into a ring of spawned objects and a burst of
//                      planks (CrateExplosion); the booster garage's pile is made of them, and no
//                      crate bursts while a crate of that pile shakes;
//   SlicingCarrot      a giant carrot cut slice by slice (one slice per cooldown); each cut
//                      hops the carrot 1.75 units away from the character. The slices then
//                      come back together and fly to the vegetable counter, worth one
//                      vegetable. FlyingCarrotSlice pulls a loose slice toward its place.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <functional>
#include <vector>

namespace gr {

class Camera;
class Collider;
class Rigidbody;

class CrateInteruction : public Component {
public:
    // Called with the crate as it bursts (the booster garage registers here).
    class Callback {
    public:
        using Id = int;
        Id Add(std::function<void(CrateInteruction*)> f) {
            _calls.emplace_back(++_next, std::move(f));
            return _next;
        }
        void Remove(Id id) { std::erase_if(_calls, [id](const auto& c) { return c.first == id; }); }
        void Invoke(CrateInteruction* crate) const {
            const auto calls = _calls;
            for (const auto& c : calls) c.second(crate);
        }

    private:
        std::vector<std::pair<Id, std::function<void(CrateInteruction*)>>> _calls;
        Id _next = 0;
    };

    Callback DestroyedEvent;
    Ref<VoidEvent> _crush, _sawShrink;
    Ref<Template> _entityPrefab;
    int _entityCount = 0;
    Ref<Node> _crateExplosion;

    bool IsBurst() const { return _burst; }
    void Burst();

    void OnTriggerStay(Collider& other) override;

private:
    bool _burst = false;
};

class CrateExplosion : public Component {
public:
    static constexpr float kLifetime = 2.0f;
    float _force = 30;
    float _torqueForce = 30;

    void Start() override;

private:
    std::vector<Ref<Rigidbody>> _rigidbodies;
};

class SlicingCarrot : public Component {
public:
    static constexpr float kJumpDistance = 1.75f;
    static constexpr float kMinZ = 0.0f;
    static constexpr float kMaxZ = 22.0f;
    static constexpr float kSliceLift = 0.4f;
    static constexpr float kFlightTime = 0.75f;
    static constexpr int kFlightLayer = 14;

    Ref<VoidEvent> _slicing, _assembly;
    float _sliceCooldown = 0.5f;
    Ref<Node> _slicesTarget;
    float _jumpForce = 1;
    float _torqueForce = 1;

    int CurrentSliceIndex() const { return _currentSliceIndex; }
    int SliceCount() const { return static_cast<int>(_slices.size()); }
    bool IsAssembling() const { return _assembling; }

    void Start() override;
    void OnTriggerStay(Collider& other) override;

private:
    void Lower();
    void Jump(const Vector3& direction);
    void Slice();
    Routine Cooldown();
    Routine Reassembly();
    Routine Flight();

    Ref<Camera> _mainCamera;
    std::vector<Ref<Rigidbody>> _slices;
    std::vector<Ref<Node>> _targets;
    int _currentSliceIndex = 0;
    bool _isOnCooldown = false;
    bool _assembling = false;
    Ref<Node> _tmp;
};

class FlyingCarrotSlice : public Component {
public:
    Ref<Node> _target;
    float _directionForce = 1;
    float _torqueForce = 1;
    Curve _distanceToForce;

    void FixedUpdate() override;

private:
    Ref<Rigidbody> _rigidbody;
};

}  // namespace gr
