#pragma once
// Small roadside pieces: a bystander who cheers every few levels and tosses a star, one who
// greets the player once per enabling, pressure plates, thought clouds that pop up, a follower
// that keeps an object aligned with another on chosen axes, objects that vanish when they fall
// off the world, and field borders that go once their field is done.
#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"
#include "game/world/WorldCommon.h"

#include <array>
#include <memory>
#include <vector>

namespace gr {

class Animator;
class Camera;
class Collider;
class Image;
class Node;
class Sprite;

class PraiseNPC : public Component {
public:
    int _level = 5;
    Ref<Template> _starPrefab;

    // Bound to the field-completed channel: a cheer after every `_level`-th level. A level step
    // that is not positive cheers never (there is no multiple of it to wait for).
    void OnLevelCompleted(int level);
    static bool CheersAt(int level, int every) { return every > 0 && level % every == 0; }

    void OnEnable() override;

private:
    Routine TossStar();
    Ref<Animator> _animator;
    int _praiseID = 0;
};

class FatmanGreetingTrigger : public Component {
public:
    Ref<VoidEvent> OnFatmanGreetings;
    Vector3 _triggerSize{1, 1, 1};
    Vector3 _triggerCenter{0};
    int _triggerMask = WorldLayers::Mask(WorldLayers::kSaw);

    bool IsGreeted() const { return _isGreeted; }
    void OnEnable() override { _isGreeted = false; }
    void Update() override;

private:
    bool _isGreeted = false;
    std::array<Collider*, 1> _hit{};
};

class PlateSwitch : public Component {
public:
    float _switchHeight = 0.1f;
    float _riseTime = 0.5f;
    Ref<VoidEvent> _plateOn, _plateOff;

    Node* Plate() const { return _plate.Get(); }
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Routine Rise();
    Ref<Node> _plate;
    Vector3 _offPosition{0};
    RoutineHandle _rise;
};

class CloudPopUp : public Component {
public:
    float _delayBeforePopUp = 0.5f;
    float _popUpDuration = 2.4f;
    Curve _sizeCurve = Curve::EaseInOut(0, 0, 1, 1);
    Curve _transparencyCurve = Curve::EaseInOut(0, 0, 1, 1);
    Ref<VoidEvent> _onCloudPopUp, _onCloudDisappeared;
    std::vector<Ref<Sprite>> _spriteBuffer;

    void Lock(bool locked) { _isLocked = locked; }
    void PopUp();
    void PopUp(int index);

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void CollectSprites();
    Routine Show();
    Ref<Node> _cloud;
    std::vector<Ref<Image>> _sprites;
    bool _collected = false;
    Color _transparentWhite{1, 1, 1, 0};
    Ref<Camera> _mainCamera;
    bool _isLocked = false;
};

class FollowTargetPosition : public Component {
public:
    Ref<Node> _target;
    Vector3 _offset{0};
    bool _x = false, _y = false, _z = false;
    // Followers move after whatever they follow has moved in its own tick.
    static constexpr int kExecutionOrder = 100;
    int ExecutionOrder() const override { return kExecutionOrder; }
    void Update() override;
};

class DestroyFalling : public Component {
public:
    void Update() override;
};

class DisableBorder : public Component {
public:
    int _fieldIndex = 0;
    void OnFieldCompleted(int level);
};

}  // namespace gr
