#pragma once
// CutInteruction: a fence segment or another prop with a loose part that flies off when the saw
// touches its trigger volume, optionally releasing a star pickup. The part then sinks into the
// ground out of sight. Fences start with their trigger volume off: the field's grass generator
// sets them up, arms them once the field is current, and restores them when the field is reset.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

namespace gr {

class Collider;
class FlyingCollectables;
class Rigidbody;

enum class InteructionType { Fence = 0, Other = 1, Prop = Other };
using CutType = InteructionType;

class CutInteruction : public Component {
public:
    static constexpr float kHideDelay = 2.0f;
    static constexpr float kSinkTime = 3.0f;
    static constexpr float kSinkDepth = -6.0f;

    InteructionType Type = InteructionType::Fence;
    Ref<Template> _starPrefab;
    Ref<VoidEvent> _sawShrink, _cut;
    float _force = 10;
    float posValue = 0.05f;
    float rotValue = 0.5f;

    // Takes the trigger volume and the flying part (the first body below the prop) and
    // remembers the part's local pose; prepares the star.
    virtual void Setup();
    virtual void DisableCollider();
    virtual void EnableCollider();
    // Stands the prop up again as it was before any cut: a part still flying or sinking stops
    // where it is and goes back.
    virtual void Restore();
    bool IsColliderOn() const { return _colliderOn; }
    bool IsCut() const { return _isCut; }
    Rigidbody* FlyingPart() const;

    void OnTriggerEnter(Collider& other) override;
    // Something heavier than the saw (a truck driving through) pushes the prop over along
    // `push`: its part flies off and sinks as from a cut, armed or not, but nothing of a cut
    // follows (no star, no shrinking saw, no count); the restore stands it up again.
    void Knock(const Vector3& push);

private:
    void PrepareStar();
    void FlyOff(const Vector3& impulse, const Vector3& torque);
    Routine Hiding();

    Ref<Collider> _collider;
    Ref<Rigidbody> _flyingPart;
    Vector3 _initialPosition{0};
    Quaternion _initialRotation{1, 0, 0, 0};
    Ref<FlyingCollectables> _star;
    RoutineHandle _hiding;
    bool _colliderOn = true;
    bool _isCut = false;
};

}  // namespace gr
